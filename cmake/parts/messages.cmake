# The host's messages in Polish: po/pl.po compiled with Debian's gettext tools (msgfmt) into
# locale/pl/LC_MESSAGES/tastopisarz.mo in the build folder, where the build's programs look
# first, and installed into share/locale/ (src/app/messages.cpp finds either).
find_program(TASTO_MSGFMT msgfmt)
if(NOT TASTO_MSGFMT)
  message(FATAL_ERROR "msgfmt was not found: install gettext (scripts/deps.sh does)")
endif()
if(EMSCRIPTEN)
  # The page speaks Polish on its own and its tools need no catalogue; only its history module
  # words messages of the lower layers (the store's notes, the file layer's reasons), and it
  # has no gettext: the Polish of those messages is compiled into it.
  if(TARGET tastopisarz-historia)
    find_program(TASTO_MSGGREP msggrep REQUIRED)
    set(page_po ${CMAKE_BINARY_DIR}/locale/page-pl.po)
    set(page_cpp ${CMAKE_BINARY_DIR}/locale/page_catalogue.cpp)
    add_custom_command(OUTPUT ${page_cpp}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale
      COMMAND ${TASTO_MSGGREP} --location=src/history/* --location=src/files/* -o ${page_po}
              ${CMAKE_SOURCE_DIR}/po/pl.po
      COMMAND ${TASTO_MSGFMT} --check -o ${page_po}.mo ${page_po}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${page_po}.mo -DOUTPUT=${page_cpp} -DNAME=kPageCatalogue
              -P ${CMAKE_SOURCE_DIR}/cmake/embed_catalogue.cmake
      DEPENDS ${CMAKE_SOURCE_DIR}/po/pl.po ${CMAKE_SOURCE_DIR}/cmake/embed_catalogue.cmake
      COMMENT "Compiling the Polish messages of the page's history module"
      VERBATIM)
    target_sources(tastopisarz-historia PRIVATE ${page_cpp})
  endif()
  return()
endif()
include(GNUInstallDirs)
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
