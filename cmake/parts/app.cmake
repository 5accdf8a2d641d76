# The hosts' own code in src/app/ beside the main()s (the command lines, read with CLI11),
# shared by the programs and the tests.
find_package(CLI11 REQUIRED)
file(GLOB TASTO_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/*.cpp)
list(FILTER TASTO_APP_SOURCES EXCLUDE REGEX "_main\\.cpp$")
add_library(tasto_app STATIC ${TASTO_APP_SOURCES})
target_link_libraries(tasto_app PUBLIC tastocore CLI11::CLI11)
target_compile_definitions(tasto_app PRIVATE TASTO_VERSION="${PROJECT_VERSION}")
foreach(program tastopisarz tastopisarz-replay)
  if(TARGET ${program})
    target_link_libraries(${program} PRIVATE tasto_app)
  endif()
endforeach()
