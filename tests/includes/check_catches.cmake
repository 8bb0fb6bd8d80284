# cmake -DROOT=<project> -P check_catches.cmake
#
# Runs the include check (cmake/CheckIncludes.cmake) on the small tree beside this file, whose
# src/ breaks each of its rules once and keeps to them in foundation/, and fails unless the
# check fails with each break reported and nothing else.
cmake_minimum_required(VERSION 3.25)

execute_process(
    COMMAND "${CMAKE_COMMAND}" -DROOT=${CMAKE_CURRENT_LIST_DIR}
            -P "${ROOT}/cmake/CheckIncludes.cmake"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(rc EQUAL 0)
    message(FATAL_ERROR "The include check passed a tree that breaks its rules:\n${out}")
endif()

set(expected
    [[src/controls/low.h: #include "mainwindow/window.h": controls does not build on mainwindow]]
    [[src/mainwindow/window.h: #include "stationdetail/station.h": mainwindow does not build on stationdetail]]
    [[src/mainwindow/: a circle of includes: pane -> window -> pane]]
    [[src/stationdetail/station.h: #include "stationdetail/strip.h": a header of its own folder]]
    [[src/stationdetail/strip.h: #include "../controls/low.h": a relative path]]
    [[5 includes break the layers]])
set(missing "")
foreach(line IN LISTS expected)
    string(FIND "${out}" "${line}" at)
    if(at EQUAL -1)
        list(APPEND missing "${line}")
    endif()
endforeach()
if(missing)
    list(JOIN missing "\n" missing)
    message(FATAL_ERROR "The include check did not report:\n${missing}\nIt said:\n${out}")
endif()
