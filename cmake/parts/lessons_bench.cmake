# The lesson's key-to-frame latency and idle CPU benchmark, in the real window.
if(TARGET tasto_sdl)
  find_package(Threads REQUIRED)
  find_package(X11 REQUIRED)
  add_executable(tasto-bench-lesson-keys ${CMAKE_SOURCE_DIR}/bench/lesson_keys_bench.cpp)
  target_link_libraries(tasto-bench-lesson-keys PRIVATE tasto_sdl SDL2::SDL2 Threads::Threads X11::X11 X11::Xext ${CMAKE_DL_LIBS})
endif()
