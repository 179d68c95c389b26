#!/bin/sh
# Endless and huge inputs, the program's address space limited: each subcommand names the
# input and what is wrong with it (too large, or not an index file) and exits with 1; none
# dies of it or dumps core, and nothing is written.
# Usage: memory_limits.sh KESTRALO SANITIZED SOURCE_DIR WORK_DIR
# A sanitized program reserves more address space than such a limit allows: with SANITIZED
# ON the program is built without sanitizers in WORK_DIR and that one is run.
set -eu
kestralo=$1
if [ "$2" = ON ]; then
    if ! { cmake -S "$3" -B "$4" -DKESTRALO_TESTS=OFF -DKESTRALO_SANITIZE=OFF &&
        cmake --build "$4" --target kestralo -j8; } >"$4.log" 2>&1; then
        cat "$4.log"
        exit 1
    fi
    kestralo=$4/kestralo
fi
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
failed=0

# expect INPUT MESSAGE ARGS...: the program run on ARGS with standard input from INPUT under
# the limit ends with 1 and its first message starts with MESSAGE.
expect() {
    input=$1
    message=$2
    shift 2
    status=0
    (ulimit -v 400000 && ulimit -c 0 && exec timeout 60 "$kestralo" "$@") <"$input" >out.txt \
        2>err.txt || status=$?
    first=$(head -n 1 err.txt)
    case "$status:$first" in
    "1:$message"*) echo "ok: $* <$input: $first" ;;
    *)
        echo "FAILED: $* <$input: status $status, \"$first\", expected 1 and \"$message\""
        failed=1
        ;;
    esac
}

expect /dev/null "/dev/zero: input too large" import -f tsv -o OUT.IDX /dev/zero
expect /dev/zero "-: input too large" import -f csv -o OUT.IDX -
expect /dev/zero "-: not an index file" check -
expect /dev/null "/dev/zero: not an index file" export /dev/zero
# An index file that never ends, on a pipe.
mkfifo pipe.idx
(printf 'ELORVAN\000' && head -c 66 /dev/zero && exec cat /dev/zero) >pipe.idx 2>/dev/null &
expect pipe.idx "-: input too large" check -
wait
# Files larger than the documented limit of 1 GiB, read no further than their size.
truncate -s 1025M big.tsv
expect /dev/null "big.tsv: input too large: more than 1 GiB" import -o OUT.IDX big.tsv
printf 'ELORVAN\000' >big.idx
truncate -s 1025M big.idx
expect /dev/null "big.idx: input too large: more than 1 GiB" check big.idx
if [ -e OUT.IDX ]; then
    echo "FAILED: OUT.IDX was written"
    failed=1
fi
exit $failed
