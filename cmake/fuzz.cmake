# The fuzz target of the index file reader and the import readers: the core and import
# libraries built with clang's fuzzer coverage and linked with the target's entry point.
# KESTRALO_FUZZ needs clang++ as the compiler, so the IndexFileFuzz test configures a build
# tree of its own for it (tests/fuzz/run_fuzz.sh) and runs the target for a bounded time
# over the seed corpus.
if(KESTRALO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KESTRALO_FUZZ needs clang++: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  foreach(layer kestralo_cli_import kestralo_cli_shared kestralo_core kestralo_files kestralo_codecs)
    target_compile_options(${layer} PRIVATE -fsanitize=fuzzer-no-link)
    target_link_options(${layer} INTERFACE -fsanitize=fuzzer-no-link)
  endforeach()
  add_executable(kestralo_index_fuzz ${CMAKE_SOURCE_DIR}/tests/fuzz/index_fuzz.cpp)
  target_compile_options(kestralo_index_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(kestralo_index_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(kestralo_index_fuzz PRIVATE kestralo_cli_import)
endif()

if(KESTRALO_TESTS)
  find_program(KESTRALO_CLANGXX NAMES clang++ clang++-16 clang++-15 clang++-14)
  if(KESTRALO_CLANGXX)
    set(KESTRALO_FUZZ_SECONDS 20 CACHE STRING "How long the fuzz test runs the readers")
    add_test(NAME IndexFileFuzz
      COMMAND sh ${CMAKE_SOURCE_DIR}/tests/fuzz/run_fuzz.sh ${CMAKE_SOURCE_DIR}
              ${CMAKE_BINARY_DIR}/fuzz ${KESTRALO_FUZZ_SECONDS} ${KESTRALO_CLANGXX})
    set_tests_properties(IndexFileFuzz PROPERTIES TIMEOUT 600 LABELS fuzz)
  else()
    message(WARNING "clang++ not found: the index file fuzz test is not run")
  endif()
endif()
