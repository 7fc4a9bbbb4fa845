# Installing DOVEV like other desktop programs, and its Debian package. The folders are
# those of cmake/installdirs.cmake, and:
#   bin/                dovev and dovev-cli (links), dovev-desktop (the desktop launcher)
#   share/applications, share/metainfo, share/icons/hicolor, share/man/man1
set(DOVEV_APP_ID org.dovev.dovev)
set(DOVEV_DESKTOP_DIR ${PROJECT_SOURCE_DIR}/resources/desktop)

set(DOVEV_PROGRAMS dovev-cli)
foreach(program dovev klv)
  if(TARGET ${program})
    list(APPEND DOVEV_PROGRAMS ${program})
  endif()
endforeach()
install(TARGETS ${DOVEV_PROGRAMS} RUNTIME DESTINATION ${DOVEV_PROGRAM_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/_default.ds DESTINATION ${DOVEV_PROGRAM_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/resources/lang/${DOVEV_LANG}/KLV.LNG
        DESTINATION ${DOVEV_PROGRAM_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/lang/ DESTINATION ${DOVEV_SHARE_DIR}/lang)
foreach(edition catalogue catalogue-en)
  if(IS_DIRECTORY ${PROJECT_SOURCE_DIR}/resources/${edition})
    install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/${edition}/
            DESTINATION ${DOVEV_SHARE_DIR}/${edition})
  endif()
endforeach()
# The user guide, with the pictures and pages it links to; the About window names it.
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${DOVEV_DOC_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${DOVEV_DOC_DIR}/docs)

# The programs by their names on the path; the programs themselves stay together, since each
# looks for its companions beside itself.
foreach(program dovev dovev-cli)
  install(CODE "
    set(link \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${program}\")
    file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(CREATE_LINK ../${DOVEV_PROGRAM_DIR}/${program} \"\${link}\" SYMBOLIC)")
endforeach()
install(PROGRAMS ${DOVEV_DESKTOP_DIR}/dovev-desktop DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${DOVEV_DESKTOP_DIR}/${DOVEV_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${DOVEV_DESKTOP_DIR}/${DOVEV_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${DOVEV_DESKTOP_DIR}/${DOVEV_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
if(TARGET dovev_icon_pngs)
  foreach(size ${DOVEV_ICON_SIZES})
    install(FILES ${DOVEV_ICON_DIR}/${size}/${DOVEV_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
  endforeach()
endif()
if(TARGET dovev_manpage)
  install(FILES ${DOVEV_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_PACKAGE_NAME dovev)
set(CPACK_PACKAGE_VENDOR "The DOVEV developers")
set(CPACK_PACKAGE_CONTACT "The DOVEV developers <dovev@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Catalogue of dynamical systems with a solver and plotter")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The shared libraries the programs link decide the package's dependencies; links are opened
# with the desktop's handler.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "xdg-utils")
# The widget library's own texts (file choosers, the calendar) in Russian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
include(CPack)
