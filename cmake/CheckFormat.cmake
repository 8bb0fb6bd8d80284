# Fails when a C++ source of the project does not match .clang-format.
find_program(CLANG_FORMAT NAMES clang-format clang-format-14)
if(NOT CLANG_FORMAT)
    message(FATAL_ERROR "clang-format is not installed: run scripts/deps")
endif()
file(GLOB_RECURSE sources RELATIVE "${ROOT}"
    "${ROOT}/src/*.cpp" "${ROOT}/src/*.h" "${ROOT}/standin/*.cpp" "${ROOT}/standin/*.h"
    "${ROOT}/tests/*.cpp" "${ROOT}/tests/*.h" "${ROOT}/bench/*.cpp" "${ROOT}/fuzz/*.cpp")
execute_process(COMMAND "${CLANG_FORMAT}" --dry-run -Werror ${sources}
                WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE rc ERROR_VARIABLE report OUTPUT_QUIET)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Not formatted as .clang-format says (run clang-format -i):\n${report}")
endif()
