# One function registers every test with its labels, time-out and environment.
#
# brevion_add_test(NAME tst_x SOURCES a.cpp ... LIBS lib ... [LABELS unit;device]
#                  [TIMEOUT seconds] [ENV "VAR=value" ...] [TIME_SCALE factor])
#   builds a QtTest executable and registers it.
#
# brevion_register_test(NAME n COMMAND exe args... [LABELS ...] [TIMEOUT s] [ENV ...])
#   registers an existing command with the same environment.
#
# Every test runs through RunTest.cmake, which gives it a fresh private data
# folder (BREVION_DATA_DIR), HOME, XDG folders and runtime folder under the
# build tree, so no test ever sees the user's settings or another test's files.

set(BREVION_TEST_SCRATCH "${CMAKE_BINARY_DIR}/test-scratch")

function(brevion_register_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT;TIME_SCALE" "COMMAND;LABELS;ENV" ${ARGN})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 120)
    endif()
    if(NOT T_TIME_SCALE)
        set(T_TIME_SCALE 1)
    endif()
    set(scratch "${BREVION_TEST_SCRATCH}/${T_NAME}")
    add_test(NAME ${T_NAME}
             COMMAND ${CMAKE_COMMAND} -DSCRATCH=${scratch} -P "${PROJECT_SOURCE_DIR}/cmake/RunTest.cmake" -- ${T_COMMAND})
    set(env
        "QT_QPA_PLATFORM=offscreen"
        "QT_LOGGING_RULES=qt.bluetooth*=false"
        "XDG_RUNTIME_DIR=${scratch}/runtime"
        "HOME=${scratch}/home"
        "XDG_CONFIG_HOME=${scratch}/home/.config"
        "XDG_DATA_HOME=${scratch}/home/.local/share"
        "XDG_CACHE_HOME=${scratch}/home/.cache"
        "BREVION_DATA_DIR=${scratch}/data"
        "BREVION_TIME_SCALE=${T_TIME_SCALE}"
        "BREVION_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
        "BREVION_BINARY_DIR=${CMAKE_BINARY_DIR}"
        "LC_ALL=C.UTF-8"
        ${T_ENV})
    set_tests_properties(${T_NAME} PROPERTIES
        LABELS "${T_LABELS}"
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "${env}")
endfunction()

function(brevion_add_test)
    cmake_parse_arguments(T "" "NAME;TIMEOUT;TIME_SCALE" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    add_executable(${T_NAME} ${T_SOURCES})
    target_link_libraries(${T_NAME} PRIVATE Qt6::Test brevion_test_support ${T_LIBS})
    brevion_set_warnings(${T_NAME})
    set(extra)
    if(T_TIMEOUT)
        list(APPEND extra TIMEOUT ${T_TIMEOUT})
    endif()
    if(T_TIME_SCALE)
        list(APPEND extra TIME_SCALE ${T_TIME_SCALE})
    endif()
    brevion_register_test(NAME ${T_NAME} COMMAND $<TARGET_FILE:${T_NAME}>
                          LABELS ${T_LABELS} ENV ${T_ENV} ${extra})
endfunction()
