# The real program on a pseudo-terminal of the test's own, for what tmux cannot do: a
# terminal that goes away without a hang-up signal.
add_executable(kestralo_pty_tests ${CMAKE_CURRENT_LIST_DIR}/lost_terminal_pty_test.cpp)
target_include_directories(kestralo_pty_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests)
target_link_libraries(kestralo_pty_tests PRIVATE kestralo_everything GTest::gtest GTest::gtest_main util)
target_compile_definitions(kestralo_pty_tests PRIVATE KESTRALO_BINARY="$<TARGET_FILE:kestralo>")
add_dependencies(kestralo_pty_tests kestralo)
gtest_discover_tests(kestralo_pty_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
