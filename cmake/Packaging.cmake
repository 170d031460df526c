# `cpack -G DEB` in the build folder makes a Debian package of what
# cmake/Install.cmake installs, under /usr. Library dependencies come from
# dpkg-shlibdeps; the rest is what the app loads without linking it.
set(CPACK_PACKAGE_NAME velkin-snap)
set(CPACK_PACKAGE_VENDOR "Velkin Snap")
set(CPACK_PACKAGE_CONTACT "Velkin Snap developers <dev@velkinsnap.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "tray screenshot utility for Linux desktops")
set(CPACK_PACKAGE_DESCRIPTION
    "Snap a dragged area, one window or the whole screen by global shortcut, from the tray panel or from \
the command line, mark it up in an editor, and recognise its text. Scripts can write a capture to a file or \
the clipboard and read the outcome from the exit status.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded, not linked: the X11 platform plugin, the SVG icon and image plugins,
# English recognition data; and the icon theme's folders.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, libqt6svg6, tesseract-ocr-eng, hicolor-icon-theme")
# TIFF on the clipboard; Qt's Wayland platform for Wayland sessions.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-image-formats-plugins, qt6-wayland, wl-clipboard")
include(CPack)
