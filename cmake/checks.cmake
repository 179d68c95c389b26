# Checks of the sources themselves: their format, the naming rule of .clang-tidy, and a
# clang++ build of every target with warnings as errors (this tree is g++'s).
if(KESTRALO_TESTS)
  find_program(KESTRALO_CLANG_FORMAT NAMES clang-format clang-format-14 REQUIRED)
  add_test(NAME source_format COMMAND sh ${CMAKE_SOURCE_DIR}/tools/check-format ${CMAKE_SOURCE_DIR})
  set_tests_properties(source_format PROPERTIES LABELS source)

  find_program(KESTRALO_RUN_CLANG_TIDY NAMES run-clang-tidy run-clang-tidy-14 REQUIRED)
  add_test(NAME naming_rule COMMAND ${KESTRALO_RUN_CLANG_TIDY} -quiet -p ${CMAKE_BINARY_DIR}
           "${CMAKE_SOURCE_DIR}/(src|tests|tools)/")
  set_tests_properties(naming_rule PROPERTIES LABELS source TIMEOUT 1200)

  find_program(KESTRALO_CLANGXX_BUILD NAMES clang++ clang++-14 REQUIRED)
  add_test(NAME clang_build_without_warnings
           COMMAND sh ${CMAKE_SOURCE_DIR}/tools/check-clang-build ${CMAKE_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR}/clang-werror ${KESTRALO_CLANGXX_BUILD})
  set_tests_properties(clang_build_without_warnings PROPERTIES LABELS source TIMEOUT 1800)
endif()

if(KESTRALO_TESTS)
  add_test(NAME layer_arrows COMMAND sh ${CMAKE_SOURCE_DIR}/tools/check-layers ${CMAKE_SOURCE_DIR}
           ${CMAKE_BINARY_DIR}/layers-check)
  set_tests_properties(layer_arrows PROPERTIES LABELS source)
endif()
