# The least a terminal program can do for a key (sleep the click's 1 ms, write its answer): the
# floor bench/terminal_bench.py sets the terminal edition's lesson keys beside.
if(NOT EMSCRIPTEN)
  add_executable(tasto-bench-pty-echo ${CMAKE_SOURCE_DIR}/bench/pty_echo.cpp)
endif()
