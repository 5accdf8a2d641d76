# The terminal back end (src/pc/terminal/, the kitty keyboard protocol), in build/tastopisarz
# behind --terminal and when there is no display (cmake/parts/terminal_program.cmake). It
# needs no SDL video; with TASTO_TERMINAL_SOUND and SDL2's headers at build time it plays the
# speaker through SDL's audio subsystem alone, the library loaded at the first tone (silent
# without it or without an audio device).
option(TASTO_TERMINAL "Build the terminal edition" ON)
option(TASTO_TERMINAL_SOUND "Sound in the terminal edition through SDL audio, when SDL2 is found" ON)
if(TASTO_TERMINAL)
  set(TASTO_TERMINAL_DIR ${CMAKE_SOURCE_DIR}/src/pc/terminal)
  # Every file of src/pc/terminal/ but the speakers, of which the one chosen below is built.
  file(GLOB TASTO_TERMINAL_SOURCES CONFIGURE_DEPENDS ${TASTO_TERMINAL_DIR}/*.cpp)
  list(FILTER TASTO_TERMINAL_SOURCES EXCLUDE REGEX "/terminal_speaker_[^/]*\\.cpp$")
  add_library(tasto_terminal STATIC ${TASTO_TERMINAL_SOURCES})
  target_link_libraries(tasto_terminal PUBLIC tastocore tasto_host_posix)
  if(TASTO_TERMINAL_SOUND AND NOT TARGET SDL2::SDL2)
    find_package(SDL2 QUIET)
  endif()
  if(TASTO_TERMINAL_SOUND AND TARGET SDL2::SDL2)
    # SDL's headers only: the library is loaded when the first tone sounds.
    target_sources(tasto_terminal PRIVATE ${TASTO_TERMINAL_DIR}/terminal_speaker_sdl.cpp)
    target_include_directories(tasto_terminal PRIVATE $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
    target_link_libraries(tasto_terminal PRIVATE ${CMAKE_DL_LIBS})
  else()
    target_sources(tasto_terminal PRIVATE ${TASTO_TERMINAL_DIR}/terminal_speaker_silent.cpp)
  endif()
endif()
