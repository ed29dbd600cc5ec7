#!/usr/bin/env bash
# End-to-end checks that a case folder cannot express: input through a pipe
# or a FIFO, output to a full device, and both streams sent to one file.
#
#   streams.sh BINARY E2E_DIR
set -u

bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
here=$(cd "$2" && pwd)

tmp=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-streams.XXXXXX") || exit 2
trap 'rm -rf "$tmp"' EXIT
cd "$tmp" || exit 2
cp -R "$here/templates/visible" templates

# A chain of reactions large enough that the input is read in several
# pieces from a pipe and the model outgrows every output buffer.
{
    echo '<graph>'
    for i in $(seq 0 10000); do
        printf '  <node id="n%d"><att name="canonicalName" value="R%d"/><att name="initialConcentration" value="%d"/><att name="levels" value="9"/><att name="levels scale factor" value="1"/></node>\n' $i $i $i
    done
    for i in $(seq 1 10000); do
        printf '  <edge source="n%d" target="n%d"><att name="k" value="1"/><att name="scenario" value="0"/><att name="increment" value="1"/><graphics cy:targetArrow="6"/></edge>\n' $((i - 1)) $i
    done
    echo '</graph>'
} >net.xgmml

failed=0
pass() { echo "ok   $1"; }
fail() {
    echo "FAIL $1: $2"
    failed=1
}

# Compares FILE with EXPECTED, showing the start of a unified diff.
same() {
    cmp -s "$2" "$3" && return 0
    fail "$1" "$4 differs"
    diff -u -a --label "expected $4" --label "actual $4" "$2" "$3" | head -n 20
    return 1
}

# The reference: the same file given by path.
"$bin" net.xgmml >ref.out 2>ref.err
echo $? >ref.status
if [ "$(cat ref.status)" != 0 ] || [[ "$(tail -c 40 ref.out)" != *" Reaction10000;</system></nta>" ]] ||
    [ "$(grep -c '^E<> ' ref.err)" != 10000 ]; then
    fail reference "the conversion by path did not succeed as expected (status $(cat ref.status))"
    head -c 300 ref.err
    exit 1
fi
pass reference

compare_to_reference() {
    local name=$1 ok=1
    same "$name" ref.out "$name.out" stdout || ok=0
    same "$name" ref.err "$name.err" stderr || ok=0
    same "$name" ref.status "$name.status" status || ok=0
    [ $ok = 1 ] && pass "$name"
}

# Standard input named by path, once as a redirected file, once a pipe.
"$bin" /dev/stdin <net.xgmml >stdin-file.out 2>stdin-file.err
echo $? >stdin-file.status
compare_to_reference stdin-file

cat net.xgmml | "$bin" /dev/stdin >stdin-pipe.out 2>stdin-pipe.err
echo $? >stdin-pipe.status
compare_to_reference stdin-pipe

mkfifo fifo.xgmml
cat net.xgmml >fifo.xgmml &
writer=$!
"$bin" fifo.xgmml >fifo.out 2>fifo.err
echo $? >fifo.status
wait $writer
compare_to_reference fifo

# A diagnostic about piped input is placed in it like any other.
printf '<graph/>\n\n  text' | "$bin" /dev/stdin >pipe-error.out 2>pipe-error.err
status=$?
printf 'quorvel: /dev/stdin:3:3: error: expected <\n' >pipe-error.expected
if [ $status != 3 ] || [ -s pipe-error.out ]; then
    fail pipe-error "status $status (expected 3), or a model written"
elif same pipe-error pipe-error.expected pipe-error.err stderr; then
    pass pipe-error
fi

# A model that cannot be written: status 5, one diagnostic, no queries;
# both for a model larger than the output buffer and for the empty one.
printf 'quorvel: error: cannot write the model: No space left on device; nothing was written to standard output\n' >full.expected
: >empty.xgmml
for input in net empty; do
    "$bin" $input.xgmml >/dev/full 2>full-$input.err
    status=$?
    if [ $status != 5 ]; then
        fail "full-$input" "status $status, expected 5"
    elif same "full-$input" full.expected full-$input.err stderr; then
        pass "full-$input"
    fi
done

# A file size limit stops the model part-way: the run takes back what it
# wrote, whether standard output was truncated or appended to, and also
# when standard error shares its file. The program itself ignores the
# signal the limit raises, so the shell's default is kept here.
# A model of some 300 KB is enough to pass the 64 KiB limit and a pipe's
# buffer, and keeps these runs short under the sanitizers.
head -n 2002 net.xgmml >mid.xgmml
grep '<edge source="n[0-9]*" target="n\([0-9]\|[0-9][0-9]\|[0-9][0-9][0-9]\|1[0-9][0-9][0-9]\|2000\)"' net.xgmml >>mid.xgmml
echo '</graph>' >>mid.xgmml
removed='quorvel: error: cannot write the model: File too large; the partial model was removed, standard output is as it was before this run'
printf '%s\n' "$removed" >limit.expected
printf 'earlier lines\n' >limit-append.expected
cp limit-append.expected limit-append.out
(ulimit -f 64; "$bin" mid.xgmml >limit-truncate.out 2>limit-truncate.err; echo $? >limit-truncate.status)
(ulimit -f 64; "$bin" mid.xgmml >>limit-append.out 2>limit-append.err; echo $? >limit-append.status)
(ulimit -f 64; "$bin" mid.xgmml >limit-shared.out 2>&1; echo $? >limit-shared.status)
for name in limit-truncate limit-append limit-shared; do
    ok=1
    [ "$(cat $name.status)" = 5 ] || { fail $name "status $(cat $name.status), expected 5"; ok=0; }
    case $name in
    limit-truncate) same $name limit.expected $name.err stderr && [ ! -s $name.out ] ||
        { fail $name "standard output is not empty"; ok=0; } ;;
    limit-append) same $name limit.expected $name.err stderr && same $name limit-append.expected $name.out stdout ||
        ok=0 ;;
    limit-shared) same $name limit.expected $name.out "the shared file" || ok=0 ;;
    esac
    [ $ok = 1 ] && pass $name
done

# Where the bytes cannot be taken back, the diagnostic says how many are
# left: a file opened for writing over its own content, and a pipe whose
# reader leaves early (with the signal ignored, as a caller may).
printf '%070000d' 0 >overwrite.out
(ulimit -f 64; "$bin" mid.xgmml 1<>overwrite.out 2>overwrite.err; echo $? >overwrite.status)
incomplete='^quorvel: error: cannot write the model: (File too large|Broken pipe); the [0-9]+ bytes already on standard output are an incomplete model$'
(trap '' PIPE; "$bin" mid.xgmml 2>pipe-closed.err | head -c 100 >/dev/null; echo "${PIPESTATUS[0]}" >pipe-closed.status)
for name in overwrite pipe-closed; do
    if [ "$(cat $name.status)" != 5 ]; then
        fail $name "status $(cat $name.status), expected 5"
    elif [ "$(wc -l <$name.err)" != 1 ] || ! grep -Eq "$incomplete" $name.err; then
        fail $name "unexpected diagnostic: $(cat $name.err)"
    else
        pass $name
    fi
done

# Queries that cannot be written are not reported: the model is complete
# and the status 0.
"$bin" net.xgmml >queries-full.out 2>/dev/full
status=$?
if [ $status != 0 ]; then
    fail queries-full "status $status, expected 0"
elif same queries-full ref.out queries-full.out stdout; then
    pass queries-full
fi

# One file for both streams: the whole document, then the queries.
cat ref.out ref.err >one-file.expected
"$bin" net.xgmml >one-file.out 2>&1
status=$?
if [ $status != 0 ]; then
    fail one-file "status $status, expected 0"
elif same one-file one-file.expected one-file.out "combined output"; then
    pass one-file
fi

exit $failed
