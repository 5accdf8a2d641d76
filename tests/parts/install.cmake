# The installed tree (cmake --install into a staging prefix) run by an unprivileged user
# with a fresh HOME in the real window under Xvfb.
if(TARGET tastopisarz AND TARGET tasto_sdl)
  add_test(NAME install.staged_tree_as_a_new_user
    COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/install/installed_test.sh staged ${CMAKE_BINARY_DIR})
  set_tests_properties(install.staged_tree_as_a_new_user PROPERTIES LABELS window SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
