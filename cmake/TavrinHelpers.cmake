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

# tavrin_add_test(name SOURCES a.cpp b.cpp [LIBS x y] [WINDOW_MANAGER] [REMOTE_STANDIN]
#                 [SCREENS file.json])
# Builds a Qt Test executable linked with the whole client (tavrin_app and the layers below it)
# and registers it with CTest.
# Every test runs headless with a throwaway home and Documents folder of its own, so no test
# ever touches the user's real settings file. WINDOW_MANAGER runs it on a virtual X display of
# its own with a window manager instead of the offscreen platform, for what only a window
# system shows (titles, frames). Headless suites see the screens of SCREENS (the offscreen
# platform's configuration file, in tests/support/screens/), by default one 1920 x 1080
# desktop, on which every window has room for its designed size. REMOTE_STANDIN runs it beside this build's tavrin-standin in
# control mode, for a suite linked with the stand-in's proxy library.
function(tavrin_add_test name)
    cmake_parse_arguments(T "WINDOW_MANAGER;REMOTE_STANDIN" "SCREENS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE tavrin_app Qt6::Test ${T_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
    tavrin_strict(${name})
    set(home "${CMAKE_CURRENT_BINARY_DIR}/home/${name}")
    if(NOT T_SCREENS)
        set(T_SCREENS desktop.json)
    endif()
    set(platform
        QT_QPA_PLATFORM=offscreen:configfile=${PROJECT_SOURCE_DIR}/tests/support/screens/${T_SCREENS})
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

# tavrin_layer(tavrin_<folder> deps...): the library of one folder of src/. Its sources include
# the headers of their own folder by name and those of the libraries below as "folder/file.h".
# Each library publishes an include root of its own that holds nothing but a link to its folder,
# so a source finds only the headers of its own folder and of the libraries it links. Where the
# build folder cannot hold a link, the root is src/ itself and the ctest include_layers alone
# keeps the layers. The build settings every layer shares are public.
function(tavrin_layer target)
    string(REGEX REPLACE "^tavrin_" "" folder ${target})
    set(root ${PROJECT_BINARY_DIR}/include/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} RESULT failed SYMBOLIC)
    if(failed)
        set(root ${PROJECT_SOURCE_DIR}/src)
    endif()
    tavrin_strict(${target})
    target_include_directories(${target} PUBLIC ${root})
    target_link_libraries(${target} PUBLIC ${ARGN})
endfunction()
