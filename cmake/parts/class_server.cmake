# tastopisarz-serwer (src/app/server/, src/app/server_main.cpp): a school's own server for the
# page and the learners' history, with Debian's cpp-httplib, nlohmann-json and libsodium. Left
# out of a build without them (or of the page's build).
if(EMSCRIPTEN OR NOT TARGET tasto_history)
  return()
endif()
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(TASTO_HTTPLIB IMPORTED_TARGET cpp-httplib)
  pkg_check_modules(TASTO_SODIUM IMPORTED_TARGET libsodium)
endif()
find_package(nlohmann_json 3 QUIET)
if(NOT TASTO_HTTPLIB_FOUND OR NOT TASTO_SODIUM_FOUND OR NOT nlohmann_json_FOUND)
  message(STATUS "tastopisarz-serwer left out: it needs libcpp-httplib-dev, nlohmann-json3-dev and libsodium-dev")
  return()
endif()
file(GLOB TASTO_SERVER_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/server/*.cpp)
add_library(tasto_server STATIC ${TASTO_SERVER_SOURCES})
target_link_libraries(tasto_server PUBLIC tasto_app PkgConfig::TASTO_HTTPLIB PkgConfig::TASTO_SODIUM
                                          nlohmann_json::nlohmann_json SQLite::SQLite3)
# PostgreSQL (--database postgresql://...) when libpqxx is found; SQLite alone without it.
if(PKG_CONFIG_FOUND)
  pkg_check_modules(TASTO_PQXX IMPORTED_TARGET libpqxx)
endif()
if(TASTO_PQXX_FOUND)
  file(GLOB TASTO_SERVER_POSTGRES_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/app/server/postgres/*.cpp)
  target_sources(tasto_server PRIVATE ${TASTO_SERVER_POSTGRES_SOURCES})
  target_link_libraries(tasto_server PUBLIC PkgConfig::TASTO_PQXX)
  target_compile_definitions(tasto_server PRIVATE TASTO_POSTGRES=1)
else()
  message(STATUS "tastopisarz-serwer without PostgreSQL: it needs libpqxx-dev")
endif()
add_executable(tastopisarz-serwer ${CMAKE_SOURCE_DIR}/src/app/server_main.cpp)
target_link_libraries(tastopisarz-serwer PRIVATE tasto_server)
# The page it serves by default is the installed one, found relative to the program's own
# folder (bin/../share/tastopisarz/strona) as the lesson files are, so that the package's
# /usr, a staged install and another prefix all find their own.
include(GNUInstallDirs)
file(RELATIVE_PATH TASTO_PAGE_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DATADIR}/tastopisarz/strona)
target_compile_definitions(tastopisarz-serwer PRIVATE TASTO_PAGE_FROM_BIN="${TASTO_PAGE_FROM_BIN}")
