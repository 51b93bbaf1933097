# Installing Seekstrip as a desktop program, and packaging it for Debian.
include(GNUInstallDirs)

set(SEEKSTRIP_APP_ID org.seekstrip.Seekstrip)

install(TARGETS seekstrip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The program looks for its help page in ../share/seekstrip/ next to its bin/ folder.
install(FILES ${PROJECT_SOURCE_DIR}/assets/help/help.html
        DESTINATION ${CMAKE_INSTALL_DATADIR}/seekstrip)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${SEEKSTRIP_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${SEEKSTRIP_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48)
  install(FILES ${PROJECT_SOURCE_DIR}/assets/seekstrip-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${SEEKSTRIP_APP_ID}.png)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/seekstrip-icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${SEEKSTRIP_APP_ID}.svg)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME seekstrip)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Seekstrip developers <dev@seekstrip.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Search the web from a thin strip above your windows")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# dpkg-shlibdeps finds the libraries the binary links (Qt 6, GLib, xcb) and names their
# packages; the plugins Qt loads at run time are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6")
include(CPack)
