# Runs at install time: writes share/applications/com.korvan.app.desktop, whose Exec names the
# installed bundle's executable. The path is quoted whole; characters that would need escapes
# inside the quotes are refused rather than risk an entry that starts something else.
set(program "${CMAKE_INSTALL_PREFIX}/${KORVAN_BUNDLE}/Contents/MacOS/korvan")
if(NOT IS_ABSOLUTE "${CMAKE_INSTALL_PREFIX}")
    message(FATAL_ERROR "the install prefix must be an absolute path: ${CMAKE_INSTALL_PREFIX}")
endif()
if(program MATCHES "[\"`$%\\\\\n\t]")
    message(FATAL_ERROR "a desktop entry cannot name ${program}: choose a prefix without "
        "quotes, backquotes, dollar or percent signs, backslashes or control characters")
endif()
set(KORVAN_EXEC "\"${program}\"")
configure_file(${KORVAN_DESKTOP_TEMPLATE} ${KORVAN_STAGING_DIR}/com.korvan.app.desktop @ONLY)
file(INSTALL ${KORVAN_STAGING_DIR}/com.korvan.app.desktop
    DESTINATION "${CMAKE_INSTALL_PREFIX}/share/applications")
