# cmake -DBINARY_DIR=<build folder> -DBINDIR=<CMAKE_INSTALL_BINDIR> -DWORK_DIR=<scratch folder> -DVERSION=<a.b.c.d>
#       -P check_package.cmake
#
# Checks the package configuration CMake wrote (version, Start-menu entry, per-user installer,
# the package target), then installs the build into WORK_DIR and checks that the install
# manifest lists the picture beside the executable. Needs the tavrin executable built.

cmake_minimum_required(VERSION 3.25)

foreach(var BINARY_DIR BINDIR WORK_DIR VERSION)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set (see the usage line of ${CMAKE_CURRENT_LIST_FILE})")
    endif()
endforeach()

set(problems "")
# A function, not a macro: the values hold backslashes that a macro would read as escapes.
function(expect what actual expected)
    if(actual STREQUAL expected)
        message(STATUS "ok      ${what}: ${actual}")
    else()
        list(APPEND problems "${what}: \"${actual}\", expected \"${expected}\"")
        set(problems "${problems}" PARENT_SCOPE)
    endif()
endfunction()

# --- Package configuration ---------------------------------------------------------------------
set(config "${BINARY_DIR}/CPackConfig.cmake")
if(NOT EXISTS "${config}")
    message(FATAL_ERROR "${config} was not written: CPack is not configured")
endif()
include("${config}")
expect("package version" "${CPACK_PACKAGE_VERSION}" "${VERSION}")
expect("Start-menu entry" "${CPACK_PACKAGE_EXECUTABLES}" "tavrin;Quorvel Tavrin")
expect("install folder" "${CPACK_PACKAGE_INSTALL_DIRECTORY}" "Quorvel Tavrin")
expect("installer rights and target" "${CPACK_NSIS_DEFINES}"
    "RequestExecutionLevel user\n  Target amd64-unicode")
expect("installer root" "${CPACK_NSIS_INSTALL_ROOT}" "$LOCALAPPDATA\\Programs")

# The generator's own build file must have the package target.
if(EXISTS "${BINARY_DIR}/build.ninja")
    file(STRINGS "${BINARY_DIR}/build.ninja" package_rule REGEX "^build package: ")
elseif(EXISTS "${BINARY_DIR}/Makefile")
    file(STRINGS "${BINARY_DIR}/Makefile" package_rule REGEX "^package: ")
else()
    message(STATUS "(this generator's build file is not checked for the package target)")
    set(package_rule "unchecked")
endif()
if(NOT package_rule)
    list(APPEND problems "the build file of ${BINARY_DIR} has no package target")
endif()

# --- Installation ------------------------------------------------------------------------------
file(REMOVE_RECURSE "${WORK_DIR}")
set(prefix "${WORK_DIR}/prefix")
execute_process(
    COMMAND "${CMAKE_COMMAND}" --install "${BINARY_DIR}" --prefix "${prefix}"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "cmake --install failed (is the tavrin executable built?):\n${out}")
endif()
file(STRINGS "${BINARY_DIR}/install_manifest.txt" installed)
set(exe_suffix "")
if(CMAKE_HOST_WIN32)
    set(exe_suffix ".exe")
endif()
foreach(file "tavrin${exe_suffix}" "tavrin.png")
    set(path "${prefix}/${BINDIR}/${file}")
    if(NOT path IN_LIST installed)
        list(APPEND problems "the install manifest lacks ${path}")
    elseif(NOT EXISTS "${path}")
        list(APPEND problems "${path} is listed but was not installed")
    else()
        message(STATUS "ok      installed ${BINDIR}/${file}")
    endif()
endforeach()

if(problems)
    list(JOIN problems "\n  " problem_text)
    message(FATAL_ERROR "Packaging:\n  ${problem_text}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
