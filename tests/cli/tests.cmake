# The subcommands through the real program: no terminal, standard input and output.
add_test(NAME cli_without_terminal COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/without_terminal.sh
  $<TARGET_FILE:kestralo>)
