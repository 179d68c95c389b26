# The benchmarks of loading, saving and merging.
if(KESTRALO_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(kestralo_files_bench ${CMAKE_SOURCE_DIR}/bench/files_bench.cpp)
  target_link_libraries(kestralo_files_bench PRIVATE kestralo_everything benchmark::benchmark)
endif()
