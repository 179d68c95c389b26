# The index file fuzz target, run for a bounded time as a test, and the benchmarks of
# loading, saving and merging.

if(KESTRALO_TESTS)
  find_program(KESTRALO_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
  if(KESTRALO_CLANGXX)
    set(KESTRALO_FUZZ_SECONDS 20 CACHE STRING "How long the fuzz test runs the index file reader")
    add_test(NAME IndexFileFuzz
      COMMAND sh ${CMAKE_SOURCE_DIR}/tests/fuzz/run_fuzz.sh ${CMAKE_SOURCE_DIR}
              ${CMAKE_BINARY_DIR}/fuzz ${KESTRALO_FUZZ_SECONDS} ${KESTRALO_CLANGXX})
    set_tests_properties(IndexFileFuzz PROPERTIES TIMEOUT 300 LABELS fuzz)
  else()
    message(WARNING "clang++ not found: the index file fuzz test is not run")
  endif()
endif()

if(KESTRALO_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(kestralo_files_bench ${CMAKE_SOURCE_DIR}/bench/files_bench.cpp)
  target_link_libraries(kestralo_files_bench PRIVATE kestralo_core benchmark::benchmark)
endif()
