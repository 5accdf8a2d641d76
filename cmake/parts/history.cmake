# The learner's history (src/history/) is a layer of the core, tasto_history (its SQLite:
# cmake/layers/history.cmake), that the programs have through tastocore. Here: the history's own
# tool and its benchmark (bench/history_bench.cpp: sizes and times of a ten-year store).
if(EMSCRIPTEN OR NOT TARGET tasto_history)
  return()
endif()
add_executable(tastopisarz-postepy ${CMAKE_SOURCE_DIR}/src/app/progress_main.cpp)
target_link_libraries(tastopisarz-postepy PRIVATE tasto_app)
add_executable(tasto-bench-history ${CMAKE_SOURCE_DIR}/bench/history_bench.cpp)
target_link_libraries(tasto-bench-history PRIVATE tasto_app)
