# The folders of src/ form layers; an include that climbs fails this test.
add_test(NAME structure.layers
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_SOURCE_DIR}/structure/check_layers.cmake)
