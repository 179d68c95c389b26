# Benchmarks of the work of one key at 1,000 to 100,000 entries (Google Benchmark).
if(KESTRALO_BENCH)
  find_package(benchmark REQUIRED)
  add_executable(kestralo_key_bench ${CMAKE_SOURCE_DIR}/bench/key_bench.cpp)
  target_link_libraries(kestralo_key_bench PRIVATE kestralo_everything benchmark::benchmark)
endif()

if(KESTRALO_BENCH)
  add_executable(kestralo_terminal_bench ${CMAKE_SOURCE_DIR}/bench/terminal_bench.cpp)
  target_link_libraries(kestralo_terminal_bench PRIVATE util)
endif()

# The side-by-side merge timing: bench/peers.sh BUILD_DIR runs it.
if(KESTRALO_BENCH)
  add_executable(kestralo_peers ${CMAKE_SOURCE_DIR}/bench/peers.cpp)
  target_link_libraries(kestralo_peers PRIVATE kestralo_everything)
endif()

# The item order on ICU's collation at 1,000,000 items: sort keys, compares, sorting, find.
if(KESTRALO_BENCH)
  add_executable(kestralo_collation_bench ${CMAKE_SOURCE_DIR}/bench/collation_bench.cpp)
  target_link_libraries(kestralo_collation_bench PRIVATE kestralo_everything benchmark::benchmark)
endif()

# From key to screen on a pseudo-terminal at sizes of index given on its command line.
if(KESTRALO_BENCH)
  add_executable(kestralo_key_latency_bench ${CMAKE_SOURCE_DIR}/bench/key_latency_bench.cpp)
  target_link_libraries(kestralo_key_latency_bench PRIVATE kestralo_everything util)
endif()

# Undo and redo of one entry at 1,000 and 1,000,000 entries.
if(KESTRALO_BENCH)
  add_executable(kestralo_undo_bench ${CMAKE_SOURCE_DIR}/bench/undo_bench.cpp)
  target_link_libraries(kestralo_undo_bench PRIVATE kestralo_everything benchmark::benchmark)
endif()
