# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once the files are in place and before the package is
# made: a package with the class server carries the page the server serves by default.
file(GLOB_RECURSE TASTO_PACKAGED_PAGE "${CPACK_TEMPORARY_DIRECTORY}/*/share/tastopisarz/strona/index.html")
if(NOT TASTO_PACKAGED_PAGE)
  message(FATAL_ERROR "The package would lack the class server's page (share/tastopisarz/strona/, "
                      "the default --page of tastopisarz-serwer): build the page first with "
                      "scripts/web.sh --build-only (into build-web/), or configure this build with "
                      "-DTASTO_WEB_BUILD=DIR naming a web build.")
endif()
