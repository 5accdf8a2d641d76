# Stamping: after linking, every program file that holds the start-up check's slot gets the
# checksum of its own file written into it (tools/stamp_program.cpp). All executables of
# the top folder and of tests/ are stamped at the end of their folder's configuration, so a
# new executable that runs the program is stamped without further notice; the tool leaves
# executables without the slot alone. An executable in another folder calls
# tasto_stamp(TARGET) itself.
add_executable(tasto-stamp ${CMAKE_SOURCE_DIR}/tools/stamp_program.cpp)
target_include_directories(tasto-stamp PRIVATE ${CMAKE_SOURCE_DIR}/src)
set_target_properties(tasto-stamp PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

function(tasto_stamp target)
  add_dependencies(${target} tasto-stamp)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND tasto-stamp $<TARGET_FILE:${target}>
    COMMENT "Stamping ${target}"
    VERBATIM)
endfunction()

# Stamps the executables defined in the current folder (called at the folder's end).
function(tasto_stamp_folder)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(type STREQUAL "EXECUTABLE" AND NOT imported AND NOT target MATCHES "^tasto-(stamp|romfont-gen)$")
      tasto_stamp(${target})
    endif()
  endforeach()
endfunction()

cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL tasto_stamp_folder)
