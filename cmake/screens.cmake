# The pictures of the main screens in docs/screens, drawn from the screen model.
add_executable(kestralo_screens ${CMAKE_SOURCE_DIR}/tools/screens.cpp)
target_link_libraries(kestralo_screens PRIVATE kestralo_everything)
add_custom_target(screens COMMAND kestralo_screens ${CMAKE_SOURCE_DIR}/docs/screens
                  COMMENT "Drawing docs/screens")
if(KESTRALO_TESTS)
  add_test(NAME screen_pictures_current COMMAND sh -c
    "rm -rf '${CMAKE_BINARY_DIR}/screens-check' && '$<TARGET_FILE:kestralo_screens>' '${CMAKE_BINARY_DIR}/screens-check' && diff -r '${CMAKE_SOURCE_DIR}/docs/screens' '${CMAKE_BINARY_DIR}/screens-check' && echo 'pictures are current (make screens redraws them)'")
endif()
