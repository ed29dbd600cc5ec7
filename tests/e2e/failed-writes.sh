#!/usr/bin/env bash
# A write that fails under quorvel-verify, quorvel-check, quorvel-import and quorvel-sbml:
# a file size limit (`ulimit -f`, which would kill them by SIGXFSZ unless
# they ignore it) and a full device (/dev/full). Each must end with its
# documented status and one diagnostic that says what is left, and leave
# every file as it was before the run: standard output cut back to where
# the run began (an appended file keeps what it had), a named output not
# replaced.
#   failed-writes.sh QUORVEL-VERIFY QUORVEL-CHECK QUORVEL-IMPORT SOURCE_DIR QUORVEL-SBML
set -u
verify=$1 check=$2 import=$3 src=$4 sbml=$5
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-failed-writes.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1
failed=0
fail() { echo "FAIL $*"; failed=1; }

# Inputs whose outputs outgrow the limit of 8 KiB: a simulate query's
# runs, 300 findings (and 300 notes of quorvel-import), and a network in
# the converter's dialect that quorvel-import passes through in silence.
model=$src/examples/mapk-cascade.xml
printf 'simulate 400 [<=100] { ERK }\n' > big.q
{
    echo '<graph label="many" xmlns:cy="http://www.cytoscape.org" cy:documentVersion="3.0">'
    for i in $(seq 300); do
        echo "  <node id=\"n$i\" label=\"N$i\"><att name=\"initialConcentration\" value=\"1\"/><att name=\"levels\" value=\"15\"/></node>"
    done
    for i in $(seq 300); do
        echo "  <edge id=\"e$i\" source=\"n$i\" target=\"n$i\"><att name=\"k\" value=\"0,5\"/></edge>"
    done
    echo '</graph>'
} > many.xgmml
{
    echo '<graph label="plain">'
    for i in $(seq 300); do
        echo "  <node id=\"n$i\" label=\"N$i\"><att name=\"canonicalName\" value=\"N$i\"/><att name=\"initialConcentration\" value=\"1\"/><att name=\"levels\" value=\"15\"/></node>"
    done
    echo '</graph>'
} > plain.xgmml

removed='; the partial %s was removed, standard output is as it was before this run'
nothing='; nothing was written to standard output'
# name | program | file size limit in KiB (-: none) | standard output
# (a file `out`, `>>out` appended to, or a device) | status | the
# diagnostic's last line (-: none can be written) | arguments
while IFS='|' read -r name program limit stdout want message args; do
    [ -n "$name" ] || continue
    dir=$tmp/$name
    mkdir "$dir"
    printf 'old\n' > "$dir/old.csv"
    printf 'old\n' > "$dir/out"
    before=$(cd "$dir" && md5sum old.csv && ls -A)
    # shellcheck disable=SC2086 # the arguments are words
    case $stdout in
    out)   (cd "$dir" && { [ "$limit" = - ] || ulimit -f "$limit"; } && exec "${!program}" $args) > "$dir/out" 2> "$name.err" ;;
    '>>out') (cd "$dir" && { [ "$limit" = - ] || ulimit -f "$limit"; } && exec "${!program}" $args) >> "$dir/out" 2> "$name.err" ;;
    *)     (cd "$dir" && { [ "$limit" = - ] || ulimit -f "$limit"; } && exec "${!program}" $args) > "$stdout" 2> "$name.err" ;;
    esac
    status=$?
    [ $status = "$want" ] || { fail "$name: status $status, not $want: $(tail -n 1 "$name.err")"; continue; }
    if [ "$message" != - ]; then
        [ "$(tail -n 1 "$name.err")" = "$message" ] ||
            fail "$name: the diagnostic is \"$(tail -n 1 "$name.err")\", not \"$message\""
    fi
    case $stdout in
    out)     [ ! -s "$dir/out" ] || fail "$name: standard output holds $(wc -c < "$dir/out") bytes" ;;
    '>>out') [ "$(cat "$dir/out")" = old ] || fail "$name: the appended file is not as it was: $(head -c 80 "$dir/out")" ;;
    esac
    printf 'old\n' > "$dir/out"
    [ "$(cd "$dir" && md5sum old.csv && ls -A)" = "$before" ] || fail "$name: left behind: $(ls -A "$dir")"
done <<CASES
verify-stdout-limit|verify|8|out|5|quorvel-verify: error: cannot write the results: File too large${removed/\%s/list of answers}|$model $tmp/big.q
verify-stdout-appended|verify|8|>>out|5|quorvel-verify: error: cannot write the results: File too large${removed/\%s/list of answers}|$model $tmp/big.q
verify-stdout-full|verify|-|/dev/full|5|quorvel-verify: error: cannot write the results: No space left on device$nothing|$model $tmp/big.q
verify-csv-limit|verify|8|/dev/null|5|quorvel-verify: error: cannot write old.csv: File too large|$model $tmp/big.q --csv old.csv
verify-csv-full|verify|-|/dev/null|5|quorvel-verify: error: cannot write /dev/full: No space left on device|$model $tmp/big.q --csv /dev/full
check-text-limit|check|8|out|6|quorvel-check: error: cannot write the findings: File too large${removed/\%s/report}|$tmp/many.xgmml
check-json-limit|check|8|out|6|quorvel-check: error: cannot write the findings: File too large${removed/\%s/report}|--format=json $tmp/many.xgmml
check-full|check|-|/dev/full|6|quorvel-check: error: cannot write the findings: No space left on device$nothing|$tmp/many.xgmml
import-stdout-limit|import|8|out|5|quorvel-import: error: cannot write the network to standard output: File too large${removed/\%s/network}|$tmp/plain.xgmml
import-stdout-appended|import|8|>>out|5|quorvel-import: error: cannot write the network to standard output: File too large${removed/\%s/network}|$tmp/plain.xgmml
import-stdout-full|import|-|/dev/full|5|quorvel-import: error: cannot write the network to standard output: No space left on device$nothing|$tmp/plain.xgmml
import-stderr-limit|import|8|out|5|-|$tmp/many.xgmml
sbml-stdout-limit|sbml|8|out|5|quorvel-sbml: error: cannot write the SBML to standard output: File too large${removed/\%s/SBML document}|$src/examples/mapk-cascade.xgmml
sbml-stdout-appended|sbml|8|>>out|5|quorvel-sbml: error: cannot write the SBML to standard output: File too large${removed/\%s/SBML document}|$src/examples/mapk-cascade.xgmml
sbml-stdout-full|sbml|-|/dev/full|5|quorvel-sbml: error: cannot write the SBML to standard output: No space left on device$nothing|$src/examples/mapk-cascade.xgmml
sbml-out-limit|sbml|8|out|5|quorvel-sbml: error: cannot write old.csv: File too large|$src/examples/mapk-cascade.xgmml --out old.csv
CASES
[ $failed = 0 ] && echo ok
exit $failed
