# The learner's history (src/history/) is a layer of the core, tasto_history (its SQLite:
# cmake/layers/history.cmake), that the programs have through tastocore. Here: the history's own
# tool and its benchmark (bench/history_bench.cpp: sizes and times of a ten-year store); in the
# page's build, the history's own module.

# The page's history: a module of its own that the page loads after the program's first frame
# (src/app/history_web_main.cpp, web/history.js), with SQLite built from source.
if(EMSCRIPTEN AND TARGET tasto_history)
  add_executable(tastopisarz-historia ${CMAKE_SOURCE_DIR}/src/app/history_web_main.cpp)
  target_link_libraries(tastopisarz-historia PRIVATE tasto_app)
  set_target_properties(tastopisarz-historia PROPERTIES SUFFIX .js)
  target_link_options(tastopisarz-historia PRIVATE
    -sMODULARIZE=1
    -sEXPORT_NAME=TastopisarzHistoria
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    -sEXIT_RUNTIME=0
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_tasto_history_record,_tasto_history_panel
    -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8,FS
    -lidbfs.js)
  add_custom_command(TARGET tastopisarz-historia POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/web/history.js ${CMAKE_BINARY_DIR}
    COMMENT "Laying out the page's history panel"
    VERBATIM)
endif()

if(EMSCRIPTEN OR NOT TARGET tasto_history)
  return()
endif()
add_executable(tastopisarz-postepy ${CMAKE_SOURCE_DIR}/src/app/progress_main.cpp)
target_link_libraries(tastopisarz-postepy PRIVATE tasto_app)
add_executable(tasto-bench-history ${CMAKE_SOURCE_DIR}/bench/history_bench.cpp)
target_link_libraries(tasto-bench-history PRIVATE tasto_app)
