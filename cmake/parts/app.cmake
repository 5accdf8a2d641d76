# The hosts' own code in src/app/ beside the main()s (the command lines, read with CLI11;
# the program's folder), shared by the programs and the tests.
find_package(CLI11 REQUIRED)
file(GLOB TASTO_APP_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/*.cpp)
list(FILTER TASTO_APP_SOURCES EXCLUDE REGEX "_main\\.cpp$")
add_library(tasto_app STATIC ${TASTO_APP_SOURCES})
target_link_libraries(tasto_app PUBLIC tastocore CLI11::CLI11)
# An installed program finds the installed lesson files relative to its own folder
# (bin/../share/tastopisarz), so that a staged or relocated install works as well.
include(GNUInstallDirs)
file(RELATIVE_PATH TASTO_DATA_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/tastopisarz)
# The message catalogues likewise (bin/../share/locale); a build folder's programs find the
# build's own in locale/ beside them (cmake/parts/messages.cmake).
file(RELATIVE_PATH TASTO_LOCALE_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LOCALEDIR})
target_compile_definitions(tasto_app PRIVATE TASTO_VERSION="${PROJECT_VERSION}"
                                             TASTO_DATA_FROM_BIN="${TASTO_DATA_FROM_BIN}"
                                             TASTO_LOCALE_FROM_BIN="${TASTO_LOCALE_FROM_BIN}")
foreach(program tastopisarz tastopisarz-replay)
  if(TARGET ${program})
    target_link_libraries(${program} PRIVATE tasto_app)
  endif()
endforeach()
