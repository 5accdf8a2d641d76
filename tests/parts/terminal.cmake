# The terminal edition: its parser and painter in the unit tests; the whole program on a
# pseudo-terminal that answers as kitty does; the program in a real kitty under Xvfb.
if(TARGET tasto_terminal)
  target_link_libraries(tasto_tests PRIVATE tasto_terminal)
else()
  get_target_property(sources tasto_tests SOURCES)
  list(FILTER sources EXCLUDE REGEX "/tests/terminal/")
  set_property(TARGET tasto_tests PROPERTY SOURCES ${sources})
endif()
