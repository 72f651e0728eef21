# What `cmake --install` and the Debian packages put in place. Component game (package pelmora):
# the game, its assets beside it (<prefix>/share/pelmora/assets, where the executable looks
# first), a desktop entry and an icon. Component dev (package pelmora-dev): the library for other
# games, see cmake/InstallLibrary.cmake.
include(GNUInstallDirs)
install(TARGETS pelmora RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pelmora/assets
        COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pelmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
# The icon is drawn by scripts/make-icon.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pelmora.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps COMPONENT game)
include(${CMAKE_CURRENT_LIST_DIR}/InstallLibrary.cmake)

# `make package`: a Debian package. dpkg-shlibdeps finds the libraries the executable needs; the
# rest are loaded at run time (EGL and a Mesa driver through SDL, the font by path).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VENDOR "Pelmora")
set(CPACK_PACKAGE_CONTACT "Pelmora developers <dev@pelmora.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "one-touch swimmer game")
set(CPACK_PACKAGE_DESCRIPTION
    "Hold to dive under the traps, let go to rise, and collect the coins on the way to the goal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libegl1")
# Hangul labels for Korean players; without it they fall back to DejaVu.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, fonts-nanum")
include(CPack)
