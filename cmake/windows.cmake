# The game for Windows players: the program and its nine files in one folder,
# as a ZIP to unpack anywhere and as an installer with a Start-menu shortcut
# (started in that folder, where the game finds its files) and an uninstaller.
# On Windows the library's MIDI driver plays the song through the system's
# synthesiser, so no patch list goes with it.
list(TRANSFORM gobbledot_assets PREPEND ${gobbledot_assetdir}/ OUTPUT_VARIABLE gobbledot_assetfiles)

set(gobbledot_vendor "Gobbledot developers")
set(gobbledot_description "Gobbledot, an arcade game")
set(gobbledot_copyright "Copyright 2026 the Gobbledot developers")
set(gobbledot_licence "MIT licence (SPDX MIT), in LICENSE.txt")

# The program says what it is: its version, maker and licence in Properties,
# and a manifest.
configure_file(${gobbledot_assetdir}/version.rc.in version.rc @ONLY)
target_sources(gobbledot PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/version.rc)
set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/version.rc APPEND PROPERTY
  OBJECT_DEPENDS ${gobbledot_assetdir}/gobbledot.manifest)
# Two builds of one commit give the same program: no link time in it.
target_link_options(gobbledot PRIVATE -Wl,--no-insert-timestamp)

# The licence goes with the program, with Windows' line ends.
configure_file(${PROJECT_SOURCE_DIR}/LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)

install(TARGETS gobbledot RUNTIME DESTINATION .)
install(FILES ${gobbledot_assetfiles} ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt DESTINATION .)

set(CPACK_GENERATOR ZIP NSIS)
# The values below reach the installer's script as written, quotes and all.
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME gobbledot)
set(CPACK_PACKAGE_VENDOR ${gobbledot_vendor})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "collect flowers and hearts while dodging bouncing balls")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Gobbledot)
set(CPACK_PACKAGE_EXECUTABLES gobbledot Gobbledot)
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt)

# Two builds of one commit give the same ZIP and installer: the ZIP's files and
# the PE header of the program the strip writes anew are dated by the commit
# (SOURCE_DATE_EPOCH, set from it for CPack's run by cmake/commitdate.cmake),
# and the installer keeps no file dates at all (SetDateSave off below).
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(CPACK_GOBBLEDOT_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  execute_process(COMMAND git -C ${PROJECT_SOURCE_DIR} log -1 --format=%ct
    OUTPUT_VARIABLE CPACK_GOBBLEDOT_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(CPACK_GOBBLEDOT_EPOCH)
  set(CPACK_INSTALL_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/commitdate.cmake)
else()
  message(WARNING "Neither SOURCE_DATE_EPOCH nor git gives a date: the ZIP carries today's")
endif()

# A 64-bit program, installed by a 64-bit installer into the 64-bit programs
# folder. The installer's licence page asks for no agreement: the MIT licence
# needs none.
set(CPACK_NSIS_DEFINES [=[
  Target amd64-unicode
  SetDateSave off
  !define MUI_LICENSEPAGE_BUTTON $(^NextBtn)
  !define MUI_LICENSEPAGE_TEXT_BOTTOM "Gobbledot is free software under the MIT licence above: there is nothing to agree to."
]=])
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
set(CPACK_NSIS_PACKAGE_NAME Gobbledot)
set(CPACK_NSIS_DISPLAY_NAME Gobbledot)
set(CPACK_NSIS_MUI_ICON ${gobbledot_assetdir}/gobbledot.ico)
set(CPACK_NSIS_MUI_UNIICON ${gobbledot_assetdir}/gobbledot.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME gobbledot.exe)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
# The installer's own Properties, like the program's.
string(APPEND CPACK_NSIS_DEFINES "
  VIProductVersion ${PROJECT_VERSION}.0.0
  VIFileVersion ${PROJECT_VERSION}.0.0
  VIAddVersionKey ProductName Gobbledot
  VIAddVersionKey ProductVersion ${PROJECT_VERSION}
  VIAddVersionKey FileVersion ${PROJECT_VERSION}
  VIAddVersionKey FileDescription \"Gobbledot ${PROJECT_VERSION} installer\"
  VIAddVersionKey CompanyName \"${gobbledot_vendor}\"
  VIAddVersionKey LegalCopyright \"${gobbledot_copyright}\"
  VIAddVersionKey License \"${gobbledot_licence}\"
")
# The uninstaller takes away the maker's key too, once its last entry is gone
# (CPack's own uninstaller removes only the game's key under it).
string(APPEND CPACK_NSIS_DEFINES "
  Function un.onUninstSuccess
    DeleteRegKey /ifempty SHCTX \"Software\\${gobbledot_vendor}\"
  FunctionEnd
")
include(CPack)
