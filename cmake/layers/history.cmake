# The learner's history (src/history/) keeps its records in SQLite. The page's build has it only
# when an SQLite for emscripten is provided (cmake/web_sqlite.cmake, its target tasto_sqlite).
if(EMSCRIPTEN AND NOT EXISTS ${CMAKE_SOURCE_DIR}/cmake/web_sqlite.cmake)
  set(TASTO_LAYER_SKIP ON)
  return()
endif()
find_package(Threads REQUIRED)
if(EMSCRIPTEN)
  include(${CMAKE_SOURCE_DIR}/cmake/web_sqlite.cmake)
  list(APPEND TASTO_LAYER_LINK tasto_sqlite)
else()
  find_package(SQLite3 REQUIRED)
  list(APPEND TASTO_LAYER_LINK SQLite::SQLite3 Threads::Threads)
endif()
