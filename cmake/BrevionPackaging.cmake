# Installation layout and the Debian package.
#
# Linux: the programs live in lib/brevion-connect/ with their lang/ folder and the
# installation file beside them (the program finds both beside its own file),
# and bin/ holds links to them. Windows: everything in the installation folder.

if(WIN32)
    set(BREVION_INSTALL_BINDIR ".")
else()
    set(BREVION_INSTALL_BINDIR "lib/brevion-connect")
endif()

function(brevion_install_packaging)
    foreach(program IN ITEMS brevion-connect brevion-cli brevion-pump-sim)
        if(TARGET ${program})
            install(TARGETS ${program} RUNTIME DESTINATION ${BREVION_INSTALL_BINDIR})
            if(NOT WIN32)
                set(link "${CMAKE_BINARY_DIR}/install-links/${program}")
                file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/install-links")
                file(CREATE_LINK "../${BREVION_INSTALL_BINDIR}/${program}" "${link}" SYMBOLIC)
                install(FILES "${link}" DESTINATION bin)
            endif()
        endif()
    endforeach()

    install(DIRECTORY "${PROJECT_SOURCE_DIR}/lang/" DESTINATION "${BREVION_INSTALL_BINDIR}/lang"
            PATTERN "keys.txt" EXCLUDE)
    install(FILES "${PROJECT_SOURCE_DIR}/packaging/installation.ini" DESTINATION ${BREVION_INSTALL_BINDIR}
            PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    if(NOT WIN32)
        install(FILES "${PROJECT_SOURCE_DIR}/packaging/brevion-connect.desktop" DESTINATION share/applications)
        install(FILES "${PROJECT_SOURCE_DIR}/packaging/brevion-connect-sendmode.desktop"
                DESTINATION share/brevion-connect/autostart)
        install(FILES "${PROJECT_SOURCE_DIR}/resources/logo.svg" DESTINATION share/icons/hicolor/scalable/apps
                RENAME brevion-connect.svg)
    endif()

    set(CPACK_PACKAGE_NAME "brevion-connect")
    set(CPACK_PACKAGE_VENDOR "Brevion")
    set(CPACK_PACKAGE_CONTACT "Brevion service tools <service-tools@brevion.example>")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Service tool for Brevion alternating-pressure mattress pumps")
    set(CPACK_PACKAGE_DESCRIPTION
        "Brevion Connect finds the pump over Bluetooth serial, shows its live state, downloads its event history, runs the guided conformity test and reports interventions to the back office. Includes brevion-cli and the virtual pump brevion-pump-sim.")
    set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
    set(CPACK_GENERATOR "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
        "${PROJECT_SOURCE_DIR}/packaging/debian/postinst;${PROJECT_SOURCE_DIR}/packaging/debian/postrm;${CMAKE_BINARY_DIR}/packaging/conffiles")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    file(WRITE "${CMAKE_BINARY_DIR}/packaging/conffiles" "/usr/${BREVION_INSTALL_BINDIR}/installation.ini\n")
    include(CPack)
endfunction()
