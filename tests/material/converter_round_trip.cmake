# Runs the built tastopisarz-text over every built lesson file: out to UTF-8 it must give the
# source in data/, and back it must give the built file byte for byte. A file with a bad
# character must fail with exit code 1 and leave the output file alone.
set(work ${BUILD_DIR}/material-round-trip)
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${work})

foreach(lesson 32 33 34 35)
  set(built ${BUILD_DIR}/TAST.L${lesson})
  execute_process(COMMAND ${TOOL} --to-utf8 ${built} -o ${work}/L${lesson}.txt RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "--to-utf8 ${built} exited with ${code}")
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${work}/L${lesson}.txt ${DATA_DIR}/TAST.L${lesson}.txt
                  RESULT_VARIABLE differ)
  if(differ)
    message(FATAL_ERROR "TAST.L${lesson} in UTF-8 differs from data/TAST.L${lesson}.txt")
  endif()
  execute_process(COMMAND ${TOOL} --from-utf8 ${work}/L${lesson}.txt OUTPUT_FILE ${work}/TAST.L${lesson}
                  RESULT_VARIABLE code)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${work}/TAST.L${lesson} ${built} RESULT_VARIABLE differ)
  if(NOT code EQUAL 0 OR differ)
    message(FATAL_ERROR "TAST.L${lesson} does not come back from UTF-8 unchanged (exit ${code})")
  endif()
endforeach()

file(WRITE ${work}/bad.txt "dobry wiersz\nzły wiersz z ~\n")
file(WRITE ${work}/kept "old")
execute_process(COMMAND ${TOOL} --from-utf8 ${work}/bad.txt -o ${work}/kept RESULT_VARIABLE code
                ERROR_VARIABLE message)
file(READ ${work}/kept kept)
if(NOT code EQUAL 1 OR NOT message MATCHES ":2:14: " OR NOT kept STREQUAL "old")
  message(FATAL_ERROR "a bad character gave exit ${code}, message '${message}', output '${kept}'")
endif()
file(REMOVE_RECURSE ${work})
