# The history's unit tests are in tasto_tests; it links the history library.
target_link_libraries(tasto_tests PRIVATE tasto_history)

# The lesson goes on whatever the store does (read-only, full disk, damaged): the replay tool
# on the same script in each case.
add_test(NAME history.store_faults_leave_the_lesson_alone
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/history/store_faults_test.sh $<TARGET_FILE:tastopisarz-replay>
          ${CMAKE_CURRENT_SOURCE_DIR}/data/replay/history_lesson.script ${CMAKE_BINARY_DIR}
          $<TARGET_FILE:tastopisarz-postepy>)
set_tests_properties(history.store_faults_leave_the_lesson_alone PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
