# Shared helpers for the project's targets.

# Components register themselves when their library loads, so every linked library must stay
# linked even when no symbol of it is referenced directly.
if(EMSCRIPTEN)
  # The wasm linker takes static libraries only; the web executable links them whole.
  set(PELMORA_LIBRARY_KIND STATIC)
  include(${CMAKE_CURRENT_LIST_DIR}/PelmoraWeb.cmake)
else()
  set(PELMORA_LIBRARY_KIND SHARED)
  add_link_options(-Wl,--no-as-needed)
endif()


# Warnings as errors on our own code only.
function(pelmora_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
  # GCC 12 reports false -Wrestrict / -Warray-bounds on std::string concatenation at -O2/-O3.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
endfunction()

# pelmora_library(<name> DEPS <targets...>)
# One library per source folder: every .cpp under the folder, public include root at the repo top,
# so code includes "engine/core/World.h", "tables/CsvParser.h" and so on.
function(pelmora_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Platform backends: sdl2_* on desktops, web_* in the browser.
  if(EMSCRIPTEN)
    list(FILTER sources EXCLUDE REGEX "/sdl2_[^/]*\\.cpp$")
  else()
    list(FILTER sources EXCLUDE REGEX "/web_[^/]*\\.cpp$")
  endif()
  if(sources)
    # Shared, so that every component registration in the library is loaded with it.
    add_library(${name} ${PELMORA_LIBRARY_KIND} ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    pelmora_warnings(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# pelmora_test(<name> DEPS <targets...>): one test binary from every *_test.cpp in the folder.
function(pelmora_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    PELMORA_ASSET_ROOT="${PROJECT_SOURCE_DIR}/assets"
    PELMORA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data")
  pelmora_warnings(${name})
  # LP_NUM_THREADS=0: llvmpipe rasterises on the calling thread. Its worker pool still runs when
  # LeakSanitizer stops the world at exit, and that race crashes the leak checker now and then;
  # the pixels are the same either way and parallel ctest runs are not oversubscribed.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "LP_NUM_THREADS=0;SDL_VIDEODRIVER=offscreen;PELMORA_ASSET_ROOT=${PROJECT_SOURCE_DIR}/assets;PELMORA_DATA_DIR=${CMAKE_CURRENT_BINARY_DIR}/data-home")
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
