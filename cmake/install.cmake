# cmake --install: the programs with their wave files in a folder of their
# own (each reads its sounds from its own folder), commands in bin/ that
# point there, a desktop entry per program and the icon.
include(GNUInstallDirs)

set(DK_PROGRAM_DIR "${CMAKE_INSTALL_LIBDIR}/drevon-kaltis")
file(RELATIVE_PATH DK_BIN_TO_PROGRAMS
  "${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}"
  "${CMAKE_INSTALL_PREFIX}/${DK_PROGRAM_DIR}")

install(FILES ${DK_WAVE_FILES} DESTINATION "${DK_PROGRAM_DIR}")
install(FILES "${DK_ICON_PNG}" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/32x32/apps"
  RENAME drevon-kaltis.png)

foreach(entry IN LISTS DK_PROGRAMS)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 target)
  list(GET entry 2 DK_PROGRAM)
  list(GET entry 3 desktop_id)
  list(GET entry 4 DK_COMMENT)
  # The class of the program's windows (WM_CLASS), by which a dock puts them
  # under their launcher: Qt names it after the application, and each
  # program gives itself its own name.
  set(DK_WM_CLASS "${DK_PROGRAM}")
  install(TARGETS ${target} RUNTIME DESTINATION "${DK_PROGRAM_DIR}")
  configure_file("${CMAKE_SOURCE_DIR}/cmake/program.desktop.in"
    "${CMAKE_BINARY_DIR}/desktop/${desktop_id}.desktop" @ONLY)
  install(FILES "${CMAKE_BINARY_DIR}/desktop/${desktop_id}.desktop"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/applications")
  # The command links resolve to the program's real folder, where its sounds are.
  install(CODE "
    set(bindir \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
    file(MAKE_DIRECTORY \"\${bindir}\")
    file(CREATE_LINK \"${DK_BIN_TO_PROGRAMS}/${DK_PROGRAM}\" \"\${bindir}/${DK_PROGRAM}\" SYMBOLIC)
    message(STATUS \"Installing: \${bindir}/${DK_PROGRAM}\")")
endforeach()
