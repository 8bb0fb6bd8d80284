# cmake -DMANIFEST=<tavrin.manifest> -DVERSION=<a.b.c.d> -P check_manifest.cmake
#
# A manifest that is not well-formed XML stops the executable from starting at all, and a missing
# compatibility entry makes Windows report an older version to the program: check both here.

cmake_minimum_required(VERSION 3.25)

find_program(XMLLINT NAMES xmllint)
if(NOT XMLLINT)
    message(FATAL_ERROR "xmllint is not installed (Debian package libxml2-utils).")
endif()

execute_process(COMMAND "${XMLLINT}" --noout "${MANIFEST}"
    RESULT_VARIABLE rc ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${MANIFEST} is not well-formed XML:\n${out}")
endif()

set(problems "")

# Prints the string value of an XPath expression; elements are matched by local name, since each
# part of the manifest lives in a namespace of its own.
function(manifest_value out xpath)
    execute_process(COMMAND "${XMLLINT}" --xpath "string(${xpath})" "${MANIFEST}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE value ERROR_QUIET)
    string(STRIP "${value}" value)
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

macro(expect_value xpath expected)
    manifest_value(actual "${xpath}")
    if(NOT actual STREQUAL "${expected}")
        list(APPEND problems "${xpath}: \"${actual}\", expected \"${expected}\"")
    endif()
endmacro()

# Windows 7, 8, 8.1, and 10/11, in any order.
set(expected_os
    {35138b9a-5d96-4fbd-8e2d-a2440225f93a}
    {4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}
    {1f676c76-80e1-4239-95bb-83d0f6d0da78}
    {8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a})
execute_process(COMMAND "${XMLLINT}" --xpath "//*[local-name()='supportedOS']/@Id" "${MANIFEST}"
    OUTPUT_VARIABLE ids ERROR_QUIET)
string(TOLOWER "${ids}" ids)
string(REGEX MATCHALL "{[0-9a-f-]+}" found_os "${ids}")
list(SORT found_os)
list(SORT expected_os)
if(NOT found_os STREQUAL expected_os)
    list(APPEND problems "supportedOS ids: ${found_os}, expected ${expected_os}")
endif()

set(app "/*[local-name()='assembly']/*[local-name()='assemblyIdentity']")
set(controls "//*[local-name()='dependentAssembly']/*[local-name()='assemblyIdentity']")
expect_value("${app}/@version" "${VERSION}")
expect_value("//*[local-name()='requestedExecutionLevel']/@level" "asInvoker")
expect_value("${controls}/@name" "Microsoft.Windows.Common-Controls")
expect_value("${controls}/@version" "6.0.0.0")
expect_value("//*[local-name()='dpiAwareness']" "permonitorv2,permonitor")
expect_value("//*[local-name()='dpiAware']" "true/pm")

if(problems)
    list(JOIN problems "\n  " problem_text)
    message(FATAL_ERROR "${MANIFEST}:\n  ${problem_text}")
endif()
message(STATUS "ok      ${MANIFEST}")
