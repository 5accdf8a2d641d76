# The converter between the lesson material files and UTF-8, built beside the programs.
add_executable(tastopisarz-text ${CMAKE_SOURCE_DIR}/src/app/text_main.cpp)
target_link_libraries(tastopisarz-text PRIVATE tastocore)
