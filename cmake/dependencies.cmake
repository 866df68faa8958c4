# Every dependency is looked for before anything is built, and everything
# missing is named at once, each need with its Debian package from
# script/packages. Needs of the editor are always required; those of
# gravlin-levels and of the tests only in the test configuration
# (GRAVLIN_TEST_SUITE), otherwise what they serve is left out with a note.
# Runs before any language is enabled, so that a missing compiler is named
# together with the rest.

file(STRINGS ${PROJECT_SOURCE_DIR}/script/packages gravlin_package_lines REGEX "^[a-z]")

# The Debian package that meets a need as script/packages writes it
# ("command:make", "pkg-config:tinfo").
function(gravlin_debian_package need out)
  foreach(line IN LISTS gravlin_package_lines)
    string(REGEX REPLACE "[ \t]+" ";" fields "${line}")
    list(GET fields 2 elsewhere)
    if(elsewhere STREQUAL need)
      list(GET fields 1 package)
      set(${out} ${package} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "script/packages names no package for ${need}")
endfunction()

# Notes a need that is not met: into the list that stops the configure when
# `required` (GRAVLIN_MISSING, at the end), otherwise as a note that
# `left_out` is not built.
function(gravlin_not_found need required left_out)
  gravlin_debian_package(${need} package)
  string(REPLACE ":" " " provides ${need})
  if(required)
    string(APPEND package "                    ")
    string(SUBSTRING "${package}" 0 20 package)
    set_property(GLOBAL APPEND PROPERTY gravlin_missing "  ${package}(${provides})")
  else()
    message(STATUS "Left out: ${left_out} (${provides} not found; install ${package})")
  endif()
endfunction()

# A program on the PATH; its path in `variable`.
function(gravlin_need_command variable name required left_out)
  find_program(${variable} ${name})
  if(NOT ${variable})
    gravlin_not_found(command:${name} "${required}" "${left_out}")
  endif()
endfunction()

# A library through pkg-config, as the imported target PkgConfig::<prefix>.
# Without pkg-config its header tells whether it is there, so that one pass
# still names every missing package.
function(gravlin_need_library prefix module header required left_out)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(${prefix} QUIET IMPORTED_TARGET GLOBAL ${module})
    set(found ${${prefix}_FOUND})
  else()
    find_path(${prefix}_HEADER ${header})
    set(found ${${prefix}_HEADER})
  endif()
  set(${prefix}_FOUND ${found} PARENT_SCOPE)
  if(NOT found)
    gravlin_not_found(pkg-config:${module} "${required}" "${left_out}")
  endif()
endfunction()

# The editor.
if(NOT CMAKE_CXX_COMPILER AND NOT DEFINED ENV{CXX})
  find_program(GRAVLIN_CXX NAMES c++ g++)
  if(NOT GRAVLIN_CXX)
    gravlin_not_found(command:g++ ON "")
  endif()
endif()
find_package(PkgConfig QUIET)
if(NOT PKG_CONFIG_FOUND)
  gravlin_not_found(command:pkg-config ON "")
endif()
# The terminal's capabilities come from terminfo (ncurses' libtinfo).
gravlin_need_library(TINFO tinfo term.h ON "")

# gravlin-levels.
gravlin_need_library(PNG libpng png.h "${GRAVLIN_TEST_SUITE}" "gravlin-levels")
gravlin_need_library(JSON nlohmann_json nlohmann/json.hpp "${GRAVLIN_TEST_SUITE}" "gravlin-levels")
if(PNG_FOUND AND JSON_FOUND)
  set(GRAVLIN_LEVELS_TOOL ON)
endif()

# The tests. In a user's build they are left out without GoogleTest (the
# programs still build); the test configuration needs every suite.
if(GRAVLIN_TESTS AND NOT GRAVLIN_LEVELS_TOOL)
  message(STATUS "Left out: the tests (they need gravlin-levels)")
  set(GRAVLIN_TESTS OFF)
endif()
if(GRAVLIN_TESTS OR GRAVLIN_TEST_SUITE)
  gravlin_need_library(GTEST gtest gtest/gtest.h "${GRAVLIN_TEST_SUITE}" "the tests")
  if(GTEST_FOUND AND PKG_CONFIG_FOUND)
    pkg_check_modules(GTEST_MAIN QUIET IMPORTED_TARGET GLOBAL gtest_main)
  endif()
  if(NOT GTEST_MAIN_FOUND)
    set(GRAVLIN_TESTS OFF)
  endif()
endif()
if(GRAVLIN_TESTS OR GRAVLIN_TEST_SUITE)
  gravlin_need_library(VTERM vterm vterm.h "${GRAVLIN_TEST_SUITE}" "the tests (libvterm is their terminal model)")
  if(NOT VTERM_FOUND)
    set(GRAVLIN_TESTS OFF)
  endif()
  gravlin_need_command(PYTHON3 python3 "${GRAVLIN_TEST_SUITE}" "the layering and end-to-end tests")
  gravlin_need_command(TMUX tmux "${GRAVLIN_TEST_SUITE}" "the end-to-end tests in tmux")
  gravlin_need_command(PGREP pgrep "${GRAVLIN_TEST_SUITE}" "the end-to-end tests in tmux")
  gravlin_need_command(ZSH zsh "${GRAVLIN_TEST_SUITE}" "the zsh completion's test")
  gravlin_need_command(SETPRIV setpriv "${GRAVLIN_TEST_SUITE}" "the end-to-end tests in tmux")
  gravlin_need_command(MANDOC mandoc "${GRAVLIN_TEST_SUITE}" "the manual pages' check")
endif()

# The fuzz targets' compiler, checked in the test configuration so that the
# run stops before the first test, not at its fuzz stage.
if(GRAVLIN_TEST_SUITE AND NOT GRAVLIN_LIBFUZZER_LINKS)
  gravlin_need_command(GRAVLIN_CLANG clang++ ON "")
  if(GRAVLIN_CLANG)
    set(probe ${CMAKE_BINARY_DIR}/CMakeFiles/libfuzzer_probe)
    file(WRITE ${probe}.cpp
         "#include <cstddef>\n#include <cstdint>\n"
         "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n")
    execute_process(COMMAND ${GRAVLIN_CLANG} -fsanitize=fuzzer ${probe}.cpp -o ${probe}
                    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
    if(status EQUAL 0)
      set(GRAVLIN_LIBFUZZER_LINKS ON CACHE INTERNAL "clang++ links libFuzzer")
    else()
      gravlin_not_found(libFuzzer:clang++ ON "")
    endif()
  endif()
endif()

# The Debian package step, where its tools are there; the package is built
# from the files git tracks.
find_program(DPKG_BUILDPACKAGE dpkg-buildpackage)
find_program(DH dh)
find_program(LINTIAN lintian)
find_program(GIT git)
if(DPKG_BUILDPACKAGE AND DH AND LINTIAN AND GIT)
  set(GRAVLIN_PACKAGE_CHECK ON)
elseif(DPKG_BUILDPACKAGE)
  message(STATUS "Left out: the package check (dh, lintian or git not found; install debhelper, lintian and git)")
endif()

get_property(GRAVLIN_MISSING GLOBAL PROPERTY gravlin_missing)
