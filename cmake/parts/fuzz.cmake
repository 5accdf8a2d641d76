# libFuzzer targets (TASTO_FUZZ=ON, clang only): the configuration reader and the lesson
# file checks and picks, over a copy of the program's code built with coverage and the
# address and undefined-behaviour sanitizers. scripts/fuzz.sh builds and runs them.
if(TASTO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TASTO_FUZZ needs clang (configure with CXX=clang++)")
  endif()
  set(TASTO_FUZZ_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -g)
  add_library(tastocore_fuzz STATIC ${TASTO_SOURCES} ${ROM_FONT_CPP})
  target_include_directories(tastocore_fuzz PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_compile_options(tastocore_fuzz PRIVATE -fsanitize=fuzzer-no-link ${TASTO_FUZZ_FLAGS})
  foreach(fuzzer config_reader lesson_files)
    add_executable(tasto-fuzz-${fuzzer} ${CMAKE_SOURCE_DIR}/tests/fuzz/${fuzzer}_fuzz.cpp)
    target_link_libraries(tasto-fuzz-${fuzzer} PRIVATE tastocore_fuzz)
    target_compile_options(tasto-fuzz-${fuzzer} PRIVATE -fsanitize=fuzzer ${TASTO_FUZZ_FLAGS})
    target_link_options(tasto-fuzz-${fuzzer} PRIVATE -fsanitize=fuzzer ${TASTO_FUZZ_FLAGS})
    set_target_properties(tasto-fuzz-${fuzzer} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  endforeach()
endif()
