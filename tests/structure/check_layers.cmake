# Fails when a file of src/ includes a header of a folder above its own: the folders form
# layers, each built only on those below it. Run as
#   cmake -DSOURCE_DIR=<top of the tree> -P check_layers.cmake
# The order, bottom to top, is the build's (cmake/layer_order.cmake; CONTRIBUTING.md explains
# it), whose compiler already refuses most climbing includes; this test also reads the headers
# and the files no library compiles. A back end of src/pc/ is included only by itself and by
# src/app/; src/pc/host/ is what every back end shares.
cmake_policy(SET CMP0057 NEW)
include(${SOURCE_DIR}/cmake/layer_order.cmake)
set(TASTO_BACK_ENDS scripted sdl terminal web)
set(TASTO_SHARED_BY_BACK_ENDS host)

# The layer of a path below src/ ("pc/sdl/sdl_machine.h" -> "pc" and back end "sdl").
function(layer_of path out_layer out_back_end)
  string(REGEX MATCH "^[^/]+" top "${path}")
  list(FIND TASTO_LAYERS "${top}" index)
  set(back_end "")
  if(top STREQUAL "pc" AND path MATCHES "^pc/([^/]+)/")
    set(back_end "${CMAKE_MATCH_1}")
    if(back_end IN_LIST TASTO_SHARED_BY_BACK_ENDS)
      set(back_end "")
    endif()
  endif()
  set(${out_layer} ${index} PARENT_SCOPE)
  set(${out_back_end} "${back_end}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files RELATIVE "${SOURCE_DIR}/src" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/src/*.cpp")
set(faults "")
foreach(file IN LISTS files)
  layer_of("${file}" own own_back_end)
  if(own EQUAL -1)
    string(APPEND faults "  ${file}: its folder is not in the layer order\n")
    continue()
  endif()
  file(STRINGS "${SOURCE_DIR}/src/${file}" includes REGEX "^#include \"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
    layer_of("${header}" other other_back_end)
    if(other EQUAL -1)
      continue()  # not a header of src/ (a generated one)
    endif()
    if(other GREATER own)
      string(APPEND faults "  ${file} includes ${header}, which is above it\n")
    elseif(other_back_end AND NOT other_back_end STREQUAL own_back_end AND NOT file MATCHES "^app/")
      string(APPEND faults "  ${file} includes ${header}, a back end of its own\n")
    endif()
  endforeach()
endforeach()
if(faults)
  message(FATAL_ERROR "Includes that climb the layers (${TASTO_LAYERS}):\n${faults}")
endif()
list(LENGTH files count)
message(STATUS "layers in order: ${count} files")
