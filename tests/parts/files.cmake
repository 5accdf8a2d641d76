# A save onto a full disk, as root on a tiny tmpfs of its own (skipped elsewhere).
add_test(NAME files.full_disk_keeps_the_old_file
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/files/full_disk_test.sh $<TARGET_FILE:tastopisarz-text>)
set_tests_properties(files.full_disk_keeps_the_old_file PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
# A fault (EIO, SIGKILL) at every system call on TAST.CFG and TAST.BAK of a save in place and
# of the recovery, through strace (skipped where it cannot trace).
find_program(TASTO_PYTHON3 python3)
find_program(TASTO_STRACE strace)
if(TASTO_PYTHON3 AND TASTO_STRACE)
  add_test(NAME files.a_fault_at_every_call_leaves_the_settings_whole
    COMMAND ${TASTO_PYTHON3} ${CMAKE_CURRENT_SOURCE_DIR}/files/fault_injection_test.py
            $<TARGET_FILE:tastopisarz-replay> ${CMAKE_BINARY_DIR})
  set_tests_properties(files.a_fault_at_every_call_leaves_the_settings_whole PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)
endif()
# Links and folders of a second user, with two throw-away users (root only, skipped otherwise).
add_test(NAME files.links_and_folders_of_another_user
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/files/two_users_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(files.links_and_folders_of_another_user PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
