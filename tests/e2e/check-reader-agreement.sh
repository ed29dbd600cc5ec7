#!/usr/bin/env bash
# quorvel-check's severity against quorvel-verify's model reader, on a
# table of values the converter copies into the model as written
# (copied-values.table): for each, a one-reaction network holding it is
# checked, converted and its model read. The checker must report an error
# exactly when the converter stops or the reader refuses the model, and
# the reader must do what the table says.
#
#   check-reader-agreement.sh QUORVEL QUORVEL-CHECK QUORVEL-VERIFY SOURCE_DIR
set -u

absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
quorvel=$(absolute "$1") check=$(absolute "$2") verify=$(absolute "$3")
src=$(cd "$4" && pwd)
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-check-reader.XXXXXX") || exit 2
trap 'rm -rf "$tmp"' EXIT
cp -R "$src/templates" "$tmp/templates"

xml() { local s=${1//&/&amp;}; s=${s//\"/&quot;}; s=${s//</&lt;}; printf '%s' "$s"; }

network() {  # FIELD VALUE
    local k=1 inc=1 levels=15 initial=1 scale=1 arrow=6 settings=
    case $1 in
        'seconds per point' | 'time scale factor') settings="<att name=\"$1\" value=\"$(xml "$2")\"/>" ;;
        k) k=$2 ;;
        increment) inc=$2 ;;
        levels) levels=$2 ;;
        initialConcentration) initial=$2 ;;
        'levels scale factor') scale=$2 ;;
    esac
    [ "${inc#-}" != "$inc" ] && arrow=15
    local node
    for node in A B; do
        printf '  <node label="%s" id="%s"><att name="canonicalName" value="%s"/><att name="initialConcentration" value="%s"/><att name="levels" value="%s"/><att name="levels scale factor" value="%s"/></node>\n' \
            "$node" "$node" "$node" "$(xml "$initial")" "$(xml "$levels")" "$(xml "$scale")"
    done | { printf '<graph label="values">%s\n' "$settings"; cat; printf '  <edge id="e" source="A" target="B"><att name="k" value="%s"/><att name="scenario" value="0"/><att name="increment" value="%s"/><graphics cy:targetArrow="%s"/></edge>\n</graph>\n' \
        "$(xml "$k")" "$(xml "$inc")" "$arrow"; }
}

failed=0 rows=0
while IFS='|' read -r field value expected; do
    case $field in '' | '#'*) continue ;; esac
    rows=$((rows + 1))
    row="$field \"$value\""
    network "$field" "$value" >"$tmp/input.xgmml"
    (cd "$tmp" && "$check" input.xgmml >check.out 2>&1)
    case $? in 4) flagged=yes ;; 0 | 5) flagged=no ;; *) flagged="status $?" ;; esac
    if (cd "$tmp" && "$quorvel" input.xgmml >model.xml 2>model.q); then
        (cd "$tmp" && "$verify" model.xml >verify.out 2>&1)
        case $? in 0) refused=no ;; 4) refused=yes ;; *) refused="verify status $?" ;; esac
        [ "$refused" = yes ] || [ "$refused" = no ] || { echo "FAIL $row: $refused"; cat "$tmp/verify.out"; failed=1; continue; }
        reads=$([ $refused = no ] && echo reads || echo refuses)
    else
        refused=yes reads="not converted"
    fi
    if [ "$expected" = reads ] && [ "$reads" != reads ] || [ "$expected" = refuses ] && [ "$reads" = reads ]; then
        echo "FAIL $row: the table says the reader $expected it; it $reads"
        cat "$tmp/verify.out" 2>/dev/null
        failed=1
    elif [ "$flagged" != "$refused" ]; then
        echo "FAIL $row: refused: $refused; the checker reports an error: $flagged"
        cat "$tmp/check.out" "$tmp/verify.out" 2>/dev/null
        failed=1
    else
        echo "ok   $row ($reads; checker error: $flagged)"
    fi
    rm -f "$tmp/verify.out"
done <"$src/tests/e2e/copied-values.table"
[ $rows -gt 0 ] || { echo "FAIL: the table is empty"; exit 1; }
exit $failed
