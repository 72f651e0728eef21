# The library as a CMake package (install component dev):
#   include/pelmora/<layer>/...       every layer's public headers, reached as <pelmora/ui/...>
#   include/pelmora/Version.h         the version, generated from project()
#   lib/lib<layer>.a                  the static libraries
#   lib/cmake/Pelmora/                PelmoraConfig.cmake, its version file and the targets
# find_package(Pelmora 0.2 CONFIG REQUIRED COMPONENTS ui tables) then gives Pelmora::<layer>.
include(CMakePackageConfigHelpers)

set(PELMORA_PUBLIC_LAYERS engine geometry tables foundation ui device analytics tools game)
set(pelmora_cmake_dir lib/cmake/Pelmora)

install(TARGETS ${PELMORA_PUBLIC_LAYERS} EXPORT PelmoraTargets
        ARCHIVE DESTINATION lib COMPONENT dev
        INCLUDES DESTINATION include)
install(EXPORT PelmoraTargets NAMESPACE Pelmora:: DESTINATION ${pelmora_cmake_dir} COMPONENT dev)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/PelmoraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/PelmoraConfig.cmake INSTALL_DESTINATION ${pelmora_cmake_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/PelmoraConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/PelmoraConfig.cmake ${PROJECT_BINARY_DIR}/PelmoraConfigVersion.cmake
        DESTINATION ${pelmora_cmake_dir} COMPONENT dev)

# pkg-config file for builds without CMake; the prefix is worked out from where it is installed
# (<prefix>/lib/pkgconfig/pelmora.pc), so the file works in any install prefix.
set(PELMORA_PC_PREFIX "\${pcfiledir}/../..")
set(PELMORA_PC_LIBS "")
foreach(layer game ui device analytics tools foundation tables geometry engine)
  string(APPEND PELMORA_PC_LIBS " -lpelmora_${layer}")
endforeach()
string(STRIP "${PELMORA_PC_LIBS}" PELMORA_PC_LIBS)
configure_file(${CMAKE_CURRENT_LIST_DIR}/pelmora.pc.in ${PROJECT_BINARY_DIR}/pelmora.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/pelmora.pc DESTINATION lib/pkgconfig COMPONENT dev)

# Headers: copied with their includes rewritten from "ui/X.h" to "pelmora/ui/X.h"; detail/
# headers stay behind, and an installed header that includes one stops the install.
install(CODE "
  set(PELMORA_SOURCE_DIR [[${PROJECT_SOURCE_DIR}]])
  set(PELMORA_STAGE_DIR [[${PROJECT_BINARY_DIR}/staged-headers]])
  set(PELMORA_LAYERS [[${PELMORA_PUBLIC_LAYERS}]])
  set(PELMORA_VERSION_HEADER [[${PELMORA_GENERATED_INCLUDE}/pelmora/Version.h]])
  include([[${CMAKE_CURRENT_LIST_DIR}/InstallHeaders.cmake]])
" COMPONENT dev)

# The dev package's documentation: its copyright file and a Debian changelog at this version,
# compressed the Debian way (gzip -9 -n: the same text gives the same bytes). The date honours
# SOURCE_DATE_EPOCH for reproducible packages.
string(TIMESTAMP PELMORA_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${PROJECT_SOURCE_DIR}/packaging/pelmora-dev/changelog.in
               ${PROJECT_BINARY_DIR}/pelmora-dev/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/pelmora-dev/changelog.gz
  COMMAND gzip -9 -n -c ${PROJECT_BINARY_DIR}/pelmora-dev/changelog > ${PROJECT_BINARY_DIR}/pelmora-dev/changelog.gz
  DEPENDS ${PROJECT_BINARY_DIR}/pelmora-dev/changelog)
add_custom_target(pelmora_dev_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/pelmora-dev/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/pelmora-dev/copyright ${PROJECT_BINARY_DIR}/pelmora-dev/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/pelmora-dev COMPONENT dev)
