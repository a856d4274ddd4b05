# A module the programs load on first use: a Qt plugin named FILE_NAME (no
# "lib"), built beside the programs, where they look for it, and installed
# beside them by brevion_install_packaging(). INTERFACE_DIR is the folder of the
# interface header it implements; it links Qt and system libraries only.
function(brevion_add_module target)
    cmake_parse_arguments(ARG "" "FILE_NAME;INTERFACE_DIR" "SOURCES" ${ARGN})
    add_library(${target} MODULE ${ARG_SOURCES})
    set_target_properties(${target} PROPERTIES
        PREFIX "" OUTPUT_NAME ${ARG_FILE_NAME}
        LIBRARY_OUTPUT_DIRECTORY "${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
    target_include_directories(${target} PRIVATE "${CMAKE_CURRENT_SOURCE_DIR}" "${ARG_INTERFACE_DIR}")
    brevion_set_warnings(${target})
    set_property(GLOBAL APPEND PROPERTY BREVION_MODULES ${target})
endfunction()
