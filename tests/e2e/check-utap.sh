#!/usr/bin/env bash
# The checker's errors against the model checker's own parser: every case
# of check-cases/ that the converter converts (with the real templates) is
# converted, and its model loaded with utap-check. The checker must report
# an error (other than a mismatched end tag in the input) exactly when the
# model is rejected. What the checker reports is the case's committed
# status and findings, which its own test (check.NAME) holds the checker
# to; reading them here spares a second sanitized run per case.
# Skipped (status 77) when utap-check is absent.
#
#   check-utap.sh QUORVEL SOURCE_DIR
set -u

quorvel=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$(cd "$2" && pwd)
utap=${QUORVEL_UTAP_CHECK:-$src/../shared/tools/utap-check/utap-check}
[ -x "$utap" ] || { echo "skipped: no utap-check at $utap"; exit 77; }

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-check-utap.XXXXXX") || exit 2
trap 'rm -rf "$tmp"' EXIT
cp -R "$src/templates" "$tmp/templates"

failed=0
compared=0
for case_dir in "$src"/tests/e2e/quorvel-check-cases/*/; do
    name=$(basename "$case_dir")
    [ -f "$case_dir/input.xgmml" ] && [ ! -f "$case_dir/args" ] || continue
    (cd "$tmp" && "$quorvel" "$case_dir/input.xgmml" >model.xml 2>model.q) || continue
    "$utap" --quiet "$tmp/model.xml" >"$tmp/utap" 2>&1
    rejected=$([ $? = 0 ] && echo no || echo yes)
    # An end tag that does not match its start tag is an error about the
    # input file alone: the converter reads it, and the model may be sound.
    flagged=no
    if [ "$(<"$case_dir/status")" = 4 ] && grep ': error: ' "$case_dir/stdout" | grep -vq 'does not match the start tag'; then
        flagged=yes
    fi
    compared=$((compared + 1))
    if [ "$rejected" != "$flagged" ]; then
        echo "FAIL $name: the model checker rejects the model: $rejected; the checker reports an error: $flagged"
        head -n 5 "$tmp/utap" "$case_dir/stdout"
        failed=1
    else
        echo "ok   $name (rejected: $rejected)"
    fi
done
[ $compared -gt 0 ] || { echo "FAIL: no case was compared"; exit 1; }
exit $failed
