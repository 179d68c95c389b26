#!/bin/sh
# Builds the index file fuzz target with clang and runs it for a bounded time over the
# seed corpus. Usage: run_fuzz.sh SOURCE_DIR WORK_DIR SECONDS [CLANGXX]
set -eu
src=$1
work=$2
seconds=$3
cxx=${4:-clang++}
mkdir -p "$work/corpus" "$work/artifacts"
"$cxx" -std=c++20 -g -O1 -Wall -Wextra \
    -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -I"$src/src" -I"$src/src/platform" \
    "$src/src/indexfile.cpp" "$src/src/store.cpp" "$src/src/platform/dosfs.cpp" \
    "$src/tests/fuzz/index_fuzz.cpp" -o "$work/index_fuzz"
# New inputs go to the work corpus; the seeds in the repository stay as they are.
exec "$work/index_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
    "$work/corpus" "$src/tests/fuzz/corpus"
