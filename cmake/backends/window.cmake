# The window back end (src/pc/sdl/ on SDL2) and the window program, build/tastopisarz.
# With TASTO_WINDOW=OFF nothing of SDL is looked for, compiled or linked.
option(TASTO_WINDOW "Build the window program on SDL2 (needs libsdl2-dev)" ON)
if(TASTO_WINDOW)
  find_package(SDL2 QUIET)
  if(NOT SDL2_FOUND)
    message(FATAL_ERROR "SDL2 was not found: install libsdl2-dev (scripts/deps.sh does), "
                        "or configure with -DTASTO_WINDOW=OFF to build without the window")
  endif()
  file(GLOB_RECURSE TASTO_SDL_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/pc/sdl/*.cpp)
  add_library(tasto_sdl STATIC ${TASTO_SDL_SOURCES})
  # SDL's headers only: the library is loaded when the first window is made
  # (src/pc/sdl/sdl_library.h), so that the program in a terminal never loads it.
  target_include_directories(tasto_sdl PUBLIC $<TARGET_PROPERTY:SDL2::SDL2,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(tasto_sdl PUBLIC tastocore tasto_host_posix tasto_host_speaker ${CMAKE_DL_LIBS})
  add_executable(tastopisarz src/app/window_main.cpp)
  target_link_libraries(tastopisarz PRIVATE tasto_sdl)
  target_compile_definitions(tastopisarz PRIVATE TASTO_HAS_WINDOW=1)
endif()
