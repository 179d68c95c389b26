# The subcommands through the real program: no terminal, standard input and output.
add_test(NAME cli_without_terminal COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/without_terminal.sh
  $<TARGET_FILE:kestralo>)
# Endless and huge inputs under a limit on the address space (a build without sanitizers).
add_test(NAME cli_memory_limits COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/memory_limits.sh
  $<TARGET_FILE:kestralo> ${KESTRALO_SANITIZE} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/plain-build)
set_tests_properties(cli_memory_limits PROPERTIES TIMEOUT 900)
