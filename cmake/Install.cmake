# What `cmake --install` and the Debian package put in place: the game, its assets beside it
# (<prefix>/share/pelmora/assets, where the executable looks first), a desktop entry and an icon.
include(GNUInstallDirs)
# Debian keeps games in /usr/games (on every user's PATH), and lintian refuses a package of the
# games section with none there.
set(PELMORA_INSTALL_GAMESDIR games CACHE STRING "Folder under the prefix the game's executable goes to")
install(TARGETS pelmora RUNTIME DESTINATION ${PELMORA_INSTALL_GAMESDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pelmora/assets)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pelmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The icon is drawn by scripts/make-icon.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pelmora.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
# The package's documentation: a machine-readable copyright file and the changelog, compressed
# the Debian way (gzip -9 without a time stamp, so the same changelog gives the same bytes).
set(PELMORA_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${PELMORA_CHANGELOG_GZ}
  COMMAND gzip -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${PELMORA_CHANGELOG_GZ}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the package changelog")
add_custom_target(pelmora_changelog ALL DEPENDS ${PELMORA_CHANGELOG_GZ})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PELMORA_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelmora)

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
# Japanese, Chinese and Korean labels (Noto Sans CJK; NanumGothic for Hangul where Noto is
# missing); without them those languages fall back to DejaVu.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, fonts-noto-cjk, fonts-nanum")
include(CPack)
