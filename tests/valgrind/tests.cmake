find_program(VALGRIND_PROGRAM valgrind)
if(VALGRIND_PROGRAM)
  add_test(NAME valgrind_scripted_run
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/memcheck.sh ${CMAKE_SOURCE_DIR}
                   ${CMAKE_BINARY_DIR}/memcheck-build)
  set_tests_properties(valgrind_scripted_run PROPERTIES TIMEOUT 1200 LABELS memcheck)
else()
  message(WARNING "valgrind not found: the memory check is not built")
endif()
