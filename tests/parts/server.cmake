# The class server on loopback (a free port): its API, refusals, page files, and a kill -9 under
# load, by a Python client.
if(TARGET tastopisarz-serwer)
  find_program(TASTO_PYTHON3 python3)
  if(TASTO_PYTHON3)
    add_test(NAME server.api_and_refusals
      COMMAND ${TASTO_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/server/server_test.py $<TARGET_FILE:tastopisarz-serwer>)
    set_tests_properties(server.api_and_refusals PROPERTIES TIMEOUT 60)
  endif()
endif()
# The server's own parts in the unit tests (tests/server/*_test.cpp), or left out of them
# in a build without the server.
if(TARGET tasto_server)
  target_link_libraries(tasto_tests PRIVATE tasto_server)
else()
  get_target_property(sources tasto_test_objects SOURCES)
  list(FILTER sources EXCLUDE REGEX "(^|/)server/")
  set_property(TARGET tasto_test_objects PROPERTY SOURCES ${sources})
endif()
