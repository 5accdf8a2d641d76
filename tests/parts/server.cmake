# The class server on loopback (a free port): its API, refusals, page files, and a kill -9 under
# load, by a Python client; the same again with the records in a PostgreSQL that the test
# starts itself (initdb and pg_ctl of Debian's postgresql), and its stop and start under load.
if(TARGET tastopisarz-serwer)
  find_program(TASTO_PYTHON3 python3)
  if(TASTO_PYTHON3)
    add_test(NAME server.api_and_refusals
      COMMAND ${TASTO_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/server/server_test.py $<TARGET_FILE:tastopisarz-serwer>)
    set_tests_properties(server.api_and_refusals PROPERTIES TIMEOUT 60)
    file(GLOB TASTO_INITDB /usr/lib/postgresql/*/bin/initdb)
    list(SORT TASTO_INITDB COMPARE NATURAL ORDER DESCENDING)
    if(TASTO_PQXX_FOUND AND TASTO_INITDB)
      list(GET TASTO_INITDB 0 TASTO_INITDB)
      get_filename_component(TASTO_PG_BIN ${TASTO_INITDB} DIRECTORY)
      add_test(NAME server.postgresql
        COMMAND ${TASTO_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/server/server_test.py
                $<TARGET_FILE:tastopisarz-serwer> --postgresql)
      set_tests_properties(server.postgresql PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77
                           ENVIRONMENT TASTO_PG_BIN=${TASTO_PG_BIN})
    elseif(TASTO_PQXX_FOUND)
      message(STATUS "server.postgresql left out: no initdb in /usr/lib/postgresql/*/bin (Debian's postgresql)")
    endif()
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
