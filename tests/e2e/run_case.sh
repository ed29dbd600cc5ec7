#!/usr/bin/env bash
# Runs one end-to-end case folder against one of the programs.
#
#   run_case.sh BINARY CASE_DIR
#
# A case folder holds:
#   input.xgmml    the input (any other files are copied along too)
#   args           optional: the arguments, one per line, instead of the
#                  single argument input.xgmml; an empty file means no
#                  argument, a file holding one empty line an empty argument
#   template-set   optional: the name of a shared set under ../../templates/
#   templates/     optional: the case's own template files
#                  (with neither, the run has no templates directory)
#   stdout, stderr, status   what the run must give, byte for byte
#                  (stdout has no line feed at its end, as the model has none)
#
# The case is copied into a fresh working directory and the binary runs
# there under its own file name ("quorvel", "quorvel-check", ...), so that
# the usage text does not depend on the build path. On a mismatch every differing stream is shown as a unified diff.
set -u

bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
case_dir=${2%/}
name=$(basename "$case_dir")
here=$(cd "$(dirname "$0")" && pwd)

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-e2e.XXXXXX") || exit 2
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/cwd" "$tmp/actual"

cp -R "$case_dir/." "$tmp/cwd/"
rm -f "$tmp/cwd/stdout" "$tmp/cwd/stderr" "$tmp/cwd/status" "$tmp/cwd/args" "$tmp/cwd/template-set"

if [ -f "$case_dir/template-set" ]; then
    set_name=$(<"$case_dir/template-set")
    if [ -d "$case_dir/templates" ] || [ ! -d "$here/templates/$set_name" ]; then
        echo "FAIL $name: bad template set \"$set_name\"" >&2
        exit 1
    fi
    cp -R "$here/templates/$set_name" "$tmp/cwd/templates"
fi

args=(input.xgmml)
[ -f "$case_dir/args" ] && mapfile -t args <"$case_dir/args"

program=$(basename "$bin")
(cd "$tmp/cwd" && exec -a "$program" "$bin" "${args[@]}") >"$tmp/actual/stdout" 2>"$tmp/actual/stderr"
echo $? >"$tmp/actual/status"

# Places that differ from run to run are written as @CWD@ (the working
# directory) and @TEMPLATES@ (the installed templates' folder, which the
# test's environment names) in the expected streams; @VERSION@ stands for
# the release a --version line reports, so that a new one needs no edit.
for stream in stdout stderr; do
    CWD="$(cd "$tmp/cwd" && pwd -P)" TEMPLATES="${QUORVEL_E2E_INSTALLED_TEMPLATES:-}" \
    VERSION="${QUORVEL_E2E_VERSION:-}" perl -0777 -pi -e \
        's/\Q$ENV{CWD}\E/\@CWD\@/g; s/\Q$ENV{TEMPLATES}\E/\@TEMPLATES\@/g if length $ENV{TEMPLATES};
         s/\(quorvel\) \Q$ENV{VERSION}\E$/(quorvel) \@VERSION\@/mg if length $ENV{VERSION}' \
        "$tmp/actual/$stream"
done

failed=0
for stream in stdout stderr status; do
    expected=$case_dir/$stream
    [ -f "$expected" ] || { echo "FAIL $name: $expected is missing" >&2; exit 1; }
    if ! cmp -s "$expected" "$tmp/actual/$stream"; then
        [ $failed = 0 ] && echo "FAIL $name"
        failed=1
        diff -u -a --label "expected $stream" --label "actual $stream" "$expected" "$tmp/actual/$stream"
    fi
done

[ $failed = 0 ] && echo "ok   $name"
exit $failed
