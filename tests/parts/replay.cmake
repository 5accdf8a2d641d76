# The replay tool as a command: a script that ends the program, and a bad script.
set(REPLAY_DIR ${CMAKE_CURRENT_BINARY_DIR}/replay)
file(MAKE_DIRECTORY ${REPLAY_DIR})
add_test(NAME replay.koniec_exits_zero
  COMMAND sh -c "cp -f '${CMAKE_BINARY_DIR}'/TAST.L3? '${REPLAY_DIR}'/ 2>/dev/null; \
'$<TARGET_FILE:tastopisarz-replay>' '${REPLAY_DIR}' '${CMAKE_CURRENT_SOURCE_DIR}/data/replay/koniec.script'")
set_tests_properties(replay.koniec_exits_zero PROPERTIES PASS_REGULAR_EXPRESSION "\nexit 0\n$")
add_test(NAME replay.bad_line_is_reported
  COMMAND sh -c "out=$('$<TARGET_FILE:tastopisarz-replay>' '${REPLAY_DIR}' \
'${CMAKE_CURRENT_SOURCE_DIR}/data/replay/bad.script' 2>&1); code=$?; echo \"$out\"; \
[ $code -eq 2 ] && echo \"$out\" | grep -q 'bad.script:3: unknown key'")
# Without the introduction the first keys go to the main menu: Esc, Enter is "Koniec".
add_test(NAME replay.no_intro_starts_at_the_menu
  COMMAND sh -c "printf 'press Esc\\npress Enter\\n' > '${REPLAY_DIR}-no-intro.script' && \
'$<TARGET_FILE:tastopisarz-replay>' --no-intro '${REPLAY_DIR}' '${REPLAY_DIR}-no-intro.script'")
set_tests_properties(replay.no_intro_starts_at_the_menu PROPERTIES PASS_REGULAR_EXPRESSION "\nexit 0\n$")
# The three runs above share one program folder (its TAST.CFG, its history store): never at once.
set_tests_properties(replay.koniec_exits_zero replay.bad_line_is_reported
  replay.no_intro_starts_at_the_menu PROPERTIES RESOURCE_LOCK tasto_replay_folder)
# Whole runs whose printed output must stay byte for byte the same (a change that alters what
# a run shows rewrites NAME.expected, read by eye). Each starts in an empty folder but for the
# lesson files, with the seed fixed.
file(GLOB TASTO_REPLAY_EXPECTED CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/data/replay/*.expected)
foreach(expected IN LISTS TASTO_REPLAY_EXPECTED)
  get_filename_component(name ${expected} NAME_WE)
  add_test(NAME replay.same_output_${name}
    COMMAND sh -c "dir=$(mktemp -d) && cp '${CMAKE_BINARY_DIR}'/TAST.L3? \"$dir\"/ && \
'$<TARGET_FILE:tastopisarz-replay>' --seed 7 \"$dir\" '${CMAKE_CURRENT_SOURCE_DIR}/data/replay/${name}.script' \
> \"$dir/out.txt\"; cmp -s \"$dir/out.txt\" '${expected}'; same=$?; \
[ $same -eq 0 ] || diff \"$dir/out.txt\" '${expected}' | head -40; rm -rf \"$dir\"; exit $same")
endforeach()
# DIR/tastopisarz.ini: intro = never goes to the menu at once, a broken line is named with its
# number and the run goes on, a key of a later version is no problem; --intro overrides the
# file.
add_test(NAME replay.preferences_file_under_the_command_line
  COMMAND sh -c "dir=$(mktemp -d) && cp '${CMAKE_BINARY_DIR}'/TAST.L3? \"$dir\"/ && \
printf 'intro = never\\nbroken line\\nlater_key = 1\\n' > \"$dir/tastopisarz.ini\" && \
printf 'press Del Enter\\nwait 500\\nscreen\\n' > \"$dir/s.script\" && \
out=$('$<TARGET_FILE:tastopisarz-replay>' \"$dir\" \"$dir/s.script\" 2>&1) && \
again=$('$<TARGET_FILE:tastopisarz-replay>' --intro \"$dir\" \"$dir/s.script\" 2>&1); \
rm -rf \"$dir\"; echo \"$out\"; \
echo \"$out\" | grep -q 'tastopisarz.ini:2: not a line of the form key = value; the line is ignored' && \
[ $(echo \"$out\" | grep -c 'tastopisarz.ini:') -eq 1 ] && echo \"$out\" | grep -q 'Poziom III' && \
! echo \"$again\" | grep -q 'Poziom III'")
