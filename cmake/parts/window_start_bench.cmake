# The plainest SDL program that opens a 720 x 400 window: the floor the window program's
# start is measured against (bench/window_start_bench.sh).
if(TARGET tasto_sdl)
  add_executable(tasto-bench-minimal-window ${CMAKE_SOURCE_DIR}/bench/minimal_window.cpp)
  target_link_libraries(tasto-bench-minimal-window PRIVATE SDL2::SDL2)
endif()
