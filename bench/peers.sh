#!/bin/sh
# Times, on one set of unsorted entries, the program's merge of them (sorting and joining
# equal items' references, as Utilities Merge does into an empty index), GNU sort piped
# to awk doing the same sort and join, and makeindex on the same entries when it is
# installed. Each is run three times; the middle time counts.
# Usage: bench/peers.sh [BUILD_DIR [ENTRIES]]   (default build-bench, 100000)
set -eu
build=${1:-build-bench}
count=${2:-100000}
peers="$build/kestralo_peers"
[ -x "$peers" ] || { echo "no $peers: build with -DKESTRALO_BENCH=ON" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$peers" make "$count" "$work"

# Milliseconds that the command given takes, the middle of three runs; a run that
# fails stops the script.
middle_ms() {
    : >"$work/times"
    for run in 1 2 3; do
        start=$(date +%s%N)
        if ! "$@" >"$work/out.log" 2>&1; then
            cat "$work/out.log" >&2
            echo "$1 failed" >&2
            exit 1
        fi
        end=$(date +%s%N)
        echo $(((end - start) / 1000000)) >>"$work/times"
    done
    sort -n "$work/times" | sed -n 2p
}

# Equal items (case aside) join their references behind ", " while both fit the
# 29 characters of a field, as the program merges them.
sort_awk() {
    LC_ALL=C sort -s -f -t "$(printf '\t')" -k1,1 "$work/entries.tsv" | awk -F '\t' '
        { key = toupper($1) }
        NR > 1 && key == last && length(refs) + length($2) < 28 {
            if (refs != "" || $2 != "") refs = refs ", " $2
            next
        }
        NR > 1 { print item "\t" refs }
        { item = $1; refs = $2; last = key }
        END { if (NR) print item "\t" refs }' >"$work/merged.tsv"
}

ours=$(middle_ms "$peers" merge "$work/entries.IDX" "$work/merged.IDX")
theirs=$(middle_ms sort_awk)
echo "$count unsorted entries, sorted and merged (ms, middle of three runs):"
printf '  %-26s %6d\n' "kestralo merge" "$ours"
# How many times our time the time given takes.
times_ours() {
    awk -v t="$1" -v o="$ours" 'BEGIN { printf "%.1f", t / (o > 0 ? o : 1) }'
}
printf '  %-26s %6d  (%s times ours)\n' "GNU sort | awk" "$theirs" "$(times_ours "$theirs")"
if command -v makeindex >/dev/null 2>&1; then
    # makeindex writes only below the directory it runs in.
    mk=$(cd "$work" && middle_ms makeindex -q -o entries.ind -t entries.ilg entries.mkidx)
    printf '  %-26s %6d  (%s times ours)\n' "makeindex" "$mk" "$(times_ours "$mk")"
else
    echo "  makeindex                  not installed"
fi
