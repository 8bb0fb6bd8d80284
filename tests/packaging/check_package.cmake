# cmake -DBINARY_DIR=<build folder> -DSOURCE_DIR=<source folder> -DWORK_DIR=<scratch folder>
#       -DVERSION=<a.b.c.d> -DBINDIR=<CMAKE_INSTALL_BINDIR> -DPICTUREDIR=<folder of tavrin.png>
#       -DDATADIR=<CMAKE_INSTALL_DATADIR> -DMANDIR=<CMAKE_INSTALL_MANDIR>
#       -DAPPSTREAM_ID=<TAVRIN_APPSTREAM_ID, Linux only> -P check_package.cmake
#
# Checks the package configuration CMake wrote (version, Start-menu entry, per-user installer,
# the Debian package's name and dependencies, the package target), then installs the build into
# WORK_DIR and checks the install manifest: on Windows the picture beside the executable, on
# Linux exactly the files of the Debian package, no more (no stand-in, test or benchmark), with
# the change log and the AppStream release at the project's version. Needs the tavrin executable
# built.

cmake_minimum_required(VERSION 3.25)

foreach(var BINARY_DIR SOURCE_DIR BINDIR PICTUREDIR DATADIR MANDIR WORK_DIR VERSION)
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
expect("Debian package name" "${CPACK_DEBIAN_PACKAGE_NAME}" "tavrin")
expect("Debian library dependencies worked out" "${CPACK_DEBIAN_PACKAGE_SHLIBDEPS}" "ON")
expect("Debian dependencies written by hand" "${CPACK_DEBIAN_PACKAGE_DEPENDS}"
    "qt6-translations-l10n")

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
if(CMAKE_HOST_WIN32)
    # Besides these, the DLLs and plugins Qt's deploy support finds.
    set(expected "${BINDIR}/tavrin.exe" "${PICTUREDIR}/tavrin.png")
else()
    set(expected
        "${BINDIR}/tavrin"
        "${PICTUREDIR}/tavrin.png"
        "${DATADIR}/applications/tavrin.desktop"
        "${DATADIR}/metainfo/${APPSTREAM_ID}.metainfo.xml"
        "${MANDIR}/man1/tavrin.1.gz"
        "${DATADIR}/doc/tavrin/copyright"
        "${DATADIR}/doc/tavrin/changelog.gz")
    foreach(size 16 22 24 32 48 64 128 256)
        list(APPEND expected "${DATADIR}/icons/hicolor/${size}x${size}/apps/tavrin.png")
    endforeach()
endif()
foreach(file ${expected})
    set(path "${prefix}/${file}")
    if(NOT path IN_LIST installed)
        list(APPEND problems "the install manifest lacks ${path}")
    elseif(NOT EXISTS "${path}")
        list(APPEND problems "${path} is listed but was not installed")
    else()
        message(STATUS "ok      installed ${file}")
    endif()
endforeach()
if(NOT CMAKE_HOST_WIN32)
    foreach(path ${installed})
        string(REPLACE "${prefix}/" "" file "${path}")
        if(NOT file IN_LIST expected)
            list(APPEND problems "${file} is installed but does not belong to the package")
        endif()
    endforeach()

    # The newest entry of the change log and the newest AppStream release are this version.
    file(STRINGS "${SOURCE_DIR}/packaging/linux/changelog" first_line LIMIT_COUNT 1)
    string(REGEX MATCH "^tavrin \\(([^)]*)\\)" _ "${first_line}")
    expect("change log's newest version" "${CMAKE_MATCH_1}" "${VERSION}")
    file(READ "${SOURCE_DIR}/packaging/linux/tavrin.metainfo.xml.in" metainfo)
    string(REGEX MATCH "<release version=\"([^\"]*)\"" _ "${metainfo}")
    expect("AppStream's newest release" "${CMAKE_MATCH_1}" "${VERSION}")
endif()

if(problems)
    list(JOIN problems "\n  " problem_text)
    message(FATAL_ERROR "Packaging:\n  ${problem_text}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
