# Printer tests against a private print scheduler that the tests start and stop
# themselves (tests/cups/cupsd-harness.sh). Where no scheduler can run, the tests
# report themselves skipped with the reason.
add_executable(kestralo_cups_tests ${CMAKE_CURRENT_LIST_DIR}/cups_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/../harness.cpp)
target_include_directories(kestralo_cups_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(kestralo_cups_tests PRIVATE kestralo_everything GTest::gtest GTest::gtest_main)
target_compile_definitions(kestralo_cups_tests PRIVATE
  KESTRALO_CUPSD_HARNESS="${CMAKE_CURRENT_LIST_DIR}/cupsd-harness.sh")
# One process for the whole group, so the scheduler starts once.
add_test(NAME cups_printing COMMAND kestralo_cups_tests)
set_tests_properties(cups_printing PROPERTIES LABELS cups TIMEOUT 300
  SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
