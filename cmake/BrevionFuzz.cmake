# brevion_add_fuzzer(NAME SOURCES ... LIBS ... SEEDS dir)
#
# Each fuzz entry point (LLVMFuzzerTestOneInput) is built twice:
#  - with BREVION_FUZZ=ON (clang) as a real libFuzzer target;
#  - always, under the ordinary compiler, as a CTest smoke test that runs the
#    entry point over the seed files and a fixed set of pseudo-random inputs.
#
# With BREVION_FUZZ=ON every library is compiled with coverage feedback and the
# sanitizers, not only the harness: the fuzzer can only steer towards code it sees,
# and a fault is only caught where the sanitizers are compiled in. The libFuzzer
# runtime (its main) is linked into the fuzz programs alone.
if(BREVION_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "BREVION_FUZZ needs clang (cmake --preset fuzz)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
endif()

function(brevion_add_fuzzer)
    cmake_parse_arguments(F "" "NAME;SEEDS" "SOURCES;LIBS" ${ARGN})
    if(BREVION_FUZZ)
        add_executable(${F_NAME} ${F_SOURCES})
        target_link_options(${F_NAME} PRIVATE -fsanitize=fuzzer)
        target_link_libraries(${F_NAME} PRIVATE ${F_LIBS})
    endif()
    if(BREVION_BUILD_TESTS)
        add_executable(${F_NAME}_smoke ${F_SOURCES} "${PROJECT_SOURCE_DIR}/fuzz/SmokeMain.cpp")
        target_link_libraries(${F_NAME}_smoke PRIVATE ${F_LIBS})
        brevion_set_warnings(${F_NAME}_smoke)
        brevion_register_test(NAME ${F_NAME}_smoke COMMAND $<TARGET_FILE:${F_NAME}_smoke> "${F_SEEDS}"
                              LABELS fuzz TIMEOUT 300)
    endif()
endfunction()
