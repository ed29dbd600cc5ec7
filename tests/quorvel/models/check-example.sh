#!/usr/bin/env bash
# Converts one bundled example network with the shipped templates and
# compares the model and the queries byte for byte with the committed ones.
#   check-example.sh QUORVEL SOURCE_DIR NAME
set -u
bin=$1 src=$2 name=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$src/templates" "$work/templates"
cp "$src/examples/$name.xgmml" "$work/"
(cd "$work" && "$bin" "$name.xgmml" > model.xml 2> model.q)
status=$?
failed=0
[ "$status" -eq 0 ] || { echo "status $status, expected 0"; failed=1; }
diff -u --label "expected $name.xml" --label "actual model" "$src/examples/$name.xml" "$work/model.xml" || failed=1
diff -u --label "expected $name.q" --label "actual queries" "$src/examples/$name.q" "$work/model.q" || failed=1
xmllint --noout "$work/model.xml" || failed=1
[ "$failed" -eq 0 ] && echo "ok: $name"
exit "$failed"
