# What `cmake --install` puts where (prefix /usr/local unless told otherwise):
# the executable in bin/, the recognition worker in libexec/, the desktop
# entry, icons, AppStream metainfo and man page under share/.
include(GNUInstallDirs)

set(VELKIN_APP_ID org.velkinsnap.VelkinSnap)
set(VELKIN_DATA_DIR ${PROJECT_SOURCE_DIR}/data)
set(VELKIN_GENERATED_DIR ${PROJECT_BINARY_DIR}/data)

# The worker is looked for next to the executable (a build tree), then at
# this path relative to it (an installation under any prefix).
file(RELATIVE_PATH VELKIN_LIBEXEC_FROM_BIN ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBEXECDIR})
target_compile_definitions(velkin_recognition PRIVATE VELKIN_LIBEXEC_FROM_BIN="${VELKIN_LIBEXEC_FROM_BIN}")

install(TARGETS velkin-snap RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS velkin-snap-ocr-worker RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR})

# Exec names the installed executable by its full path, which is only known
# at install time: cpack installs under its own prefix.
install(CODE "
    include(\"${PROJECT_SOURCE_DIR}/cmake/DesktopEntry.cmake\")
    velkin_write_desktop_entry(\"${VELKIN_DATA_DIR}/velkin-snap.desktop.in\"
        \"${VELKIN_GENERATED_DIR}/${VELKIN_APP_ID}.desktop\"
        \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/velkin-snap\")
")
install(FILES ${VELKIN_GENERATED_DIR}/${VELKIN_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

configure_file(${VELKIN_DATA_DIR}/${VELKIN_APP_ID}.metainfo.xml ${VELKIN_GENERATED_DIR}/${VELKIN_APP_ID}.metainfo.xml
    @ONLY)
install(FILES ${VELKIN_GENERATED_DIR}/${VELKIN_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

configure_file(${VELKIN_DATA_DIR}/velkin-snap.1 ${VELKIN_GENERATED_DIR}/velkin-snap.1 @ONLY)
install(FILES ${VELKIN_GENERATED_DIR}/velkin-snap.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The icon: the SVG itself, and PNGs rendered from it at build time for
# desktops and menus that do not scale SVGs.
set(VELKIN_ICON_SVG ${VELKIN_DATA_DIR}/icons/${VELKIN_APP_ID}.svg)
install(FILES ${VELKIN_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
find_program(RSVG_CONVERT rsvg-convert)
if(RSVG_CONVERT)
    set(VELKIN_ICON_PNGS)
    foreach(size 16 22 24 32 48 64 128 256 512)
        set(png ${VELKIN_GENERATED_DIR}/icons/${size}x${size}/${VELKIN_APP_ID}.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${VELKIN_GENERATED_DIR}/icons/${size}x${size}
            COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${VELKIN_ICON_SVG}
            DEPENDS ${VELKIN_ICON_SVG}
            COMMENT "Rendering the ${size}x${size} icon" VERBATIM)
        list(APPEND VELKIN_ICON_PNGS ${png})
        install(FILES ${png} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(velkin_icons ALL DEPENDS ${VELKIN_ICON_PNGS})
else()
    message(WARNING "rsvg-convert (librsvg2-bin) not found: only the SVG icon is installed")
endif()
