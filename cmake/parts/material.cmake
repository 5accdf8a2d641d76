# The converter between the lesson material files and UTF-8, built beside the programs, and
# the lesson material itself: data/TAST.L3x.txt (UTF-8, the form that is edited) turned into
# the Mazovia files TAST.L32 ... TAST.L35 beside the programs. A character the lessons cannot
# ask for, or a line too long, fails the build with the file, line and column.
add_executable(tastopisarz-text ${CMAKE_SOURCE_DIR}/src/app/text_main.cpp)
target_link_libraries(tastopisarz-text PRIVATE tasto_app)

set(TASTO_MATERIAL_FILES)
foreach(lesson 32 33 34 35)
  set(source ${CMAKE_SOURCE_DIR}/data/TAST.L${lesson}.txt)
  set(built ${CMAKE_BINARY_DIR}/TAST.L${lesson})
  add_custom_command(
    OUTPUT ${built}
    COMMAND tastopisarz-text --from-utf8 ${source} -o ${built}
    DEPENDS tastopisarz-text ${source}
    COMMENT "Converting data/TAST.L${lesson}.txt to TAST.L${lesson}"
    VERBATIM)
  list(APPEND TASTO_MATERIAL_FILES ${built})
endforeach()
add_custom_target(tasto_lesson_files ALL DEPENDS ${TASTO_MATERIAL_FILES})
