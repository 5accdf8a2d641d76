# The window back end's tests, built only with it (TASTO_WINDOW): its unit tests (tests/pc/sdl/,
# SDL's off-screen drivers) and the real window under a virtual X server.
if(NOT TARGET tasto_sdl)
  return()
endif()
file(GLOB TASTO_SDL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/pc/sdl/*_test.cpp)
add_executable(tasto_sdl_tests ${TASTO_SDL_TEST_SOURCES})
target_link_libraries(tasto_sdl_tests PRIVATE tasto_sdl SDL2::SDL2 GTest::gtest GTest::gtest_main)
target_include_directories(tasto_sdl_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
gtest_discover_tests(tasto_sdl_tests DISCOVERY_TIMEOUT 60)

# The real window under a virtual X server: the program's window against the renderer's
# picture of the same keys on the scripted machine, and the bytes that physical keys send.
add_executable(tasto-key-probe ${CMAKE_CURRENT_SOURCE_DIR}/window/key_probe.cpp)
target_link_libraries(tasto-key-probe PRIVATE tasto_sdl SDL2::SDL2)
set_target_properties(tasto-key-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

add_executable(tasto-screen-check ${CMAKE_CURRENT_SOURCE_DIR}/window/screen_check.cpp)
target_link_libraries(tasto-screen-check PRIVATE tasto_app)
set_target_properties(tasto-screen-check PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)

set(TASTO_WINDOW_TEST ${CMAKE_CURRENT_SOURCE_DIR}/window/window_test.sh)
add_test(NAME window.shows_the_rendered_screen
  COMMAND ${TASTO_WINDOW_TEST} screen ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/data/window/intro_sheet.script)
add_test(NAME window.left_and_right_modifiers
  COMMAND ${TASTO_WINDOW_TEST} keys ${CMAKE_BINARY_DIR})
set_tests_properties(window.shows_the_rendered_screen window.left_and_right_modifiers PROPERTIES
  LABELS window SKIP_RETURN_CODE 77 TIMEOUT 60)
# The menu comes after the introduction, which takes its time on the real clock.
add_test(NAME window.main_menu_open
  COMMAND ${TASTO_WINDOW_TEST} menu ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/data/window/menu_open.script)
set_tests_properties(window.main_menu_open PROPERTIES LABELS window SKIP_RETURN_CODE 77 TIMEOUT 240)
# The refusals a user must see: a broken file keeps the window up, no display and no /proc
# stop with one line.
add_test(NAME window.broken_file_stays_on_screen COMMAND ${TASTO_WINDOW_TEST} stop ${CMAKE_BINARY_DIR})
add_test(NAME window.no_display_refused COMMAND ${TASTO_WINDOW_TEST} nodisplay ${CMAKE_BINARY_DIR})
add_test(NAME window.no_proc_refused COMMAND ${TASTO_WINDOW_TEST} noproc ${CMAKE_BINARY_DIR})
set_tests_properties(window.broken_file_stays_on_screen window.no_display_refused window.no_proc_refused
  PROPERTIES LABELS window SKIP_RETURN_CODE 77 TIMEOUT 60)
