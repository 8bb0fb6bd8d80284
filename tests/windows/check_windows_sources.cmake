# cmake -DSOURCE_DIR=<project> -DRC_DIR=<configured resources> -DWORK_DIR=<scratch folder>
#       -DVERSION=<a.b.c.d> -P check_windows_sources.cmake
#
# Compiles every Windows-only source of the client (src/**/*_win.cpp) with the MinGW-w64 C++
# compiler, syntax only and with warnings as errors, and compiles the tavrin.rc that CMake
# configured into RC_DIR with windres, then checks that the result holds the icon, the manifest
# and the version.

cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE_DIR RC_DIR WORK_DIR VERSION)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set (see the usage line of ${CMAKE_CURRENT_LIST_FILE})")
    endif()
endforeach()

# Debian's default names are alternatives that may be missing; the posix variant is always there
# when its package is installed.
find_program(MINGW_CXX NAMES x86_64-w64-mingw32-g++ x86_64-w64-mingw32-g++-posix
    x86_64-w64-mingw32-g++-win32)
find_program(MINGW_WINDRES NAMES x86_64-w64-mingw32-windres)
if(NOT MINGW_CXX OR NOT MINGW_WINDRES)
    message(FATAL_ERROR
        "The MinGW-w64 cross tools are not installed (x86_64-w64-mingw32-g++: ${MINGW_CXX}, "
        "x86_64-w64-mingw32-windres: ${MINGW_WINDRES}). Run scripts/deps, which installs "
        "g++-mingw-w64-x86-64-posix and binutils-mingw-w64-x86-64.")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(failures "")

# --- Windows-only C++ sources ------------------------------------------------------------------
file(GLOB_RECURSE win_sources LIST_DIRECTORIES false "${SOURCE_DIR}/src/*_win.cpp")
list(SORT win_sources)
if(NOT win_sources)
    message(FATAL_ERROR "No *_win.cpp found under ${SOURCE_DIR}/src: the check would prove nothing.")
endif()

foreach(source IN LISTS win_sources)
    file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
    # Qt's targets build with UNICODE on Windows; so does this check.
    execute_process(
        COMMAND "${MINGW_CXX}" -std=c++20 -fsyntax-only -Wall -Wextra -Wpedantic -Werror
                -DUNICODE -D_UNICODE -I "${SOURCE_DIR}/src" "${source}"
        WORKING_DIRECTORY "${WORK_DIR}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(rc EQUAL 0)
        message(STATUS "ok      ${name}")
    else()
        message("${out}")
        message(STATUS "FAILED  ${name}")
        list(APPEND failures "${name}")
    endif()
endforeach()

# --- Version resource --------------------------------------------------------------------------
# windres runs the C preprocessor by the name "gcc" unless told otherwise; the C++ driver found
# above preprocesses C as well and is known to exist.
set(rc_file "${RC_DIR}/tavrin.rc")
set(rc_object "${WORK_DIR}/tavrin_rc.o")
execute_process(
    COMMAND "${MINGW_WINDRES}"
            "--preprocessor=${MINGW_CXX}" --preprocessor-arg=-E --preprocessor-arg=-xc
            --preprocessor-arg=-DRC_INVOKED
            -I "${RC_DIR}" -O coff -i "${rc_file}" -o "${rc_object}"
    WORKING_DIRECTORY "${WORK_DIR}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message("${out}")
    message(STATUS "FAILED  tavrin.rc")
    list(APPEND failures "tavrin.rc")
else()
    # Read the compiled resources back and look for what the executable must carry.
    execute_process(
        COMMAND "${MINGW_WINDRES}" -i "${rc_object}" -O rc
        RESULT_VARIABLE rc OUTPUT_VARIABLE dump ERROR_VARIABLE dump)
    string(REPLACE "." ", " version_numbers "${VERSION}")
    set(missing "")
    foreach(expected
            "/* RT_GROUP_ICON */"
            "1 24 /* RT_MANIFEST */"
            "FILEVERSION ${version_numbers}"
            "PRODUCTVERSION ${version_numbers}"
            "VALUE \"FileVersion\", \"${VERSION}\""
            "VALUE \"ProductVersion\", \"${VERSION}\"")
        string(FIND "${dump}" "${expected}" at)
        if(NOT rc EQUAL 0 OR at EQUAL -1)
            list(APPEND missing "${expected}")
        endif()
    endforeach()
    if(missing)
        list(JOIN missing "\n  " missing_text)
        message("tavrin.rc compiled, but its resources lack:\n  ${missing_text}")
        message(STATUS "FAILED  tavrin.rc")
        list(APPEND failures "tavrin.rc")
    else()
        message(STATUS "ok      tavrin.rc")
    endif()
endif()

file(REMOVE_RECURSE "${WORK_DIR}")

if(failures)
    list(JOIN failures ", " failure_text)
    message(FATAL_ERROR "Windows files that do not build: ${failure_text}")
endif()
