# What the back ends share beyond the core's part of src/pc/host/: the pieces of a program that
# runs as a process on a terminal or a desktop (src/pc/host/posix/: the signal pipe, the raw
# terminal, standard error held). Not in the page's build.
if(EMSCRIPTEN)
  return()
endif()
file(GLOB TASTO_HOST_POSIX_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/pc/host/posix/*.cpp)
add_library(tasto_host_posix STATIC ${TASTO_HOST_POSIX_SOURCES})
target_link_libraries(tasto_host_posix PUBLIC tastocore)

# The speaker (src/pc/host/speaker/): through SDL's audio when SDL2's headers are there and the
# window or the terminal's sound is built (the library itself is loaded at the first tone),
# silent otherwise.
if((NOT DEFINED TASTO_WINDOW OR TASTO_WINDOW) OR (NOT DEFINED TASTO_TERMINAL_SOUND OR TASTO_TERMINAL_SOUND))
  find_package(SDL2 QUIET)
endif()
set(TASTO_SPEAKER_DIR ${CMAKE_SOURCE_DIR}/src/pc/host/speaker)
# TASTO_SPEAKER_DEVICE tells the tests that watch the device come and go whether there is one.
if(TARGET SDL2::SDL2)
  set(TASTO_SPEAKER_DEVICE 1)
  add_library(tasto_host_speaker STATIC ${TASTO_SPEAKER_DIR}/speaker_sdl.cpp)
  # SDL's headers only.
  target_include_directories(tasto_host_speaker PRIVATE $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(tasto_host_speaker PRIVATE ${CMAKE_DL_LIBS})
  # ALSA's library first where its headers are there (loaded at the first tone too; its
  # writer thread needs the threads library).
  find_package(ALSA QUIET)
  find_package(Threads REQUIRED)
  if(ALSA_FOUND)
    target_sources(tasto_host_speaker PRIVATE ${TASTO_SPEAKER_DIR}/speaker_alsa.cpp)
    target_include_directories(tasto_host_speaker PRIVATE ${ALSA_INCLUDE_DIRS})
    target_compile_definitions(tasto_host_speaker PRIVATE TASTO_SPEAKER_ALSA=1)
    target_link_libraries(tasto_host_speaker PRIVATE Threads::Threads)
  endif()
else()
  set(TASTO_SPEAKER_DEVICE 0)
  add_library(tasto_host_speaker STATIC ${TASTO_SPEAKER_DIR}/speaker_silent.cpp)
endif()
target_link_libraries(tasto_host_speaker PUBLIC tastocore)
