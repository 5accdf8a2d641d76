# The words of the lesson pages against the Polish dictionary; skipped without hunspell.
add_test(NAME LessonSpelling
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/lessons/check_lesson_spelling.sh
                 ${CMAKE_CURRENT_SOURCE_DIR}/data/golden ${CMAKE_CURRENT_SOURCE_DIR}/lessons/lesson_deliberate_words.txt)
set_tests_properties(LessonSpelling PROPERTIES SKIP_RETURN_CODE 77)
