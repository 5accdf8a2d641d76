# Installing (cmake --install, GNUInstallDirs) and the Debian package (cpack -G DEB):
#   bin/                       tastopisarz, tastopisarz-text, tastopisarz-replay, tastopisarz-postepy,
#                              tastopisarz-serwer (the class server; its unit in lib/systemd/system/,
#                              not enabled)
#   share/tastopisarz/         the lesson files, copied into each user's folder at the first start
#   share/applications/        tastopisarz.desktop (the menu entry, with a start without the
#                              introduction)
#   share/icons/hicolor/       the icon, drawn at build time by tools/make_icons.cpp
#   share/metainfo/            the AppStream description
#   share/man/man1, man6/      the manual pages (pl/man1/, pl/man6/: the same in Polish)
#   share/locale/pl/           the Polish messages of the programs (cmake/parts/messages.cmake)
#   share/doc/tastopisarz/     the licence, the README, the changelog
# The programs are copied as they are: the build stamps a checksum into each, and the
# start-up check refuses a changed file, so no install step may strip or edit them (they are
# stripped at link time, before the stamp).
if(EMSCRIPTEN)
  return()  # the browser edition is a page (scripts/web.sh), not a package
endif()
include(GNUInstallDirs)

set(TASTO_APPSTREAM_ID "invalid.tastopisarz.tastopisarz" CACHE STRING
    "The AppStream component id (reverse DNS of the home page; set it with TASTO_HOMEPAGE)")
set(TASTO_HOMEPAGE "https://tastopisarz.invalid/" CACHE STRING "The project's home page (metainfo, package)")
set(TASTO_SCREENSHOT_URL "${TASTO_HOMEPAGE}window.png" CACHE STRING
    "Where the metainfo's screenshot (docs/window.png) is published")
set(TASTO_RELEASE_DATE "2026-12-24")
set(TASTO_MAINTAINER "Tastopisarz <dev@tastopisarz.invalid>" CACHE STRING "The package's maintainer")
set(TASTO_FULL_DATADIR ${CMAKE_INSTALL_FULL_DATADIR})
set(TASTO_DIST ${CMAKE_SOURCE_DIR}/dist)
set(TASTO_DIST_BUILD ${CMAKE_BINARY_DIR}/dist)

# The icon, from the program's own font and renderer.
add_executable(tasto-make-icons ${CMAKE_SOURCE_DIR}/tools/make_icons.cpp)
target_link_libraries(tasto-make-icons PRIVATE tastocore)
set_target_properties(tasto-make-icons PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)
set(TASTO_ICON_SIZES 16 24 32 48 64 128 256)
set(TASTO_ICONS ${TASTO_DIST_BUILD}/icons/scalable/apps/tastopisarz.svg)
foreach(size IN LISTS TASTO_ICON_SIZES)
  list(APPEND TASTO_ICONS ${TASTO_DIST_BUILD}/icons/${size}x${size}/apps/tastopisarz.png)
endforeach()
add_custom_command(OUTPUT ${TASTO_ICONS}
  COMMAND tasto-make-icons ${TASTO_DIST_BUILD}/icons
  DEPENDS tasto-make-icons
  COMMENT "Drawing the icon"
  VERBATIM)

# The texts with the version and the folders filled in; the manual pages and the changelog
# compressed as Debian keeps them (gzip -n: the same bytes at every build).
configure_file(${TASTO_DIST}/tastopisarz.metainfo.xml.in ${TASTO_DIST_BUILD}/${TASTO_APPSTREAM_ID}.metainfo.xml @ONLY)
set(TASTO_MAN_PAGES tastopisarz.6 tastopisarz-text.1 tastopisarz-replay.1 tastopisarz-postepy.1 pl/tastopisarz.6
                    pl/tastopisarz-text.1 pl/tastopisarz-replay.1 pl/tastopisarz-postepy.1)
if(TARGET tastopisarz-serwer)
  list(APPEND TASTO_MAN_PAGES tastopisarz-serwer.1 pl/tastopisarz-serwer.1)
endif()
set(TASTO_COMPRESSED)
foreach(page IN LISTS TASTO_MAN_PAGES)
  configure_file(${TASTO_DIST}/man/${page} ${TASTO_DIST_BUILD}/man/${page} @ONLY)
endforeach()
configure_file(${TASTO_DIST}/changelog.in ${TASTO_DIST_BUILD}/changelog @ONLY)
foreach(file IN ITEMS ${TASTO_MAN_PAGES} changelog)
  if(file STREQUAL "changelog")
    set(source ${TASTO_DIST_BUILD}/changelog)
  else()
    set(source ${TASTO_DIST_BUILD}/man/${file})
  endif()
  add_custom_command(OUTPUT ${source}.gz
    COMMAND gzip -9 -n -c ${source} > ${source}.gz
    DEPENDS ${source}
    VERBATIM)
  list(APPEND TASTO_COMPRESSED ${source}.gz)
endforeach()
add_custom_target(tasto_dist ALL DEPENDS ${TASTO_ICONS} ${TASTO_COMPRESSED})

# The installed programs leave their debugging information in PROGRAM.debug beside them at
# link time (gdb finds it through the program's debug link), before they are stamped: they
# ship stripped, and the stamp covers the file as shipped.
find_program(TASTO_OBJCOPY NAMES objcopy ${CMAKE_OBJCOPY} REQUIRED)
set(TASTO_INSTALLED_PROGRAMS)
foreach(program IN ITEMS tastopisarz tastopisarz-text tastopisarz-replay tastopisarz-postepy tastopisarz-serwer)
  if(TARGET ${program})
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND ${TASTO_OBJCOPY} --only-keep-debug $<TARGET_FILE:${program}> $<TARGET_FILE:${program}>.debug
      COMMAND ${TASTO_OBJCOPY} --strip-debug --strip-unneeded --remove-section=.comment --remove-section=.note
              --add-gnu-debuglink=$<TARGET_FILE:${program}>.debug $<TARGET_FILE:${program}>
      COMMENT "Moving the debugging information of ${program} into ${program}.debug"
      VERBATIM)
    list(APPEND TASTO_INSTALLED_PROGRAMS $<TARGET_FILE:${program}>)
  endif()
endforeach()
install(PROGRAMS ${TASTO_INSTALLED_PROGRAMS} DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TASTO_MATERIAL_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/tastopisarz)
install(FILES ${TASTO_DIST}/tastopisarz.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${TASTO_DIST_BUILD}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${TASTO_DIST_BUILD}/${TASTO_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# The program's pages (English, and Polish in pl/) name the data folder of the install they
# are part of, which only the install knows (cpack installs into /usr, cmake --install
# wherever --prefix says): they are filled in and compressed then.
foreach(page IN ITEMS tastopisarz.6 pl/tastopisarz.6)
  get_filename_component(page_dir "${page}" DIRECTORY)
  if(page_dir)
    set(page_dir "${page_dir}/")
  endif()
  file(READ ${TASTO_DIST}/man/${page} TASTO_MAN_SOURCE)
  string(REPLACE "@TASTO_FULL_DATADIR@" "<TASTO_INSTALL_DATADIR>" TASTO_MAN_SOURCE "${TASTO_MAN_SOURCE}")
  string(CONFIGURE "${TASTO_MAN_SOURCE}" TASTO_MAN_SOURCE @ONLY)
  file(WRITE ${TASTO_DIST_BUILD}/man/install/${page}.in "${TASTO_MAN_SOURCE}")
  install(CODE "
    if(IS_ABSOLUTE \"${CMAKE_INSTALL_DATADIR}\")
      set(TASTO_INSTALL_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
    else()
      set(TASTO_INSTALL_DATADIR \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
    endif()
    file(READ \"${TASTO_DIST_BUILD}/man/install/${page}.in\" page)
    string(REPLACE \"<TASTO_INSTALL_DATADIR>\" \"\${TASTO_INSTALL_DATADIR}\" page \"\${page}\")
    file(WRITE \"${TASTO_DIST_BUILD}/man/install/${page}\" \"\${page}\")
    execute_process(COMMAND gzip -9 -n -c \"${TASTO_DIST_BUILD}/man/install/${page}\"
                    OUTPUT_FILE \"${TASTO_DIST_BUILD}/man/install/${page}.gz\" RESULT_VARIABLE gzip_result)
    if(NOT gzip_result EQUAL 0)
      message(FATAL_ERROR \"gzip of the manual page failed\")
    endif()
    file(INSTALL \"${TASTO_DIST_BUILD}/man/install/${page}.gz\"
         DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_MANDIR}/${page_dir}man6\"
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  ")
endforeach()
install(FILES ${TASTO_DIST_BUILD}/man/tastopisarz-text.1.gz ${TASTO_DIST_BUILD}/man/tastopisarz-replay.1.gz
              ${TASTO_DIST_BUILD}/man/tastopisarz-postepy.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# The class server: its page and the systemd unit, which the package does not enable.
if(TARGET tastopisarz-serwer)
  install(FILES ${TASTO_DIST_BUILD}/man/tastopisarz-serwer.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${TASTO_DIST_BUILD}/man/pl/tastopisarz-serwer.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/pl/man1)
  install(FILES ${TASTO_DIST}/tastopisarz-serwer.service DESTINATION lib/systemd/system)
  # The page it serves by default (share/tastopisarz/strona/): the files of a web build
  # (scripts/web.sh --build-only) that the page's service worker lists, with the service
  # worker itself, each with the gzip copy the web build makes beside it, which the server
  # sends as it is. Without a web build the install goes on without the page and says so;
  # the package refuses to be made without it (cmake/PackageHasPage.cmake).
  set(TASTO_WEB_BUILD ${CMAKE_SOURCE_DIR}/build-web CACHE PATH
      "The web build whose page the class server's install and package carry")
  install(CODE "set(TASTO_WEB_BUILD \"${TASTO_WEB_BUILD}\")
                set(TASTO_PAGE_DATADIR \"${CMAKE_INSTALL_DATADIR}\")")
  install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/InstallPage.cmake)
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/PackageHasPage.cmake)
endif()
install(FILES ${TASTO_DIST_BUILD}/man/pl/tastopisarz-text.1.gz ${TASTO_DIST_BUILD}/man/pl/tastopisarz-replay.1.gz
              ${TASTO_DIST_BUILD}/man/pl/tastopisarz-postepy.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/pl/man1)
install(FILES ${TASTO_DIST}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${TASTO_DIST_BUILD}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The Debian package: cpack -G DEB in the build folder gives tastopisarz_VERSION_ARCH.deb,
# its dependencies worked out by dpkg-shlibdeps from the programs' libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tastopisarz)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${TASTO_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "touch-typing tutor with Polish texts")
set(CPACK_PACKAGE_DESCRIPTION "A touch-typing course in 35 lessons and three levels, in a window that
behaves like an 80 x 25 VGA text screen. A drawing of the keyboard lights
the key to press; every key press is judged by the physical key and by
which Shift and Alt, left or right, is held. Each exercise ends with the
speed, the precision and a grade on the Polish school scale.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${TASTO_HOMEPAGE}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded with dlopen (the window's SDL when the first window is made, the speaker's sound
# library at the first tone), so not among the libraries dpkg-shlibdeps sees.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0, libasound2")
# The class server keeps its records in a PostgreSQL database when given --database.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS postgresql)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES OFF)
set(CPACK_SOURCE_GENERATOR "")
include(CPack)
