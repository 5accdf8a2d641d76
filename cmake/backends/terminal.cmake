# The terminal back end (src/pc/terminal/, the kitty keyboard protocol), in build/tastopisarz
# behind --terminal and when there is no display (cmake/parts/terminal_program.cmake). It
# needs no SDL video; with TASTO_TERMINAL_SOUND and SDL2's headers at build time it plays the
# speaker through SDL's audio subsystem alone, the library loaded at the first tone (silent
# without it or without an audio device): the speaker of src/pc/host/speaker/, which
# cmake/backends/host.cmake builds.
option(TASTO_TERMINAL "Build the terminal edition" ON)
option(TASTO_TERMINAL_SOUND "Sound in the terminal edition through SDL audio, when SDL2 is found" ON)
if(TASTO_TERMINAL)
  set(TASTO_TERMINAL_DIR ${CMAKE_SOURCE_DIR}/src/pc/terminal)
  # Every file of src/pc/terminal/.
  file(GLOB TASTO_TERMINAL_SOURCES CONFIGURE_DEPENDS ${TASTO_TERMINAL_DIR}/*.cpp)
  add_library(tasto_terminal STATIC ${TASTO_TERMINAL_SOURCES})
  target_link_libraries(tasto_terminal PUBLIC tastocore tasto_host_posix tasto_host_speaker)
endif()
