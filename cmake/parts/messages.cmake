# The host's messages in Polish: po/pl.po compiled with Debian's gettext tools (msgfmt) into
# locale/pl/LC_MESSAGES/tastopisarz.mo in the build folder, where the build's programs look
# first, and installed into share/locale/ (src/app/messages.cpp finds either).
if(EMSCRIPTEN)
  return()  # the page speaks Polish on its own; its tools need no catalogue
endif()
include(GNUInstallDirs)
find_program(TASTO_MSGFMT msgfmt)
if(NOT TASTO_MSGFMT)
  message(FATAL_ERROR "msgfmt was not found: install gettext (scripts/deps.sh does)")
endif()
set(TASTO_CATALOGUES)
foreach(language pl)
  set(catalogue ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES/tastopisarz.mo)
  add_custom_command(OUTPUT ${catalogue}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale/${language}/LC_MESSAGES
    COMMAND ${TASTO_MSGFMT} --check-header --check-domain -o ${catalogue} ${CMAKE_SOURCE_DIR}/po/${language}.po
    DEPENDS ${CMAKE_SOURCE_DIR}/po/${language}.po
    COMMENT "Compiling the ${language} message catalogue"
    VERBATIM)
  list(APPEND TASTO_CATALOGUES ${catalogue})
  install(FILES ${catalogue} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/${language}/LC_MESSAGES)
endforeach()
add_custom_target(tasto_catalogues ALL DEPENDS ${TASTO_CATALOGUES})
