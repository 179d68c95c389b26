# The long scripted run that the memory check runs under valgrind. Valgrind cannot run a
# sanitizer build, so the check builds it in a plain build tree of its own.
option(KESTRALO_SCRIPT_RUN "Build the scripted run for the memory check" OFF)
if(KESTRALO_SCRIPT_RUN)
  add_executable(kestralo_script_run ${CMAKE_SOURCE_DIR}/tests/valgrind/script_run.cpp)
  target_link_libraries(kestralo_script_run PRIVATE kestralo_everything)
endif()
