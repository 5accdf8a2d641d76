# Lesson 23 typed in the real window under Xvfb: left and right Shift told apart on the
# result page. The drill is read off the window with tasto-screen-read. Only with the window
# back end: without it build/tastopisarz may still exist as the terminal edition.
if(TARGET tasto_sdl)
  add_executable(tasto-screen-read ${CMAKE_CURRENT_SOURCE_DIR}/lesson_window/screen_read.cpp)
  target_link_libraries(tasto-screen-read PRIVATE tastocore)
  set_target_properties(tasto-screen-read PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME window.lesson23_shift_sides
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/lesson_window/lesson23_window_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(window.lesson23_shift_sides PROPERTIES LABELS window SKIP_RETURN_CODE 77 TIMEOUT 90)
  # Lesson 28 under the preference polish_letters = right-alt of the folder's tastopisarz.ini.
  add_test(NAME window.lesson28_right_alt
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/lesson_window/lesson28_right_alt_window_test.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(window.lesson28_right_alt PROPERTIES LABELS window SKIP_RETURN_CODE 77 TIMEOUT 90)
endif()
