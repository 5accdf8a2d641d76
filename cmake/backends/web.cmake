# The browser edition: a configuration of its own made with emscripten (emcmake cmake with
# the other editions and the unit tests off; scripts/web.sh does it), of the same program
# with the web back end (src/pc/web/) and the page (web/). The build's own tools (the font table, the lesson file
# converter, the stamp) are built by the same compiler and run under node with the build
# machine's files. The page lands in the top of the build folder: index.html (with the page's
# own script and style in it), tastopisarz.js, tastopisarz.wasm (stamped) and tastopisarz.data (the lesson files),
# with manifest.webmanifest, service_worker.js and icons/ that make it an installable app.
if(NOT EMSCRIPTEN)
  return()
endif()
if(NOT DEFINED TASTO_WINDOW)
  set(TASTO_WINDOW OFF CACHE BOOL "Build the window program on SDL2 (needs libsdl2-dev)")
endif()
if(TASTO_WINDOW OR TASTO_TERMINAL OR TASTO_TESTS)
  message(FATAL_ERROR "The web edition is built without the other editions and the unit tests: "
                      "configure it with -DTASTO_TESTS=OFF -DTASTO_TERMINAL=OFF -DTASTO_WINDOW=OFF "
                      "(scripts/web.sh does)")
endif()

# The text tool reads its command line with CLI11, a library of headers only: the build
# machine's copy serves, seen through a folder that holds nothing else (the machine's other
# headers must stay out of the compiler's way).
find_path(TASTO_HOST_CLI11_INCLUDE CLI/CLI.hpp PATHS /usr/include /usr/local/include
          NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT TASTO_HOST_CLI11_INCLUDE)
  message(FATAL_ERROR "CLI11 was not found: install libcli11-dev (scripts/deps.sh does)")
endif()
set(TASTO_WEB_CLI11 ${CMAKE_BINARY_DIR}/cli11)
file(MAKE_DIRECTORY ${TASTO_WEB_CLI11}/include)
file(CREATE_LINK ${TASTO_HOST_CLI11_INCLUDE}/CLI ${TASTO_WEB_CLI11}/include/CLI SYMBOLIC)
file(WRITE ${TASTO_WEB_CLI11}/CLI11Config.cmake
     "if(NOT TARGET CLI11::CLI11)\n"
     "  add_library(CLI11::CLI11 INTERFACE IMPORTED)\n"
     "  set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${TASTO_WEB_CLI11}/include)\n"
     "endif()\n")
set(CLI11_DIR ${TASTO_WEB_CLI11} CACHE PATH "CLI11 for the web build's tools" FORCE)

# The tools are defined further on (cmake/parts/); they get the build machine's files when
# the whole folder has been read.
function(tasto_web_tools)
  foreach(tool tasto-romfont-gen tastopisarz-text tasto-stamp tasto-make-icons)
    target_link_options(${tool} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tasto_web_tools)

# A first visit fetches and compiles the whole module before its first frame: the layers
# above the PC are compiled for size (-Os: a tenth less to fetch); the PC's (the renderer, the
# picture's scaler, the text screen) and the back end, which every key and frame runs
# through, as the build type says.
foreach(layer IN LISTS TASTO_LAYERS)
  if(TARGET tasto_${layer} AND NOT layer STREQUAL "pc" AND NOT layer STREQUAL "text")
    target_compile_options(tasto_${layer} PRIVATE -Os)
  endif()
endforeach()

file(GLOB TASTO_WEB_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/pc/web/*.cpp)
add_executable(tastopisarz-web ${CMAKE_SOURCE_DIR}/src/app/web_main.cpp ${TASTO_WEB_SOURCES})
target_link_libraries(tastopisarz-web PRIVATE tastocore)
if(TASTO_WEB_JSPI)
  set(TASTO_WEB_PROGRAM tastopisarz)
else()
  set(TASTO_WEB_PROGRAM tastopisarz-zgodny)
endif()
set_target_properties(tastopisarz-web PROPERTIES OUTPUT_NAME ${TASTO_WEB_PROGRAM} SUFFIX .js)
add_dependencies(tastopisarz-web tasto_lesson_files)
set(TASTO_WEB_PRELOAD)
foreach(lesson 32 33 34 35)
  list(APPEND TASTO_WEB_PRELOAD "SHELL:--preload-file ${CMAKE_BINARY_DIR}/TAST.L${lesson}@/tasto/TAST.L${lesson}")
endforeach()
# emmalloc: the smaller of emscripten's allocators (the program allocates little after its start).
# The program's waits suspend the module (JSPI, web/glue_prelude.js) rather than unwind it
# (ASYNCIFY, which rewrote nearly every function of it: twice the module's size, and a
# slower start in the browser's first compile). page.js runs main
# itself (INVOKE_RUN=0), through WebAssembly.promising, and finds it and the async imports
# by their names (DECLARE_ASM_MODULE_EXPORTS=0 keeps the module's import and export names).
if(TASTO_WEB_JSPI)
  target_link_options(tastopisarz-web PRIVATE -sDECLARE_ASM_MODULE_EXPORTS=0 -sINVOKE_RUN=0
                      --extern-pre-js ${CMAKE_SOURCE_DIR}/web/glue_prelude.js)
  # binaryen puts every function that has one caller into it, which made one function of the
  # program's whole start, menu and introduction with main, compiled whole at main's first
  # call by the browser's first compile; only small ones are put in, and the rest compiled
  # when first called (a first visit's first frame compiles 55 KB of code instead of 71).
  target_link_options(tastopisarz-web PRIVATE -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=100)
else()
  # Browsers without JSPI: every function that may reach a wait rewritten to unwind and
  # rewind (its glue runs main after the runtime is up).
  target_link_options(tastopisarz-web PRIVATE -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536)
endif()
target_link_options(tastopisarz-web PRIVATE
  -sMALLOC=emmalloc
  -sALLOW_MEMORY_GROWTH=1
  # More than the program's start allocates, so that it never grows the memory (the canvas's
  # pixels go to the page through a band of about 256 KB, not a buffer of the whole canvas;
  # a smaller size measured no quicker).
  -sINITIAL_MEMORY=40MB
  -sENVIRONMENT=web
  -sEXPORTED_FUNCTIONS=_main,_malloc,_tasto_web_key,_tasto_web_blur,_tasto_web_resize,_tasto_web_audio,_tasto_web_audio_start,_tasto_web_screen_text,_tasto_web_screen_attributes,_tasto_web_scan_log,_tasto_web_preference,_tasto_web_with_preference
  -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,FS
  ${TASTO_WEB_PRELOAD})
foreach(lesson 32 33 34 35)
  set_property(TARGET tastopisarz-web APPEND PROPERTY LINK_DEPENDS ${CMAKE_BINARY_DIR}/TAST.L${lesson})
endforeach()
set_property(TARGET tastopisarz-web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/glue_prelude.js)

# The icons of the web app manifest, drawn as the desktop's are (tools/make_icons.cpp).
add_executable(tasto-make-icons ${CMAKE_SOURCE_DIR}/tools/make_icons.cpp)
target_link_libraries(tasto-make-icons PRIVATE tastocore)
set(TASTO_WEB_ICONS)
foreach(size 192 512)
  list(APPEND TASTO_WEB_ICONS ${CMAKE_BINARY_DIR}/icons/${size}x${size}/apps/tastopisarz.png)
endforeach()
add_custom_command(OUTPUT ${TASTO_WEB_ICONS}
  COMMAND tasto-make-icons ${CMAKE_BINARY_DIR}/icons 192 512
  DEPENDS tasto-make-icons
  COMMENT "Drawing the page's icons"
  VERBATIM)
add_custom_target(tasto_web_icons DEPENDS ${TASTO_WEB_ICONS})
add_dependencies(tastopisarz-web tasto_web_icons)

# The module checks itself at start, as every program file does: the page lays the module's
# own bytes into the program's folder, and the stamp is written into the .wasm.
add_dependencies(tastopisarz-web tasto-stamp)
add_custom_command(TARGET tastopisarz-web POST_BUILD
  COMMAND tasto-stamp ${CMAKE_BINARY_DIR}/${TASTO_WEB_PROGRAM}.wasm
  COMMENT "Stamping ${TASTO_WEB_PROGRAM}.wasm"
  VERBATIM)
# The glue sets up its file system when the runtime starts rather than while it is evaluated
# (tools/glue_file_system.mjs says why).
find_program(TASTO_NODE node REQUIRED NO_CMAKE_FIND_ROOT_PATH)
add_custom_command(TARGET tastopisarz-web POST_BUILD
  COMMAND ${TASTO_NODE} ${CMAKE_SOURCE_DIR}/tools/glue_file_system.mjs ${CMAKE_BINARY_DIR}/${TASTO_WEB_PROGRAM}.js
  VERBATIM)
set_property(TARGET tastopisarz-web APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tools/glue_file_system.mjs)
# The page's own files, copied whenever one changes. index.html is made from web/index.html
# with what a visit runs before the program's first frame put into it (tools/inline_page.mjs):
# the file layer's browser side (src/files/browser_store.js) at its top, so that reading the
# kept files begins as the page arrives, page.css and page.js, which run while the module
# and its glue are still on their way.
set(TASTO_WEB_PAGE_FILES index.html manifest.webmanifest service_worker.js klasa.js)
set(TASTO_WEB_INLINED browser_store.js=${CMAKE_SOURCE_DIR}/src/files/browser_store.js
                      page.css=${CMAKE_SOURCE_DIR}/web/page.css page.js=${CMAKE_SOURCE_DIR}/web/page.js)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/index.html
  COMMAND ${TASTO_NODE} ${CMAKE_SOURCE_DIR}/tools/inline_page.mjs ${CMAKE_SOURCE_DIR}/web/index.html
          ${CMAKE_BINARY_DIR}/index.html ${TASTO_WEB_INLINED}
  DEPENDS ${CMAKE_SOURCE_DIR}/web/index.html ${CMAKE_SOURCE_DIR}/src/files/browser_store.js
          ${CMAKE_SOURCE_DIR}/web/page.css ${CMAKE_SOURCE_DIR}/web/page.js ${CMAKE_SOURCE_DIR}/tools/inline_page.mjs
  VERBATIM)
set(TASTO_WEB_PAGE_COPIES ${CMAKE_BINARY_DIR}/index.html)
foreach(file IN LISTS TASTO_WEB_PAGE_FILES)
  if(file STREQUAL "index.html")
    continue()
  endif()
  set(source ${CMAKE_SOURCE_DIR}/web/${file})
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${CMAKE_BINARY_DIR}/${file}
    DEPENDS ${source}
    VERBATIM)
  list(APPEND TASTO_WEB_PAGE_COPIES ${CMAKE_BINARY_DIR}/${file})
endforeach()
add_custom_target(tasto_web_page ALL DEPENDS ${TASTO_WEB_PAGE_COPIES})

# The ASYNCIFY build's module for browsers without JSPI, from its own build folder
# (TASTO_WEB_FALLBACK_BUILD, which scripts/web.sh builds first), laid beside the page's.
set(TASTO_WEB_FALLBACK_BUILD "" CACHE PATH "The web build made with -DTASTO_WEB_JSPI=OFF, whose module the page gives browsers without JSPI")
set(TASTO_WEB_FALLBACK_FILES)
set(TASTO_WEB_FALLBACK_TARGET)
if(TASTO_WEB_FALLBACK_BUILD)
  set(copies)
  foreach(file tastopisarz-zgodny.js tastopisarz-zgodny.wasm tastopisarz-zgodny.data)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${file}
      COMMAND ${CMAKE_COMMAND} -E copy ${TASTO_WEB_FALLBACK_BUILD}/${file} ${CMAKE_BINARY_DIR}/${file}
      DEPENDS ${TASTO_WEB_FALLBACK_BUILD}/${file}
      VERBATIM)
    list(APPEND copies ${CMAKE_BINARY_DIR}/${file})
    list(APPEND TASTO_WEB_FALLBACK_FILES ${file})
  endforeach()
  add_custom_target(tasto_web_fallback ALL DEPENDS ${copies})
  set(TASTO_WEB_FALLBACK_TARGET tasto_web_fallback)
elseif(TASTO_WEB_JSPI)
  message(STATUS "No TASTO_WEB_FALLBACK_BUILD: the page runs only in browsers with JSPI")
endif()

# Each file of the page compressed beside it (FILE.gz, FILE.br), for a server that sends a
# file's compressed copy as it is to a browser that takes it (tests/web/serve.mjs, which
# scripts/web.sh runs, and tastopisarz-serwer, which reads FILE.gz). Made once every part of
# the page is built (the history's module is defined further on).
function(tasto_web_compressed)
  set(files ${TASTO_WEB_PAGE_FILES} tastopisarz.js tastopisarz.wasm tastopisarz.data ${TASTO_WEB_FALLBACK_FILES})
  set(targets tasto_web_page tastopisarz-web ${TASTO_WEB_FALLBACK_TARGET})
  if(TARGET tastopisarz-historia)
    list(APPEND files history.js tastopisarz-historia.js tastopisarz-historia.wasm)
    list(APPEND targets tastopisarz-historia)
  endif()
  set(outputs)
  foreach(file IN LISTS files)
    set(path ${CMAKE_BINARY_DIR}/${file})
    add_custom_command(OUTPUT ${path}.gz ${path}.br
      COMMAND ${TASTO_NODE} ${CMAKE_SOURCE_DIR}/tools/precompress.mjs ${path}
      DEPENDS ${path} ${targets} ${CMAKE_SOURCE_DIR}/tools/precompress.mjs
      VERBATIM)
    list(APPEND outputs ${path}.gz ${path}.br)
  endforeach()
  add_custom_target(tasto_web_compressed ALL DEPENDS ${outputs})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tasto_web_compressed)
