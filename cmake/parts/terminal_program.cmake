# build/tastopisarz runs in the terminal too (after the back ends, so that the window
# program exists when it is built): the same program with both back ends, or the terminal
# alone when the window is not built.
if(TARGET tasto_terminal)
  if(NOT TARGET tastopisarz)
    add_executable(tastopisarz src/app/window_main.cpp)
    target_link_libraries(tastopisarz PRIVATE tasto_app)
  endif()
  target_link_libraries(tastopisarz PRIVATE tasto_terminal)
  target_compile_definitions(tastopisarz PRIVATE TASTO_HAS_TERMINAL=1)
endif()
