#!/usr/bin/env bash
# An install into a fresh prefix, other than the configured one (laid out
# as configured by default), used from there: every program and man page is installed, every path a man page or
# an installed doc cites exists under the prefix, and the installed quorvel
# names its own templates' folder when the working directory has none, also
# run through a link and after the prefix was moved; with those templates
# linked in, it converts an example as committed.
#
#   install.sh CMAKE BUILD_DIR SOURCE_DIR
set -u

cmake=$1 build=$2 src=$(cd "$3" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-install.XXXXXX") || exit 2
trap 'rm -rf "$tmp"' EXIT
tmp=$(cd "$tmp" && pwd -P)  # as the program sees its own path
failed=0
fail() { echo "FAIL: $*"; failed=1; }

# A hyphen in the prefix, as man pages must escape it.
prefix=$tmp/opt-quorvel
"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
    { cat "$tmp/install.log"; echo "FAIL: cmake --install"; exit 1; }

programs=(quorvel quorvel-verify quorvel-check quorvel-import quorvel-sbml quorvel-merge quorvel-experiment)
# The studio is built only where npm is.
[ -x "$build/quorvel-studio" ] && programs+=(quorvel-studio)
for program in "${programs[@]}"; do
    [ -x "$prefix/bin/$program" ] || fail "$program is not installed"
    page=$prefix/share/man/man1/$program.1
    [ -f "$page" ] || { fail "no man page $program.1"; continue; }
    ! grep -n 'PREFIX' "$page" || fail "$program.1 still names PREFIX"
    # Paths under the prefix, as roff writes them (\- for -), without the
    # punctuation that follows them in a sentence.
    cited=$(sed 's/\\-/-/g' "$page" | grep -o "$prefix/[^ ]*" | sed 's/[.,;:)]*$//' | sort -u)
    [ -n "$cited" ] || fail "$program.1 cites nothing under the prefix"
    for path in $cited; do
        [ -e "$path" ] || fail "$program.1 cites $path, which was not installed"
    done
done

[ -x "$prefix/bin/quorvel-slurm" ] || fail "quorvel-slurm is not installed"

# The installed docs' links to each other and to their plots.
docs=$prefix/share/doc/quorvel
for doc in "$docs"/*.md; do
    for link in $(grep -o '](\([^)# <]*\.\(md\|png\)\)' "$doc" | sed 's/^](//'); do
        [ -e "$docs/$link" ] || fail "$(basename "$doc") links $link, which was not installed"
    done
done
for cited in model.md network-format.md verify.md sbml.md cluster.md; do
    [ -f "$docs/$cited" ] || fail "docs/$cited is not installed"
done

# The missing-template diagnostic names the folder beside the program.
expect_missing() {  # PROGRAM TEMPLATES WHAT
    local work=$tmp/work
    rm -rf "$work" && mkdir "$work" && cp "$src/examples/mapk-cascade.xgmml" "$work/"
    (cd "$work" && "$1" mapk-cascade.xgmml) >"$tmp/out" 2>"$tmp/err"
    local status=$?
    local expected="quorvel: error: cannot open file templates/scenario0.xml (working directory: $work; an installed copy of the templates is in $2: run quorvel where templates/ is a link to it or a copy of it)"
    [ $status = 2 ] || fail "$3: status $status, expected 2"
    [ ! -s "$tmp/out" ] || fail "$3: output on standard output"
    [ "$(cat "$tmp/err")" = "$expected" ] || fail "$3: the diagnostic is
  $(cat "$tmp/err")
expected
  $expected"
    [ -f "$2/scenario0.xml" ] || fail "$3: $2 holds no templates"
}
expect_missing "$prefix/bin/quorvel" "$prefix/share/quorvel/templates" "installed"
mkdir "$tmp/links" && ln -s "$prefix/bin/quorvel" "$tmp/links/quorvel"
expect_missing "$tmp/links/quorvel" "$prefix/share/quorvel/templates" "through a link"
mv "$prefix" "$tmp/moved"
expect_missing "$tmp/moved/bin/quorvel" "$tmp/moved/share/quorvel/templates" "moved"

# With the installed templates linked in, as the diagnostic advises.
work=$tmp/convert
mkdir "$work" && ln -s "$tmp/moved/share/quorvel/templates" "$work/templates"
cp "$src/examples/mapk-cascade.xgmml" "$work/"
(cd "$work" && "$tmp/moved/bin/quorvel" mapk-cascade.xgmml >model.xml 2>model.q) || fail "conversion: status $?"
cmp -s "$src/examples/mapk-cascade.xml" "$work/model.xml" || fail "the model differs from examples/mapk-cascade.xml"
cmp -s "$src/examples/mapk-cascade.q" "$work/model.q" || fail "the queries differ from examples/mapk-cascade.q"

[ $failed = 0 ] && echo "ok"
exit $failed
