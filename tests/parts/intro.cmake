# The words of the introduction's and the information pages' screens against the Polish
# dictionary; skipped without hunspell.
add_test(NAME ScreenSpelling
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/shell/check_screen_spelling.sh
                 ${CMAKE_CURRENT_SOURCE_DIR}/data/golden ${CMAKE_CURRENT_SOURCE_DIR}/shell/screen_deliberate_words.txt)
set_tests_properties(ScreenSpelling PROPERTIES SKIP_RETURN_CODE 77)
