# The tests read the built lesson files (and copy them into program directories): the test
# program is linked after they are made (its objects do not wait for them).
add_dependencies(tasto_tests tasto_lesson_files)
target_compile_definitions(tasto_test_objects PRIVATE TASTO_MATERIAL_SOURCE_DIR="${CMAKE_SOURCE_DIR}/data")

# The lesson material's words against the Polish dictionary; skipped without hunspell.
add_test(NAME MaterialSpelling
         COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/material/check_spelling.sh
                 ${CMAKE_SOURCE_DIR}/data ${CMAKE_CURRENT_SOURCE_DIR}/material/deliberate_words.txt)
set_tests_properties(MaterialSpelling PROPERTIES SKIP_RETURN_CODE 77)

# The converter as users run it: every built file out to UTF-8 and back, byte for byte.
add_test(NAME MaterialConverterCommand
         COMMAND ${CMAKE_COMMAND} -DTOOL=$<TARGET_FILE:tastopisarz-text> -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -DDATA_DIR=${CMAKE_SOURCE_DIR}/data -P ${CMAKE_CURRENT_SOURCE_DIR}/material/converter_round_trip.cmake)
