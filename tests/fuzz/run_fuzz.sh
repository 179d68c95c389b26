#!/bin/sh
# Builds the index file fuzz target (KESTRALO_FUZZ) with clang in a build tree of its own
# and runs it for a bounded time over the seed corpus.
# Usage: run_fuzz.sh SOURCE_DIR WORK_DIR SECONDS [CLANGXX]
set -eu
src=$1
work=$2
seconds=$3
cxx=${4:-clang++}
mkdir -p "$work/corpus" "$work/artifacts"
log="$work/build.log"
if ! { cmake -S "$src" -B "$work/build" -DCMAKE_CXX_COMPILER="$cxx" -DKESTRALO_FUZZ=ON \
        -DKESTRALO_SANITIZE=ON -DKESTRALO_TESTS=OFF &&
    cmake --build "$work/build" --target kestralo_index_fuzz -j"$(nproc)"; } >"$log" 2>&1; then
    cat "$log"
    exit 1
fi
# New inputs go to the work corpus; the seeds in the repository stay as they are.
exec "$work/build/kestralo_index_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$src/tests/fuzz/corpus"
