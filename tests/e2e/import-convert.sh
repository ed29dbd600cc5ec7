#!/usr/bin/env bash
# For every import case that holds a network written by hand in the 2.x
# dialect (handwritten-2x.xgmml): the imported input converts to the same
# model and queries as that network does; importing the imported network
# again, or the hand-written one, changes nothing and notes no change (the
# warnings about what it cannot fix come again). Every import takes the
# options of the case's args file (its lines but input.xgmml).
# quorvel-check does not advise importing an imported network of any
# case. Then a full standard output ends an import with status 5 and one
# error.
#
#   import-convert.sh QUORVEL-IMPORT QUORVEL TEMPLATES-DIR CASES-DIR QUORVEL-CHECK
set -u
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
import=$(absolute "$1") quorvel=$(absolute "$2") templates=$(absolute "$3") cases=$(absolute "$4")
checker=$(absolute "$5")

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-import.XXXXXX") || exit 2
trap 'rm -rf "$tmp"' EXIT
cp -R "$templates" "$tmp/templates"
cd "$tmp"

failed=0
checked=0
fail() { echo "FAIL $*"; failed=1; }

for dir in "$cases"/*/; do
  name=$(basename "$dir")
  # Every case whose input imports, the ones without a 2.x twin too.
  if [ -f "$dir/input.xgmml" ] && [ ! -f "$dir/args" ] && "$import" "$dir/input.xgmml" >checked.xgmml 2>/dev/null; then
    "$checker" checked.xgmml >findings
    grep -q 'quorvel-import' findings && fail "$name: quorvel-check advises importing the imported network: $(cat findings)"
  fi
  [ -f "$dir/handwritten-2x.xgmml" ] || continue
  checked=$((checked + 1))
  cp "$dir/input.xgmml" input.xgmml
  cp "$dir/handwritten-2x.xgmml" handwritten.xgmml
  options=()
  if [ -f "$dir/args" ]; then
    mapfile -t words <"$dir/args"
    for word in "${words[@]}"; do [ "$word" = input.xgmml ] || options+=("$word"); done
  fi

  "$import" "${options[@]}" input.xgmml >imported.xgmml 2>/dev/null || { fail "$name: import status $?"; continue; }
  "$quorvel" imported.xgmml >model.imported 2>queries.imported; status_imported=$?
  "$quorvel" handwritten.xgmml >model.handwritten 2>queries.handwritten; status_handwritten=$?
  [ $status_imported = 0 ] || fail "$name: the imported network does not convert: $(cat queries.imported)"
  [ $status_handwritten = 0 ] || fail "$name: the hand-written network does not convert: $(cat queries.handwritten)"
  cmp -s model.imported model.handwritten || fail "$name: the models differ"
  cmp -s queries.imported queries.handwritten || fail "$name: the queries differ"

  for again in imported handwritten; do
    "$import" "${options[@]}" $again.xgmml >again.xgmml 2>again.err || fail "$name: importing the $again network: status $?"
    cmp -s again.xgmml $again.xgmml || fail "$name: importing the $again network changes it"
    grep -v ': note: [^:]*: 0 canonicalNames and 0 cy:targetArrows added, 0 group members copied ' again.err |
      grep -q ': note: ' && fail "$name: importing the $again network notes: $(cat again.err)"
  done
  [ $failed = 0 ] && echo "ok   $name"
done

if [ -w /dev/full ]; then
  cp "$cases/names/input.xgmml" input.xgmml
  "$import" input.xgmml >/dev/full 2>full.err; status=$?
  [ $status = 5 ] || fail "full output: status $status"
  tail -n 1 full.err | grep -q '^quorvel-import: error: cannot write the network to standard output: ' ||
    fail "full output: $(cat full.err)"
fi
[ $checked -gt 0 ] || fail "no case holds a handwritten-2x.xgmml"
exit $failed
