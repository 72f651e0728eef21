# Precompiled headers: the standard library headers most units include, and GoogleTest with them
# for the test binaries, compiled once per build tree and shared by every layer (or every test
# binary) through REUSE_FROM. A shared header is only used where the compile flags match the ones
# it was made with, so each set is made by a target of its own that carries exactly the flags the
# sharing targets have in common (no per-target definitions).
# nlohmann/json, CLI11, SDL and GL stay out: few units include them, and a unit loads all of a
# precompiled header (and compiles CLI11's validator objects) whether it uses them or not. With
# json in it, loading costs each unit 0.4 s more; 57 of 340 units include json, each saving 0.7 s.
# The browser build compiles without (its prelude is force-included before anything else).
if(EMSCRIPTEN)
  set(pelmora_pch_default OFF)
else()
  set(pelmora_pch_default ON)
endif()
option(PELMORA_PRECOMPILED_HEADERS "Share precompiled standard library and GoogleTest headers" ${pelmora_pch_default})

set(PELMORA_PCH_STANDARD
    <algorithm> <array> <atomic> <bitset> <cmath> <coroutine> <cstddef> <cstdint> <cstring>
    <filesystem> <functional> <iomanip> <iterator> <limits> <map> <memory> <optional> <ostream>
    <span> <sstream> <stdexcept> <string> <string_view> <system_error> <tuple> <typeindex>
    <unordered_map> <unordered_set> <utility> <variant> <vector>)

# pelmora_pch_header(<kind> <out>): the header a unit of <kind> (library or tests) is compiled after,
# for the few units that must force-include their own code too (see pelmora_registration): GCC
# uses a precompiled header only if nothing but directives comes before it. Empty when the build
# has none. CMake keeps the shared header of a target at CMakeFiles/<target>.dir/cmake_pch.hxx.
function(pelmora_pch_header kind out)
  if(PELMORA_PRECOMPILED_HEADERS AND TARGET pelmora_pch_${kind})
    set(${out} ${CMAKE_BINARY_DIR}/CMakeFiles/pelmora_pch_${kind}.dir/cmake_pch.hxx PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

# pelmora_precompiled_headers(<target> <library|tests>): <target> compiles with the shared headers.
function(pelmora_precompiled_headers target kind)
  if(PELMORA_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} REUSE_FROM pelmora_pch_${kind})
  endif()
endfunction()

# The targets that make the shared headers: an empty unit each, with the flags every sharing
# target has (warnings, and for the tests GoogleTest's definitions).
function(pelmora_pch_maker kind)
  cmake_parse_arguments(ARG "" "" "HEADERS;LINK" ${ARGN})
  set(unit ${CMAKE_BINARY_DIR}/pch/pelmora_pch_${kind}.cpp)
  if(NOT EXISTS ${unit})
    file(WRITE ${unit} "// Compiled only to make the precompiled headers other targets share.\n")
  endif()
  add_library(pelmora_pch_${kind} OBJECT ${unit})
  target_link_libraries(pelmora_pch_${kind} PRIVATE ${ARG_LINK})
  target_precompile_headers(pelmora_pch_${kind} PRIVATE ${ARG_HEADERS})
  pelmora_warnings(pelmora_pch_${kind})
endfunction()

# ccache caches a unit compiled with a precompiled header only when it is told to overlook the
# header's definitions and time macros (sloppiness pch_defines,time_macros); otherwise every such
# unit is compiled anew. A ccache launcher gets them added to whatever sloppiness it has.
if(PELMORA_PRECOMPILED_HEADERS)
  foreach(lang C CXX)
    set(launcher "${CMAKE_${lang}_COMPILER_LAUNCHER}")
    list(LENGTH launcher launcher_words)
    if(launcher_words EQUAL 1 AND launcher MATCHES "(^|/)ccache$")
      execute_process(COMMAND ${launcher} --get-config sloppiness OUTPUT_VARIABLE sloppiness
                      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
      if(NOT failed)
        string(REPLACE " " "" sloppiness "${sloppiness}")
        string(REPLACE "," ";" sloppiness "${sloppiness}")
        list(APPEND sloppiness pch_defines time_macros)
        list(REMOVE_DUPLICATES sloppiness)
        list(REMOVE_ITEM sloppiness "")
        string(REPLACE ";" "," sloppiness "${sloppiness}")
        set(CMAKE_${lang}_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=${sloppiness} ${launcher})
      endif()
    endif()
  endforeach()
endif()

# pelmora_shared_headers(): makes the shared headers. Called from the top folder once every
# project-wide compile option is set (the fuzz build's sanitizers, say) and before any layer:
# a header made without an option the units have is refused by the compiler.
function(pelmora_shared_headers)
  if(PELMORA_PRECOMPILED_HEADERS)
    pelmora_pch_maker(library HEADERS ${PELMORA_PCH_STANDARD})
    if(PELMORA_BUILD_TESTS)
      pelmora_pch_maker(tests HEADERS <gtest/gtest.h> ${PELMORA_PCH_STANDARD} LINK GTest::gtest)
      pelmora_test_flags(pelmora_pch_tests)
    endif()
  endif()
endfunction()

