# `cmake --install`: the game as the bundle Korvan.app below lib/korvan (the folder an update
# replaces), its desktop entry in share/applications and its icons in share/icons/hicolor, where
# desktops look for them.
set(KORVAN_BUNDLE lib/korvan/Korvan.app)

function(korvan_configure_bundle_plist destination)
    set(BUNDLE_VERSION ${KORVAN_BUILT_VERSION})
    configure_file(${CMAKE_SOURCE_DIR}/tools/bundle/Info.plist.in ${destination} @ONLY)
endfunction()
korvan_configure_bundle_plist(${CMAKE_BINARY_DIR}/bundle/Info.plist)

install(TARGETS korvan RUNTIME DESTINATION ${KORVAN_BUNDLE}/Contents/MacOS)
install(FILES ${CMAKE_BINARY_DIR}/bundle/Info.plist DESTINATION ${KORVAN_BUNDLE}/Contents)
install(DIRECTORY ${KORVAN_ICON_DIR}/hicolor DESTINATION ${KORVAN_BUNDLE}/Contents/Resources/icons)
install(DIRECTORY ${KORVAN_ICON_DIR}/hicolor DESTINATION share/icons)
# The entry names the executable by its absolute path, known only once the prefix is final.
install(CODE "
    set(KORVAN_BUNDLE \"${KORVAN_BUNDLE}\")
    set(KORVAN_DESKTOP_TEMPLATE \"${CMAKE_SOURCE_DIR}/tools/bundle/com.korvan.app.desktop.in\")
    set(KORVAN_STAGING_DIR \"${CMAKE_BINARY_DIR}/bundle\")")
install(SCRIPT ${CMAKE_SOURCE_DIR}/cmake/InstallDesktopEntry.cmake)
