# The command lines and the program's folder of the hosts in src/app/.
target_link_libraries(tasto_tests PRIVATE tasto_app)

set(TASTO_COMMANDS tastopisarz-replay tastopisarz-text)
if(TARGET tastopisarz)
  list(APPEND TASTO_COMMANDS tastopisarz)
endif()
add_test(NAME commands.help_version_and_usage_errors
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/commands_test.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION} ${TASTO_COMMANDS})
add_test(NAME commands.standard_output_and_hostile_scripts
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/streams_test.sh $<TARGET_FILE:tastopisarz-text>
          $<TARGET_FILE:tastopisarz-replay> ${CMAKE_BINARY_DIR}/TAST.L34)
set_tests_properties(commands.standard_output_and_hostile_scripts PROPERTIES TIMEOUT 60)
find_program(TASTO_XGETTEXT xgettext)
if(TASTO_XGETTEXT)
  add_test(NAME messages.catalogue_covers_the_sources COMMAND ${CMAKE_SOURCE_DIR}/po/catalogue.sh check)
endif()
