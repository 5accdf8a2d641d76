# A save onto a full disk, as root on a tiny tmpfs of its own (skipped elsewhere).
add_test(NAME files.full_disk_keeps_the_old_file
  COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/files/full_disk_test.sh $<TARGET_FILE:tastopisarz-text>)
set_tests_properties(files.full_disk_keeps_the_old_file PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
