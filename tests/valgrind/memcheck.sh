#!/usr/bin/env bash
# Builds the scripted run without sanitizers and runs it under valgrind memcheck:
# any error or leak fails, and so does a run that does not end with Quit.
set -euo pipefail
source_dir=$1
build_dir=$2
cmake -S "$source_dir" -B "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DKESTRALO_TESTS=OFF \
    -DKESTRALO_SANITIZE=OFF -DKESTRALO_SCRIPT_RUN=ON >/dev/null
cmake --build "$build_dir" --target kestralo_script_run -j"$(nproc)" >/dev/null
status=0
out=$(valgrind --quiet --error-exitcode=99 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect,possible \
    --show-leak-kinds=definite,indirect,possible "$build_dir/kestralo_script_run" 2>&1) || status=$?
echo "$out"
[ $status -eq 0 ] || exit $status
case "$out" in
    *"quit, 0 keys left, listing written"*) echo "memcheck: no error, no leak" ;;
    *) echo "memcheck: the script did not run as written"; exit 1 ;;
esac
