# Installation layout and the Debian package.
#
# Linux: the programs live in lib/brevion-connect/ with their lang/ folder beside
# them, bin/ holds links to them and the installation file is
# /etc/brevion-connect/installation.ini (the programs look beside themselves
# first, then there). Windows: everything in the installation folder.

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
    # The modules the programs load on first use (brevion_add_module: hardware,
    # network, charts, database), beside them where they look for them.
    get_property(modules GLOBAL PROPERTY BREVION_MODULES)
    foreach(module IN LISTS modules)
        install(TARGETS ${module} LIBRARY DESTINATION ${BREVION_INSTALL_BINDIR})
    endforeach()

    if(WIN32)
        install(DIRECTORY "${PROJECT_SOURCE_DIR}/lang/" DESTINATION "${BREVION_INSTALL_BINDIR}/lang"
                PATTERN "keys.txt" EXCLUDE)
    else()
        # Pictures and texts are architecture-independent data: they live under share/,
        # and the programs still find them in lang/ beside themselves through a link.
        install(DIRECTORY "${PROJECT_SOURCE_DIR}/lang/" DESTINATION share/brevion-connect/lang
                PATTERN "keys.txt" EXCLUDE)
        file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/install-links")
        file(CREATE_LINK "../../share/brevion-connect/lang" "${CMAKE_BINARY_DIR}/install-links/lang" SYMBOLIC)
        install(FILES "${CMAKE_BINARY_DIR}/install-links/lang" DESTINATION ${BREVION_INSTALL_BINDIR})
    endif()
    if(WIN32)
        install(FILES "${PROJECT_SOURCE_DIR}/packaging/installation.ini" DESTINATION ${BREVION_INSTALL_BINDIR}
                PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    else()
        # An absolute destination: stage with DESTDIR (cpack does) rather than --prefix.
        install(FILES "${PROJECT_SOURCE_DIR}/packaging/installation.ini" DESTINATION /etc/brevion-connect
                PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
        install(FILES "${PROJECT_SOURCE_DIR}/packaging/brevion-connect.desktop" DESTINATION share/applications)
        install(FILES "${PROJECT_SOURCE_DIR}/packaging/brevion-connect-sendmode.desktop"
                DESTINATION share/brevion-connect/autostart)
        install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/brevion-connect.svg"
                DESTINATION share/icons/hicolor/scalable/apps)
        foreach(size IN ITEMS 16 32 48 64 128 256)
            install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/brevion-connect-${size}.png"
                    DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME brevion-connect.png)
        endforeach()
        install(FILES "${PROJECT_SOURCE_DIR}/packaging/brevion-cli.bash" DESTINATION share/bash-completion/completions
                RENAME brevion-cli)

        # Debian wants the changelog and the manual pages compressed at the highest level, without a time stamp.
        set(generated "${CMAKE_BINARY_DIR}/packaging/doc")
        file(MAKE_DIRECTORY "${generated}")
        foreach(source IN ITEMS debian/changelog man/brevion-connect.1 man/brevion-cli.1 man/brevion-pump-sim.1)
            get_filename_component(name "${source}" NAME)
            execute_process(COMMAND gzip -9nc "${PROJECT_SOURCE_DIR}/packaging/${source}"
                            OUTPUT_FILE "${generated}/${name}.gz" RESULT_VARIABLE gzipped)
            if(NOT gzipped EQUAL 0)
                message(FATAL_ERROR "gzip failed on packaging/${source}")
            endif()
            if(name MATCHES "\\.1$")
                install(FILES "${generated}/${name}.gz" DESTINATION share/man/man1)
            endif()
        endforeach()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/packaging/debian/changelog"
                     "${PROJECT_SOURCE_DIR}/packaging/man/brevion-connect.1" "${PROJECT_SOURCE_DIR}/packaging/man/brevion-cli.1"
                     "${PROJECT_SOURCE_DIR}/packaging/man/brevion-pump-sim.1")
        install(FILES "${generated}/changelog.gz" "${PROJECT_SOURCE_DIR}/packaging/debian/copyright"
                DESTINATION share/doc/brevion-connect)
    endif()

    set(CPACK_PACKAGE_NAME "brevion-connect")
    set(CPACK_PACKAGE_VENDOR "Brevion")
    set(CPACK_PACKAGE_CONTACT "Brevion service tools <service-tools@brevion.example>")
    set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Service tool for Brevion alternating-pressure mattress pumps")
    # The extended description, wrapped as Debian shows it.
    set(CPACK_PACKAGE_DESCRIPTION
        "Brevion Connect finds the pump over Bluetooth serial, shows its live state,\ndownloads its event history, runs the guided conformity test, transfers\nparameters and firmware, and reports interventions to the back office.\n\nIncludes the command-line tool brevion-cli and the virtual pump\nbrevion-pump-sim for training.")
    set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
    set(CPACK_GENERATOR "DEB")
    set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
    set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
    set(CPACK_DEBIAN_PACKAGE_SECTION "utils")
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    # Plugins and files the libraries use at run time, which shlibdeps cannot see:
    # the SQLite driver of the service record (Qt Sql, which the database module
    # links, loads it by name), Qt's SVG image plugin that draws the pictures, and
    # Qt's own translations so its dialogs (Yes/No, file dialogs) speak the
    # window's language. libsodium is linked in statically.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6sql6-sqlite, libqt6svg6, qt6-translations-l10n")
    set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bluez")
    # Stripped programs: the debug information stays in the build tree.
    set(CPACK_STRIP_FILES ON)
    set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
        "${PROJECT_SOURCE_DIR}/packaging/debian/postinst;${PROJECT_SOURCE_DIR}/packaging/debian/postrm;${CMAKE_BINARY_DIR}/packaging/conffiles")
    set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
    file(WRITE "${CMAKE_BINARY_DIR}/packaging/conffiles" "/etc/brevion-connect/installation.ini\n")
    include(CPack)
endfunction()
