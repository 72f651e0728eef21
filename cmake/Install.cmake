# What `cmake --install` and the Debian packages put in place. Component game (package pelmora):
# the game, its assets beside it (<prefix>/share/pelmora/assets, where the executable looks
# first), a desktop entry and an icon. Component dev (package pelmora-dev): the library for other
# games, see cmake/InstallLibrary.cmake.
include(GNUInstallDirs)
# An install rule that names no component belongs to the game's package.
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME game)
# Debian keeps games in /usr/games (on every user's PATH), and lintian refuses a package of the
# games section with none there.
set(PELMORA_INSTALL_GAMESDIR games CACHE STRING "Folder under the prefix the game's executable goes to")
install(TARGETS pelmora RUNTIME DESTINATION ${PELMORA_INSTALL_GAMESDIR} COMPONENT game)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/ DESTINATION ${CMAKE_INSTALL_DATADIR}/pelmora/assets
        COMPONENT game)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pelmora.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
        COMPONENT game)
# The icon is drawn by scripts/make-icon.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pelmora.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps COMPONENT game)
# The package's documentation: a machine-readable copyright file and the changelog, compressed
# the Debian way (gzip -9 without a time stamp, so the same changelog gives the same bytes).
# The version is the project's (one place: the top project()); the date honours SOURCE_DATE_EPOCH.
string(TIMESTAMP PELMORA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
set(PELMORA_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${PELMORA_CHANGELOG_GZ}
  COMMAND gzip -9 -n -c ${CMAKE_BINARY_DIR}/packaging/changelog > ${PELMORA_CHANGELOG_GZ}
  DEPENDS ${CMAKE_BINARY_DIR}/packaging/changelog
  COMMENT "Compressing the package changelog")
add_custom_target(pelmora_changelog ALL DEPENDS ${PELMORA_CHANGELOG_GZ})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${PELMORA_CHANGELOG_GZ}
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelmora COMPONENT game)
include(${CMAKE_CURRENT_LIST_DIR}/InstallLibrary.cmake)

# `make package`: two Debian packages, pelmora (component game) and pelmora-dev (component dev),
# both at the version of project(). dpkg-shlibdeps finds the libraries the executable needs; the
# rest are loaded at run time (EGL and a Mesa driver through SDL, the font by path).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VENDOR "Pelmora")
set(CPACK_PACKAGE_CONTACT "Pelmora developers <dev@pelmora.invalid>")
# Each package's description: its synopsis, then the long text. (A CPACK_PACKAGE_DESCRIPTION_SUMMARY
# would be put before both packages' descriptions.)
set(CPACK_DEBIAN_GAME_DESCRIPTION "one-touch swimmer game
Hold to dive under the traps, let go to rise, and collect the coins on the way to the goal.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libegl1")
# Japanese, Chinese and Korean labels (Noto Sans CJK; NanumGothic for Hangul where Noto is
# missing); without them those languages fall back to DejaVu.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri, fonts-noto-cjk, fonts-nanum")

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL game dev)
set(CPACK_DEBIAN_GAME_PACKAGE_NAME pelmora)
set(CPACK_DEBIAN_DEV_PACKAGE_NAME pelmora-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# Static libraries and headers: what a consumer's build needs is the Debian -dev packages that
# PelmoraConfig.cmake finds (find_dependency and pkg-config).
set(CPACK_DEBIAN_DEV_PACKAGE_SHLIBDEPS OFF)
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "libsdl2-dev, libgles-dev, libegl-dev, libopenal-dev, libfontconfig-dev, zlib1g-dev, nlohmann-json3-dev (>= 3.10), pkg-config")
set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS "cmake (>= 3.25), fonts-dejavu-core")
set(CPACK_DEBIAN_DEV_DESCRIPTION "Pelmora game library: headers, static libraries and CMake package
The Pelmora game library on its own engine layer: window stack and widgets,
CSV tables and a string table, convex polygons, scene helpers, touch
gestures and the game's components. Use it with find_package(Pelmora CONFIG
COMPONENTS ...) and the Pelmora:: targets.")
include(CPack)
