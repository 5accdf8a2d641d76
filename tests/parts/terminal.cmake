# The terminal edition: its parser and painter in the unit tests; the whole program on a
# pseudo-terminal that answers as kitty does; the program in a real kitty under Xvfb.
if(TARGET tasto_terminal)
  target_link_libraries(tasto_tests PRIVATE tasto_terminal)
  target_compile_definitions(tasto_test_objects PRIVATE TASTO_SPEAKER_DEVICE=${TASTO_SPEAKER_DEVICE})
else()
  get_target_property(sources tasto_test_objects SOURCES)
  list(FILTER sources EXCLUDE REGEX "(^|/)terminal/")
  set_property(TARGET tasto_test_objects PROPERTY SOURCES ${sources})
endif()

# The whole program on a pseudo-terminal fed with the protocol's key codes (python3, as the
# real kitty of the test below also needs).
if(TARGET tasto_terminal AND TARGET tastopisarz)
  find_program(TASTO_PYTHON3 python3)
  if(TASTO_PYTHON3)
    set(TASTO_PTY_TEST ${CMAKE_CURRENT_SOURCE_DIR}/terminal/pty_test.py)
    add_test(NAME terminal.pty_terminal_state COMMAND ${TASTO_PYTHON3} ${TASTO_PTY_TEST} terminal ${CMAKE_BINARY_DIR})
    add_test(NAME terminal.pty_keys COMMAND ${TASTO_PYTHON3} ${TASTO_PTY_TEST} keys ${CMAKE_BINARY_DIR})
    add_test(NAME terminal.pty_signals COMMAND ${TASTO_PYTHON3} ${TASTO_PTY_TEST} signals ${CMAKE_BINARY_DIR})
    add_test(NAME terminal.pty_library_lines COMMAND ${TASTO_PYTHON3} ${TASTO_PTY_TEST} library_lines ${CMAKE_BINARY_DIR})
    set_tests_properties(terminal.pty_terminal_state terminal.pty_keys terminal.pty_signals terminal.pty_library_lines
      PROPERTIES LABELS terminal TIMEOUT 60 SKIP_RETURN_CODE 77)
    # The introduction takes its time on the real clock.
    add_test(NAME terminal.pty_lesson23_shift_sides COMMAND ${TASTO_PYTHON3} ${TASTO_PTY_TEST} lesson23 ${CMAKE_BINARY_DIR})
    set_tests_properties(terminal.pty_lesson23_shift_sides PROPERTIES LABELS "terminal;slow" TIMEOUT 240)
  endif()
endif()

# The program and the protocol's key codes in a real kitty under Xvfb: physical keys from
# xdotool, the screen read back with kitty's remote control.
if(TARGET tasto_terminal AND TARGET tastopisarz)
  add_executable(tasto-terminal-key-probe ${CMAKE_CURRENT_SOURCE_DIR}/terminal/terminal_key_probe.cpp)
  target_link_libraries(tasto-terminal-key-probe PRIVATE tasto_terminal)
  set_target_properties(tasto-terminal-key-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(TASTO_KITTY_TEST ${CMAKE_CURRENT_SOURCE_DIR}/terminal/kitty_test.sh)
  add_test(NAME terminal.kitty_keys COMMAND ${TASTO_KITTY_TEST} keys ${CMAKE_BINARY_DIR})
  add_test(NAME terminal.kitty_lesson23 COMMAND ${TASTO_KITTY_TEST} lesson ${CMAKE_BINARY_DIR})
  add_test(NAME terminal.kitty_terminal_state COMMAND ${TASTO_KITTY_TEST} state ${CMAKE_BINARY_DIR})
  # An X server's tests carry the window label too (the sanitizer pass leaves them out).
  set_tests_properties(terminal.kitty_keys terminal.kitty_lesson23 terminal.kitty_terminal_state PROPERTIES
    LABELS "terminal;window" SKIP_RETURN_CODE 77 TIMEOUT 60)
endif()
