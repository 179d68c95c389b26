# Terminal tests: the real program in tmux, keys sent by name, the screen read back.
find_program(TMUX_PROGRAM tmux)
if(TMUX_PROGRAM)
  add_executable(kestralo_keyecho ${CMAKE_CURRENT_LIST_DIR}/keyecho.cpp)
  target_link_libraries(kestralo_keyecho PRIVATE kestralo_terminal)
  file(GLOB KESTRALO_TMUX_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_tmux_test.cpp)
  add_executable(kestralo_tmux_tests ${KESTRALO_TMUX_SOURCES} ${CMAKE_CURRENT_LIST_DIR}/tmux_harness.cpp)
  target_include_directories(kestralo_tmux_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(kestralo_tmux_tests PRIVATE kestralo_everything GTest::gtest GTest::gtest_main)
  target_compile_definitions(kestralo_tmux_tests PRIVATE
    KESTRALO_BINARY="$<TARGET_FILE:kestralo>"
    KESTRALO_KEYECHO="$<TARGET_FILE:kestralo_keyecho>")
  add_dependencies(kestralo_tmux_tests kestralo kestralo_keyecho)
  gtest_discover_tests(kestralo_tmux_tests NO_PRETTY_VALUES DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS tmux)
else()
  message(WARNING "tmux not found: the terminal tests are not built")
endif()
