# Installing the game the way Debian lays out games (debian/ packages it):
#   lib/games/gobbledot/gobbledot   the program
#   share/games/gobbledot/          its nine files and patches.cfg, the patch list
#                                   the library's synthesiser plays the song with
#   games/gobbledot                 the launcher: runs the program in that folder
# and a desktop entry, hicolor icons, AppStream metainfo and the manual page.
# The build tree gets a folder like share/games/gobbledot too, build/data,
# which tools/play.sh and the tests run the game from.

set(gobbledot_icon_sizes 16 32 48 64 128 256)
set(gobbledot_appid io.github.gobbledot.Gobbledot)
set(FREEPATS_CFG /etc/timidity/freepats.cfg CACHE FILEPATH
  "TiMidity configuration of the patch set the song is played with (Debian's freepats)")

set(gobbledot_package ${PROJECT_SOURCE_DIR}/tools/package)
set(gobbledot_rundir ${CMAKE_BINARY_DIR}/data)
set(gobbledot_made)

foreach(asset ${gobbledot_assets})
  add_custom_command(OUTPUT ${gobbledot_rundir}/${asset}
    COMMAND ${CMAKE_COMMAND} -E copy ${gobbledot_assetdir}/${asset} ${gobbledot_rundir}/${asset}
    DEPENDS ${gobbledot_assetdir}/${asset})
  list(APPEND gobbledot_made ${gobbledot_rundir}/${asset})
endforeach()

if(EXISTS ${FREEPATS_CFG})
  add_custom_command(OUTPUT ${gobbledot_rundir}/patches.cfg
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gobbledot_rundir}
    COMMAND sh ${PROJECT_SOURCE_DIR}/tools/patches.sh ${FREEPATS_CFG} ${gobbledot_rundir}/patches.cfg
    DEPENDS ${PROJECT_SOURCE_DIR}/tools/patches.sh ${FREEPATS_CFG})
  list(APPEND gobbledot_made ${gobbledot_rundir}/patches.cfg)
else()
  message(STATUS "No ${FREEPATS_CFG} (package freepats): the song will be silent")
endif()
add_custom_target(gobbledot_data ALL DEPENDS ${gobbledot_made})
set(gobbledot_made)

# Only the install needs the icons, so a build for play goes without ImageMagick.
find_program(CONVERT convert)
if(NOT CONVERT)
  set(CONVERT sh -c "echo 'the icons need ImageMagick: tools/deps.sh test' >&2; exit 1" --)
endif()

# The icon in every size, from the program's own 32x32 icon; -scale repeats or
# averages whole pixels, so the pixel art stays sharp.
foreach(n ${gobbledot_icon_sizes})
  set(png ${CMAKE_BINARY_DIR}/icons/${n}x${n}/apps/gobbledot.png)
  add_custom_command(OUTPUT ${png}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${n}x${n}/apps
    COMMAND ${CONVERT} ${gobbledot_assetdir}/gobbledot.ico[0] -scale ${n}x${n} PNG32:${png}
    DEPENDS ${gobbledot_assetdir}/gobbledot.ico VERBATIM)
  list(APPEND gobbledot_made ${png})
endforeach()

add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/gobbledot.6.gz
  COMMAND gzip -9n -c ${gobbledot_package}/gobbledot.6 > ${CMAKE_BINARY_DIR}/gobbledot.6.gz
  DEPENDS ${gobbledot_package}/gobbledot.6)
list(APPEND gobbledot_made ${CMAKE_BINARY_DIR}/gobbledot.6.gz)

add_custom_target(gobbledot_files ALL DEPENDS ${gobbledot_made})

install(TARGETS gobbledot RUNTIME DESTINATION lib/games/gobbledot)
list(TRANSFORM gobbledot_assets PREPEND ${gobbledot_assetdir}/ OUTPUT_VARIABLE gobbledot_assetfiles)
install(FILES ${gobbledot_assetfiles} DESTINATION share/games/gobbledot)
if(EXISTS ${FREEPATS_CFG})
  install(FILES ${gobbledot_rundir}/patches.cfg DESTINATION share/games/gobbledot)
endif()
install(PROGRAMS ${gobbledot_package}/gobbledot DESTINATION games)
install(FILES ${gobbledot_package}/gobbledot.desktop DESTINATION share/applications)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION share/icons/hicolor)
install(FILES ${gobbledot_package}/${gobbledot_appid}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/gobbledot.6.gz DESTINATION share/man/man6)
