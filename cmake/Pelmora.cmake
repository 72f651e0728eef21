# Shared helpers for the project's targets.

# Every layer is a static library; symbols are hidden unless exported on purpose.
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

# The browser build (emscripten) brings its own third-party targets and link settings.
if(EMSCRIPTEN)
  include(${CMAKE_CURRENT_LIST_DIR}/PelmoraWeb.cmake)
endif()

# Warnings on our own code; the developer and CI presets turn them into errors
# (CMAKE_COMPILE_WARNING_AS_ERROR).
function(pelmora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  # GCC 12 reports false -Wrestrict / -Warray-bounds on std::string concatenation at -O2/-O3.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# Layer libraries are registered here as they are made, so pelmora_link_layers can tell them from
# third-party targets.
set_property(GLOBAL PROPERTY PELMORA_LAYERS "")

# pelmora_link_layers(<target> <PUBLIC|PRIVATE|INTERFACE> <targets...>)
# The one way anything links a layer library. Components and commands register themselves from
# static initialisers (PELMORA_COMPONENT, PELMORA_COMMAND) that no other code references, so a
# plain static link would drop them; every layer is therefore linked whole. Other targets
# (SDL2, GTest, ...) are linked as usual.
function(pelmora_link_layers target scope)
  get_property(layers GLOBAL PROPERTY PELMORA_LAYERS)
  foreach(dep ${ARGN})
    if(dep IN_LIST layers)
      target_link_libraries(${target} ${scope} "$<LINK_LIBRARY:WHOLE_ARCHIVE,${dep}>")
    else()
      target_link_libraries(${target} ${scope} ${dep})
    endif()
  endforeach()
endfunction()

# pelmora_library(<name> DEPS <targets...> [EXCLUDE <files...>])
# One library per source folder: every .cpp under the folder (less EXCLUDE), public include root
# at the repo top, so code includes "engine/core/World.h", "tables/CsvParser.h" and so on.
function(pelmora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(file ${ARG_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  # Platform backends: sdl2_* on desktops, web_* in the browser.
  if(EMSCRIPTEN)
    list(FILTER sources EXCLUDE REGEX "/sdl2_[^/]*\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "/web_[^/]*\\.cpp$")
  endif()
  set_property(GLOBAL APPEND PROPERTY PELMORA_LAYERS ${name})
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    pelmora_link_layers(${name} PUBLIC ${ARG_DEPS})
    pelmora_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    pelmora_link_layers(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# pelmora_dev_asset_root(<target>): the executable falls back to the source tree's assets while it
# runs from this build tree (never once installed or copied elsewhere).
function(pelmora_dev_asset_root target)
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/BuiltAssetRoot.cpp)
  set_source_files_properties(${PROJECT_SOURCE_DIR}/cmake/BuiltAssetRoot.cpp TARGET_DIRECTORY ${target}
    PROPERTIES COMPILE_DEFINITIONS
    "PELMORA_ASSET_ROOT=\"${PROJECT_SOURCE_DIR}/assets\";PELMORA_BUILD_DIR=\"${CMAKE_BINARY_DIR}\"")
endfunction()

# pelmora_test(<name> DEPS <targets...>): one test binary from every *_test.cpp in the folder.
function(pelmora_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  pelmora_link_layers(${name} PRIVATE ${ARG_DEPS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PELMORA_ASSET_ROOT="${PROJECT_SOURCE_DIR}/assets"
    PELMORA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  pelmora_dev_asset_root(${name})
  pelmora_warnings(${name})
  # LP_NUM_THREADS: llvmpipe rasterises on 4 threads, which draws the same pixels as one and
  # halves the render tests' time. Sanitizer builds keep it on the calling thread (0): the worker
  # pool still runs when LeakSanitizer stops the world at exit, and that race crashes the leak
  # checker now and then.
  set(lp_threads 4)
  if(CMAKE_CXX_FLAGS MATCHES "sanitize")
    set(lp_threads 0)
  endif()
  # ALSOFT_DRIVERS=null: sound is mixed and dropped, never sent to (or asked of) a real device.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60)
  # Set after discovery from a file of our own: gtest_discover_tests (CMake 3.25) passes only the
  # first entry of a list given as PROPERTIES ENVIRONMENT.
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake)
  file(WRITE ${env_file} "set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT [==[\
LP_NUM_THREADS=${lp_threads};SDL_VIDEODRIVER=offscreen;PELMORA_ASSET_ROOT=${PROJECT_SOURCE_DIR}/assets;\
ALSOFT_DRIVERS=null;PELMORA_DATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-home]==])\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()

# Third-party packages, all from Debian (the web build defines its own in PelmoraWeb.cmake).
if(NOT EMSCRIPTEN)
find_package(nlohmann_json 3.10 REQUIRED)
find_package(SDL2 REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(GLESV2 REQUIRED IMPORTED_TARGET glesv2)
find_path(STB_INCLUDE_DIR stb_image_write.h PATH_SUFFIXES stb REQUIRED)
find_package(GTest REQUIRED)
include(GoogleTest)
endif()
