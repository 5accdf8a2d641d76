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
# The compiled catalogue's reader reads the build's own catalogue.
add_dependencies(tasto_tests tasto_catalogues)
set(TASTO_SPEAKING ${TASTO_COMMANDS})
foreach(program tastopisarz-postepy tastopisarz-serwer)
  if(TARGET ${program})
    list(APPEND TASTO_SPEAKING ${program})
  endif()
endforeach()
add_test(NAME messages.polish_under_a_polish_locale
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/app/messages_test.sh ${CMAKE_BINARY_DIR} ${TASTO_SPEAKING})
set_tests_properties(messages.polish_under_a_polish_locale PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
