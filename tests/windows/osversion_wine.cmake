# cmake -DSOURCE_DIR=<project> -DRC_DIR=<configured resources> -DWORK_DIR=<scratch folder>
#       -P osversion_wine.cmake
#
# Runs the Windows version query for real: cross-compiles the Qt-free Windows sources of the
# query into osversion_probe.exe, with the client's own resources (icon, version and the manifest
# as resource 1, exactly as tavrin.exe carries them), and runs it under Wine in a prefix of its
# own inside WORK_DIR, with each Windows profile set explicitly in Wine's registry:
#
#   Windows 7                     "Windows 6.1 (7601)"
#   Windows 10                    "Windows 10.0 (<build>)", the build Wine's own "ver" reports
#   Windows 10, no manifest       "Windows 6.2 (9200)": what the manifest's supportedOS ids prevent
#   a missing function or module  "Function not found: <function> in <module>"
#
# Nothing is skipped: a missing tool or a Wine that cannot start fails with its own message.
# Debian packages: g++-mingw-w64-x86-64-posix, binutils-mingw-w64-x86-64, wine64, wine
# (scripts/deps installs them).

cmake_minimum_required(VERSION 3.25)

foreach(var SOURCE_DIR RC_DIR WORK_DIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "${var} is not set (see the usage line of ${CMAKE_CURRENT_LIST_FILE})")
    endif()
endforeach()

find_program(MINGW_CXX NAMES x86_64-w64-mingw32-g++ x86_64-w64-mingw32-g++-posix
    x86_64-w64-mingw32-g++-win32)
find_program(MINGW_WINDRES NAMES x86_64-w64-mingw32-windres)
# Debian keeps the 64-bit loader out of PATH; its "wine" script insists on a 32-bit Wine too.
find_program(WINE NAMES wine64 wine PATHS /usr/lib/wine /usr/lib64/wine)
if(NOT MINGW_CXX OR NOT MINGW_WINDRES OR NOT WINE)
    message(FATAL_ERROR
        "Tools missing (x86_64-w64-mingw32-g++: ${MINGW_CXX}, x86_64-w64-mingw32-windres: "
        "${MINGW_WINDRES}, wine64 or wine: ${WINE}). Run scripts/deps, which installs "
        "g++-mingw-w64-x86-64-posix, binutils-mingw-w64-x86-64, wine64 and wine.")
endif()
get_filename_component(wine_dir "${WINE}" DIRECTORY)
find_program(WINESERVER NAMES wineserver64 wineserver HINTS "${wine_dir}" NO_CACHE)

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

# --- Build -------------------------------------------------------------------------------------
function(run_or_fail what)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK_DIR}"
        RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "${what} failed (${rc}):\n${out}")
    endif()
endfunction()

run_or_fail("windres of ${RC_DIR}/tavrin.rc"
    "${MINGW_WINDRES}" "--preprocessor=${MINGW_CXX}" --preprocessor-arg=-E
    --preprocessor-arg=-xc --preprocessor-arg=-DRC_INVOKED
    -I "${RC_DIR}" -O coff -i "${RC_DIR}/tavrin.rc" -o "${WORK_DIR}/tavrin_rc.o")

# Compiled once, linked twice: with the resources and without them. Static, so that the program
# needs no MinGW runtime DLLs inside the prefix.
set(sources
    "${SOURCE_DIR}/tests/windows/osversion_probe.cpp"
    "${SOURCE_DIR}/src/foundation/osversion_win.cpp"
    "${SOURCE_DIR}/src/foundation/osversion_text.cpp")
run_or_fail("Compiling the version query"
    "${MINGW_CXX}" -std=c++20 -O1 -Wall -Wextra -Wpedantic -Werror -DUNICODE -D_UNICODE
    -I "${SOURCE_DIR}/src" -c ${sources})
set(objects osversion_probe.o osversion_win.o osversion_text.o)
run_or_fail("Linking osversion_probe.exe"
    "${MINGW_CXX}" -static ${objects} tavrin_rc.o -o osversion_probe.exe)
run_or_fail("Linking osversion_probe_nomanifest.exe"
    "${MINGW_CXX}" -static ${objects} -o osversion_probe_nomanifest.exe)

# --- Wine --------------------------------------------------------------------------------------
# A prefix of this run alone, no window system, no debug channels, and no offer to install the
# .NET or HTML engines Wine would otherwise prompt for while creating the prefix.
set(ENV{WINEPREFIX} "${WORK_DIR}/prefix")
set(ENV{WINEARCH} win64)
set(ENV{WINEDEBUG} -all)
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=;winemenubuilder.exe=d")
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})

# Stops this prefix's wineserver (and nothing else): it would linger for a few seconds otherwise.
function(stop_wine)
    if(WINESERVER)
        execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET TIMEOUT 30)
    endif()
endfunction()

function(fail text)
    stop_wine()
    message(FATAL_ERROR "${text}")
endfunction()

# Runs a Windows program under Wine; its standard output, stripped of the line ends Windows
# programs write, goes to out_var. The output goes through files, not pipes: the wineserver and
# the services the first run starts inherit them and would hold a pipe open for seconds.
function(wine out_var)
    set(out_file "${WORK_DIR}/wine.out")
    set(err_file "${WORK_DIR}/wine.err")
    execute_process(COMMAND "${WINE}" ${ARGN} WORKING_DIRECTORY "${WORK_DIR}" TIMEOUT 120
        RESULT_VARIABLE rc OUTPUT_FILE "${out_file}" ERROR_FILE "${err_file}")
    file(READ "${out_file}" out)
    file(READ "${err_file}" err)
    string(REPLACE "\r" "" out "${out}")
    string(STRIP "${out}" out)
    set(${out_var} "${out}" PARENT_SCOPE)
    set(${out_var}_rc "${rc}" PARENT_SCOPE)
    set(${out_var}_err "${err}" PARENT_SCOPE)
endfunction()

function(set_windows_version profile)
    # The first call creates the prefix, which is most of this test's time.
    wine(out reg add "HKCU\\Software\\Wine" /v Version /d ${profile} /f)
    if(NOT out_rc EQUAL 0)
        fail("Wine could not start or set the Windows version ${profile} (${out_rc}):\n${out}\n${out_err}")
    endif()
endfunction()

set(problems "")
macro(expect what actual expected)
    if("${actual}" STREQUAL "${expected}")
        message(STATUS "ok      ${what}: ${actual}")
    else()
        message(STATUS "FAILED  ${what}: \"${actual}\", expected \"${expected}\"")
        list(APPEND problems "${what}")
    endif()
endmacro()

wine(wine_version --version)
message(STATUS "Wine ${wine_version} (${WINE})")

set_windows_version(win7)
# One wineserver for the rest of the run: by default it quits a few seconds after the last
# program, and starting it and Wine's services again costs more than the programs themselves.
if(WINESERVER)
    execute_process(COMMAND "${WINESERVER}" -p OUTPUT_QUIET ERROR_QUIET TIMEOUT 30)
endif()
wine(text osversion_probe.exe)
expect("Windows 7" "${text}" "Windows 6.1 (7601)")

set_windows_version(win10)
# Wine's own command interpreter names the build Wine reports for this profile.
wine(ver cmd /c ver)
if(NOT ver MATCHES "10\\.0\\.([0-9]+)")
    fail("\"cmd /c ver\" under the Windows 10 profile printed \"${ver}\" (${ver_rc}):\n${ver_err}")
endif()
set(wine_build "${CMAKE_MATCH_1}")
if(wine_build LESS 10240)
    list(APPEND problems "Wine's Windows 10 build ${wine_build} is older than the first release")
endif()
wine(text osversion_probe.exe Kernel32 GetVersionExTavrin tavrin_missing GetVersionExA)
string(REPLACE "\n" ";" lines "${text}")
list(APPEND lines "" "" "") # so that a short output reads as empty lines, not an error
list(GET lines 0 version_text)
list(GET lines 1 missing_function)
list(GET lines 2 missing_module)
expect("Windows 10" "${version_text}" "Windows 10.0 (${wine_build})")
expect("missing function" "${missing_function}"
    "error: Function not found: GetVersionExTavrin in Kernel32")
expect("missing module" "${missing_module}"
    "error: Function not found: GetVersionExA in tavrin_missing")
wine(text osversion_probe_nomanifest.exe)
expect("Windows 10, program without the manifest" "${text}" "Windows 6.2 (9200)")

stop_wine()
if(problems)
    list(JOIN problems ", " problem_text)
    message(FATAL_ERROR "The version query under Wine gave wrong results: ${problem_text}")
endif()
# The prefix is several hundred megabytes; a failed run keeps it for a look.
file(REMOVE_RECURSE "${WORK_DIR}")
