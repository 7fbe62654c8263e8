# The game for Windows players: the program and its nine files in one folder,
# as a ZIP to unpack anywhere and as an installer with a Start-menu shortcut
# (started in that folder, where the game finds its files) and an uninstaller.
# On Windows the library's MIDI driver plays the song through the system's
# synthesiser, so no patch list goes with it.
set(gobbledot_data ${PROJECT_SOURCE_DIR}/data)
set(gobbledot_assets gobbledot.bmp ball.bmp flower.bmp heart.bmp
  ouch.wav applause.wav boing.wav cheer.wav tunex.mid)
list(TRANSFORM gobbledot_assets PREPEND ${gobbledot_data}/ OUTPUT_VARIABLE gobbledot_assetfiles)

install(TARGETS gobbledot RUNTIME DESTINATION .)
install(FILES ${gobbledot_assetfiles} DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
set(CPACK_PACKAGE_NAME gobbledot)
set(CPACK_PACKAGE_VENDOR "Gobbledot developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "collect flowers and hearts while dodging bouncing balls")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Gobbledot)
set(CPACK_PACKAGE_EXECUTABLES gobbledot Gobbledot)

# A 64-bit program, installed by a 64-bit installer into the 64-bit programs folder.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_PACKAGE_NAME Gobbledot)
set(CPACK_NSIS_DISPLAY_NAME Gobbledot)
set(CPACK_NSIS_MUI_ICON ${gobbledot_data}/gobbledot.ico)
set(CPACK_NSIS_MUI_UNIICON ${gobbledot_data}/gobbledot.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME gobbledot.exe)
include(CPack)
