#!/usr/bin/env bash
# Runs one quorvel-experiment case folder.
#
#   run_experiment_case.sh BINARY CASE_DIR TEMPLATES_DIR
#
# A case folder holds what run_case.sh's do (input.xgmml, args, stdout,
# stderr, status; the streams byte for byte, @CWD@ for the working
# directory), plus:
#   outputs        optional: every path the run adds beside the case's own
#                  files, one per line, sorted (find's relative paths), and
#                  "-PATH" for each it removes; none when absent: a failed
#                  run changes nothing at all
#   expected/      optional: tables the output folder must hold; each is
#                  compared cell by cell: text exactly, numbers within the
#                  tolerance `precision` gives their column
#   precision      optional: lines "COLUMN TOLERANCE" (absolute); a number
#                  in a column not listed must be equal as a number
# The shipped templates are copied into the working directory unless the
# case has a file no-templates.
set -u

bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
case_dir=${2%/}
templates=$3
name=$(basename "$case_dir")

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-experiment-e2e.XXXXXX") || exit 2
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/cwd" "$tmp/actual"
cp -R "$case_dir/." "$tmp/cwd/"
rm -rf "$tmp/cwd/stdout" "$tmp/cwd/stderr" "$tmp/cwd/status" "$tmp/cwd/args" "$tmp/cwd/outputs" \
    "$tmp/cwd/expected" "$tmp/cwd/precision" "$tmp/cwd/no-templates"
[ -f "$case_dir/no-templates" ] || cp -R "$templates" "$tmp/cwd/templates"
(cd "$tmp/cwd" && find . -mindepth 1 | sort) >"$tmp/before"

args=(input.xgmml)
[ -f "$case_dir/args" ] && mapfile -t args <"$case_dir/args"
(cd "$tmp/cwd" && exec -a quorvel-experiment "$bin" "${args[@]}") >"$tmp/actual/stdout" 2>"$tmp/actual/stderr"
echo $? >"$tmp/actual/status"
for stream in stdout stderr; do
    CWD="$(cd "$tmp/cwd" && pwd -P)" perl -0777 -pi -e 's/\Q$ENV{CWD}\E/\@CWD\@/g' "$tmp/actual/$stream"
done
(cd "$tmp/cwd" && find . -mindepth 1 | sort) | comm -3 "$tmp/before" - |
    sed -e 's|^\./|-|' -e 's|^\t\./||' | sort >"$tmp/actual/outputs"

failed=0
fail() {
    [ $failed = 0 ] && echo "FAIL $name"
    failed=1
}
for stream in stdout stderr status; do
    expected=$case_dir/$stream
    [ -f "$expected" ] || { echo "FAIL $name: $expected is missing" >&2; exit 1; }
    if ! cmp -s "$expected" "$tmp/actual/$stream"; then
        fail
        diff -u -a --label "expected $stream" --label "actual $stream" "$expected" "$tmp/actual/$stream"
    fi
done
expected_outputs=/dev/null
[ -f "$case_dir/outputs" ] && expected_outputs=$case_dir/outputs
if ! cmp -s "$expected_outputs" "$tmp/actual/outputs"; then
    fail
    diff -u --label "expected outputs" --label "actual outputs" "$expected_outputs" "$tmp/actual/outputs"
fi

if [ -d "$case_dir/expected" ]; then
    precision=/dev/null
    [ -f "$case_dir/precision" ] && precision=$case_dir/precision
    for expected in "$case_dir"/expected/*; do
        table=$(basename "$expected")
        actual=$(cd "$tmp/cwd" && find . -path "*/$table" -not -path './templates/*' | head -1)
        if [ -z "$actual" ]; then
            fail
            echo "  $table: not written"
            continue
        fi
        case "$table" in *.csv) sep=, ;; *) sep='\t' ;; esac
        if ! awk -F "$sep" -v table="$table" '
            FILENAME == ARGV[1] { split($0, p, " "); tolerance[p[1]] = p[2] + 0; next }
            FILENAME == ARGV[2] { want[FNR] = $0; wanted = FNR; next }
            function number(x) { return x ~ /^-?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$/ }
            {
                got = FNR
                if (FNR == 1) { for (i = 1; i <= NF; i++) column[i] = $i }
                if (!(FNR in want)) { printf "  %s:%d: a row more: %s\n", table, FNR, $0; bad = 1; next }
                n = split(want[FNR], w, FS)
                if (n != NF) { printf "  %s:%d: %d fields, not %d\n", table, FNR, NF, n; bad = 1; next }
                for (i = 1; i <= NF; i++) {
                    if (number(w[i]) && number($i)) {
                        d = $i - w[i]; if (d < 0) d = -d
                        t = (column[i] in tolerance) ? tolerance[column[i]] : 0
                        if (d > t) { printf "  %s:%d: %s is %s, not %s (within %s)\n", table, FNR, column[i], $i, w[i], t; bad = 1 }
                    } else if (w[i] != $i) {
                        printf "  %s:%d: %s is \"%s\", not \"%s\"\n", table, FNR, column[i], $i, w[i]; bad = 1
                    }
                }
            }
            END {
                if (got < wanted) { printf "  %s: %d rows, not %d\n", table, got, wanted; bad = 1 }
                exit bad
            }' "$precision" "$expected" "$tmp/cwd/$actual"; then
            fail
        fi
    done
fi

[ $failed = 0 ] && echo "ok   $name"
exit $failed
