# The replay tool on a program folder: the stand-in lesson files of tests/data/program go
# into the replay folder at configure time (the build's own material files, once it makes
# them, are copied over them by the replay tests).
file(COPY ${CMAKE_CURRENT_SOURCE_DIR}/data/program/ DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/replay)

# The first run on a machine without a VGA: the recovery prompt writes a configuration with
# hardware letters and the monochrome colours.
set(FIRST_RUN_DIR ${CMAKE_CURRENT_BINARY_DIR}/replay-first-run)
add_test(NAME replay.first_run_on_hercules
  COMMAND sh -c "rm -rf '${FIRST_RUN_DIR}' && mkdir -p '${FIRST_RUN_DIR}' && \
cp '${CMAKE_CURRENT_SOURCE_DIR}'/data/program/TAST.L3? '${FIRST_RUN_DIR}'/ && \
printf 'press Del\\npress 1\\n' > '${FIRST_RUN_DIR}.script' && \
'$<TARGET_FILE:tastopisarz-replay>' --card hercules '${FIRST_RUN_DIR}' '${FIRST_RUN_DIR}.script' && \
grep -q '^PolskieLitery=2' '${FIRST_RUN_DIR}/TAST.CFG' && grep -q '^KolorMenu-tlo=7' '${FIRST_RUN_DIR}/TAST.CFG'")

# A program file with one byte changed (its last, which the loader never reads) refuses to run: exit code 1 and its one line.
add_test(NAME replay.altered_program_file_stops
  COMMAND sh -c "cp '$<TARGET_FILE:tastopisarz-replay>' '${CMAKE_CURRENT_BINARY_DIR}/altered-replay' && \
size=$(stat -c %s '${CMAKE_CURRENT_BINARY_DIR}/altered-replay') && \
last=$(tail -c 1 '${CMAKE_CURRENT_BINARY_DIR}/altered-replay' | od -An -tu1 | tr -d ' ') && \
if [ \"$last\" = 90 ]; then byte='\\133'; else byte='\\132'; fi && \
printf \"$byte\" | dd of='${CMAKE_CURRENT_BINARY_DIR}/altered-replay' bs=1 seek=$((size - 1)) conv=notrunc status=none && \
'${CMAKE_CURRENT_BINARY_DIR}/altered-replay' '${CMAKE_CURRENT_BINARY_DIR}/replay' '${CMAKE_CURRENT_SOURCE_DIR}/data/replay/koniec.script'")
set_tests_properties(replay.altered_program_file_stops PROPERTIES
  PASS_REGULAR_EXPRESSION "Blad w pliku altered-replay - plik programu zostal zmieniony lub uszkodzony\\.[^\n]*\n.*exit 1\n$")
# The program file the machine names as the program's own is checked only in the running
# program's folder: a file of that name beside the replay tool refuses the start, the same
# file in any other folder is not the program's and is not read.
add_test(NAME replay.own_program_file_checked_only_beside_the_running_program
  COMMAND sh -c "set -e; beside=$(mktemp -d); other=$(mktemp -d); trap 'rm -rf \"$beside\" \"$other\"' EXIT; \
for d in \"$beside\" \"$other\"; do cp '${CMAKE_CURRENT_SOURCE_DIR}'/data/program/* \"$d\"/; \
printf 'not the program' > \"$d/tastopisarz\"; done; \
cp '$<TARGET_FILE:tastopisarz-replay>' \"$beside\"/; \
printf 'press Esc\\npress Enter\\n' > \"$other/quit.script\"; \
code=0; \"$beside/tastopisarz-replay\" --no-intro \"$beside\" \"$other/quit.script\" > \"$other/beside.txt\" || code=$?; \
[ $code -eq 1 ]; grep -q 'Blad w pliku tastopisarz - plik programu zostal zmieniony' \"$other/beside.txt\"; \
'$<TARGET_FILE:tastopisarz-replay>' --no-intro \"$other\" \"$other/quit.script\" | tail -1 | grep -qx 'exit 0'")
