# The icon set, the global hotkey's X11 connection, and the files that make the program known
# to the desktop: its menu entry, its icon and the file type of its databases.

# The library-target form of qt_add_resources keeps the icons inside the static library.
set(quillon_icons about.svg copy.svg cut.svg delete.svg first.svg help.svg last.svg mail.svg new.svg next.svg paste.svg previous.svg quillon.svg save.svg tray-attention.svg tray-normal.svg)
list(TRANSFORM quillon_icons PREPEND ${CMAKE_CURRENT_LIST_DIR}/icons/)
qt_add_resources(quillon_ui icons
    PREFIX "/icons"
    BASE ${CMAKE_CURRENT_LIST_DIR}/icons
    FILES ${quillon_icons}
)

# The global hotkey grabs its key on the X server through xcb.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
target_link_libraries(quillon_ui PRIVATE PkgConfig::XCB)

install(FILES ${CMAKE_CURRENT_LIST_DIR}/quillon.desktop DESTINATION share/applications)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/icons/quillon.svg
        DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/quillon-mime.xml
        DESTINATION share/mime/packages)
