# Installing Seekstrip as a desktop program, and packaging it for Debian.
include(GNUInstallDirs)

# SEEKSTRIP_APP_ID, set in the top-level CMakeLists.txt, names the desktop entry, the icons
# and the metadata.
# Not CMAKE_INSTALL_DOCDIR: that follows the project name's capital letter, and Debian
# looks for a package's documents under the package name.
set(SEEKSTRIP_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/seekstrip)

install(TARGETS seekstrip RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The network module, loaded by the program on its first request (src/platform/WebAccess.h).
install(TARGETS seekstrip_network LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/seekstrip)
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
# The licence under its usual name, and once more as "copyright", the one name a Debian
# package must carry its licence under.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${SEEKSTRIP_DOC_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${SEEKSTRIP_DOC_DIR}
        RENAME copyright)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME seekstrip)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Seekstrip developers")
# The project has no mail address or web site of its own yet, so the package names none
# rather than one that would reach a stranger.
set(CPACK_PACKAGE_CONTACT "The Seekstrip developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Search the web from a thin strip above your windows")
# CPack puts the summary above this as the description's first line.
set(CPACK_PACKAGE_DESCRIPTION
    "Seekstrip shows one thin strip without a title bar above the other windows.
Type your words, pick a search engine and press Enter: the engine's results
open in the default web browser, or in a browser program you picked. The
strip hides to the notification area and keeps its settings, engine list
and search history in three small text files.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A RelWithDebInfo build carries its debugging data; the package ships the program only.
set(CPACK_STRIP_FILES ON)
# dpkg-shlibdeps reads the libraries the binary links (Qt 6 Core, Gui and Widgets, GLib,
# xcb) and names their packages with the lowest versions that work. GIO, loaded when the
# first address is opened, ships in the same package as GLib (libglib2.0-0). The plugins
# Qt loads at run time need no name of their own on Debian 12: the X11 platform plugin
# and the image formats ship in libqt6gui6, which the program links, and the program's
# pictures are PNG, so no SVG plugin is loaded.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
include(CPack)
