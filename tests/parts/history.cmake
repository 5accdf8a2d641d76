# The history's unit tests are in tasto_tests; it links the history library.
target_link_libraries(tasto_tests PRIVATE tasto_history)
