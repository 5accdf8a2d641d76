# What the back ends share beyond the core's part of src/pc/host/: the pieces of a program that
# runs as a process on a terminal or a desktop (src/pc/host/posix/: the signal pipe, the raw
# terminal, standard error held). Not in the page's build.
if(EMSCRIPTEN)
  return()
endif()
file(GLOB TASTO_HOST_POSIX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/pc/host/posix/*.cpp)
add_library(tasto_host_posix STATIC ${TASTO_HOST_POSIX_SOURCES})
target_link_libraries(tasto_host_posix PUBLIC tastocore)
