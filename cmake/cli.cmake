# Benchmarks of export, import and check at 1,000 to 100,000 entries, beside loading the
# same index (Google Benchmark).
if(KESTRALO_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(kestralo_cli_bench ${CMAKE_SOURCE_DIR}/bench/cli_bench.cpp)
  target_link_libraries(kestralo_cli_bench PRIVATE kestralo_everything benchmark::benchmark)
endif()
