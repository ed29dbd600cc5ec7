#!/usr/bin/env bash
# Answers one bundled example's queries and compares the output byte for
# byte with the committed answers beside it.
#   check-answers.sh QUORVEL_VERIFY SOURCE_DIR NAME
set -u
bin=$1 src=$2 name=$3
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
cd "$src" || exit 1
"$bin" "examples/$name.xml" "examples/$name.q" > "$actual"
status=$?
failed=0
[ "$status" -eq 0 ] || { echo "status $status, expected 0"; failed=1; }
diff -u --label "expected $name.answers" --label "actual answers" "examples/$name.answers" "$actual" || failed=1
[ "$failed" -eq 0 ] && echo "ok: $name"
exit "$failed"
