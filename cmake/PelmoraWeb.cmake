# The browser build (emscripten): third-party targets under the names the native build gets
# from find_package, compiler and linker settings, and whole-archive linking.

# Only our own include folders: /usr/include as a whole would bring host headers into em++.
# nlohmann-json and stb are header-only; each is given through a folder of its own.
set(PELMORA_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${PELMORA_WEB_INCLUDE})
foreach(folder nlohmann stb CLI)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing (scripts/install-deps --web installs it)")
  endif()
  if(NOT EXISTS ${PELMORA_WEB_INCLUDE}/${folder})
    file(CREATE_LINK /usr/include/${folder} ${PELMORA_WEB_INCLUDE}/${folder} SYMBOLIC)
  endif()
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${PELMORA_WEB_INCLUDE})
set(STB_INCLUDE_DIR ${PELMORA_WEB_INCLUDE}/stb)
# The engine's window is the web backend; the GL library is emscripten's WebGL2 binding.
add_library(SDL2::SDL2 INTERFACE IMPORTED)
add_library(PkgConfig::GLESV2 INTERFACE IMPORTED)
target_link_options(PkgConfig::GLESV2 INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)

# The engine relies on C++ exceptions. Debian's emscripten 3.1.6 lacks <coroutine>, the
# floating-point <charconv> and some ranges algorithms; web/compat fills them in. Its clang 14
# takes <experimental/coroutine> under the C++20 names, with a deprecation note.
add_compile_options(-fexceptions "SHELL:-isystem ${PROJECT_SOURCE_DIR}/web/compat"
                    "SHELL:-include ${PROJECT_SOURCE_DIR}/web/compat/prelude.h"
                    -Wno-deprecated-experimental-coroutine
                    # Nested timed sequences hand over by symmetric transfer: a guaranteed tail
                    # call (WebAssembly tail calls: Chrome 112, Firefox 121, Safari 18.2 and up).
                    -mtail-call)
add_link_options(-fexceptions -mtail-call)

if(NOT DEFINED CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE)
  set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "-Wl,--whole-archive <LINK_ITEM> -Wl,--no-whole-archive")
  set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endif()
