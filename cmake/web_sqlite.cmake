# SQLite for the page's history: the amalgamation that the npm package better-sqlite3 ships
# (deps/sqlite3/sqlite3.c), taken by npm ci --ignore-scripts from web/sqlite/package-lock.json
# (its install script, which fetches prebuilt binaries, is never run), compiled by emscripten.
enable_language(C)
set(TASTO_SQLITE_PACKAGE ${CMAKE_SOURCE_DIR}/web/sqlite)
set(TASTO_SQLITE_SOURCE ${TASTO_SQLITE_PACKAGE}/node_modules/better-sqlite3/deps/sqlite3)
if(NOT EXISTS ${TASTO_SQLITE_SOURCE}/sqlite3.c OR
   ${TASTO_SQLITE_PACKAGE}/package-lock.json IS_NEWER_THAN ${TASTO_SQLITE_PACKAGE}/node_modules/.package-lock.json)
  find_program(TASTO_NPM npm REQUIRED)
  execute_process(COMMAND ${TASTO_NPM} ci --ignore-scripts --no-audit --no-fund --loglevel=error
                  WORKING_DIRECTORY ${TASTO_SQLITE_PACKAGE} RESULT_VARIABLE npm_result)
  if(NOT npm_result EQUAL 0 OR NOT EXISTS ${TASTO_SQLITE_SOURCE}/sqlite3.c)
    message(FATAL_ERROR "The SQLite source for the page could not be installed (npm ci in web/sqlite/)")
  endif()
endif()
add_library(tasto_sqlite STATIC ${TASTO_SQLITE_SOURCE}/sqlite3.c)
target_include_directories(tasto_sqlite SYSTEM PUBLIC ${TASTO_SQLITE_SOURCE})
# One thread, no extensions to load; the page's file system gives no shared memory, so the
# store keeps its WAL index in the connection's own memory (exclusive locking).
target_compile_definitions(tasto_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION
                           SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_DQS=0)
target_compile_options(tasto_sqlite PRIVATE -w -Os)
