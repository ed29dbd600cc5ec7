#!/usr/bin/env bash
# Memory that runs out while quorvel-verify reads a model ends with its
# diagnostic and status 5, not a crash or the kernel's kill: under an
# address-space limit (`ulimit -v`, the one the program sets itself from
# the memory available, here set lower) a model of 40,000 processes does
# not fit, the program itself does.
#   out-of-memory.sh QUORVEL-VERIFY
set -u
verify=$1
tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-out-of-memory.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 1

# The smallest limit under which it starts at all, in steps of 16 MiB.
start=
for ((kb = 16384; kb <= 1048576; kb += 16384)); do
    if (ulimit -v $kb && "$verify" --version) >/dev/null 2>&1; then start=$kb; break; fi
done
[ -n "$start" ] || { echo "FAIL quorvel-verify --version does not run under 1 GiB"; exit 1; }

awk 'BEGIN {
    printf "<nta><declaration>int[0,100] h = 50;</declaration>\n"
    printf "<template><name>R</name><location id=\"l\"><label kind=\"exponentialrate\">h &gt; 0 ? 0.5 * h : 0.0</label></location>"
    printf "<init ref=\"l\"/><transition><source ref=\"l\"/><target ref=\"l\"/><label kind=\"guard\">h &gt; 0</label>"
    printf "<label kind=\"assignment\">h = h - 1</label></transition></template>\n<system>\n"
    for (i = 0; i < 40000; ++i) printf "P%d = R();\n", i
    printf "system P0"
    for (i = 1; i < 40000; ++i) printf ", P%d", i
    printf ";</system></nta>\n"
}' > model.xml

# 32 MiB above that: far less than the model needs.
(ulimit -v $((start + 32768)) && exec "$verify" model.xml) > out 2> err
status=$?
failed=0
[ $status = 5 ] || { echo "FAIL status $status, expected 5"; failed=1; }
grep -qx 'quorvel-verify: error: out of memory' err || { echo "FAIL diagnostic:"; cat err; failed=1; }
[ ! -s out ] || { echo "FAIL output:"; head -c 500 out; failed=1; }
# Without the limit the same model is read and checked.
"$verify" model.xml > out 2> err || { echo "FAIL without the limit:"; cat err; failed=1; }
[ $failed = 0 ] && echo "out of memory: status 5 and its diagnostic"
exit $failed
