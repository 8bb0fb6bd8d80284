# Compiler settings shared by every target of the project.
function(tavrin_strict target)
    if(MSVC)
        target_compile_options(${target} PRIVATE /W4 /utf-8)
        if(TAVRIN_WERROR)
            target_compile_options(${target} PRIVATE /WX)
        endif()
    else()
        target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
        if(TAVRIN_WERROR)
            target_compile_options(${target} PRIVATE -Werror)
        endif()
    endif()
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING
        QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)
endfunction()

if(TAVRIN_SANITIZE AND NOT MSVC)
    add_compile_options(-fsanitize=${TAVRIN_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=${TAVRIN_SANITIZE})
endif()

# tavrin_add_test(name SOURCES a.cpp b.cpp [LIBS x y] [WINDOW_MANAGER] [REMOTE_STANDIN])
# Builds a Qt Test executable linked with the core library and registers it with CTest.
# Every test runs headless with a throwaway home and Documents folder of its own, so no test
# ever touches the user's real settings file. WINDOW_MANAGER runs it on a virtual X display of
# its own with a window manager instead of the offscreen platform, for what only a window
# system shows (titles, frames). REMOTE_STANDIN runs it beside this build's tavrin-standin in
# control mode, for a suite linked with the stand-in's proxy library.
function(tavrin_add_test name)
    cmake_parse_arguments(T "WINDOW_MANAGER;REMOTE_STANDIN" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE tavrin_core Qt6::Test ${T_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    tavrin_strict(${name})
    set(home "${CMAKE_CURRENT_BINARY_DIR}/home/${name}")
    set(platform QT_QPA_PLATFORM=offscreen)
    set(display "")
    if(T_WINDOW_MANAGER)
        set(platform QT_QPA_PLATFORM=xcb)
        set(display sh ${PROJECT_SOURCE_DIR}/tests/support/with-window-manager)
    endif()
    if(T_REMOTE_STANDIN)
        list(APPEND display sh ${PROJECT_SOURCE_DIR}/tests/support/run-with-remote-standin
            $<TARGET_FILE:tavrin-standin>)
        add_dependencies(${name} tavrin-standin)
    endif()
    add_test(NAME ${name}
        COMMAND ${CMAKE_COMMAND} -E env
            ${platform} LANG=C.UTF-8 HOME=${home}
            XDG_CONFIG_HOME=${home}/.config XDG_DATA_HOME=${home}/.local/share
            XDG_RUNTIME_DIR=${home}/run
            TAVRIN_DOCUMENTS_DIR=${home}/Documents
            ${display} ${CMAKE_COMMAND} -DHOME=${home} -DEXE=$<TARGET_FILE:${name}>
            -P ${PROJECT_SOURCE_DIR}/cmake/RunTest.cmake)
    set_tests_properties(${name} PROPERTIES TIMEOUT 300)
endfunction()

# tavrin_layer(target deps...): one library of the client's layer stack. Sources include each
# other as "folder/file.h" from src/; the build settings every layer shares are public.
function(tavrin_layer target)
    tavrin_strict(${target})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${ARGN})
endfunction()
