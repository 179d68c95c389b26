#!/bin/sh
# The subcommands run with no terminal at all: standard input a pipe, output to files.
set -eu
kestralo=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
"$kestralo" --help | grep -q 'kestralo import \[--format=FMT\] \[--exact\] \[--merge\] \[ORDER\] -o OUT.IDX FILE'
printf 'Zebra,12\nApple,3\n' | "$kestralo" import --format=csv -o book.idx - 2>err.txt || {
    cat err.txt
    exit 1
}
"$kestralo" export --format=csv - <book.idx >out.csv 2>err.txt
printf 'heading,subheading,subsubheading,references\r\nApple,,,3\r\nZebra,,,12\r\n' | cmp - out.csv
"$kestralo" check book.idx </dev/null >report.txt
grep -qx 'book.idx: 0 findings in 2 entries' report.txt
status=0
"$kestralo" export --format=nope book.idx </dev/null 2>/dev/null || status=$?
test "$status" -eq 2
