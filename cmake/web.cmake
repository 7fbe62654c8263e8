# The game for a web page (tools/web.sh): in page/, a folder any static file
# server serves as it is:
#   index.html   the page: the canvas, the message dialog, the progress line
#   game.js      emscripten's loader and the library's page side
#   game.wasm    the game and the library
#   game.data    the nine files and patches.cfg, in the page's file system
#                under /gobbledot, before the game starts
#   song.data    the patches the song plays, only the samples of each that
#                its notes play (tools/web/songpatches.py), fetched behind
#                the game's start: the song is heard once they are there
# The game sleeps in its waits (the retrace, a key, a message box) and the page
# runs meanwhile: emscripten's Asyncify, over the functions of the list below
# (every function that may be on the stack when a wait sleeps), or over all
# the code with GOBBLEDOT_ASYNCIFY_ALL.
set(FREEPATS_CFG /etc/timidity/freepats.cfg CACHE FILEPATH
  "TiMidity configuration of the patch set the song is played with (Debian's freepats)")
set(gobbledot_page ${CMAKE_BINARY_DIR}/page)
set(gobbledot_stage ${CMAKE_BINARY_DIR}/stage)

list(TRANSFORM gobbledot_assets PREPEND ${gobbledot_assetdir}/ OUTPUT_VARIABLE gobbledot_assetfiles)
add_custom_command(OUTPUT ${gobbledot_stage}/patches.cfg ${gobbledot_page}/song.data
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${gobbledot_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${gobbledot_stage} ${gobbledot_page}
  COMMAND ${CMAKE_COMMAND} -E copy ${gobbledot_assetfiles} ${gobbledot_stage}
  COMMAND sh ${PROJECT_SOURCE_DIR}/tools/patches.sh ${FREEPATS_CFG} ${CMAKE_BINARY_DIR}/freepats.cfg
  COMMAND ${PROJECT_SOURCE_DIR}/tools/web/songpatches.py ${gobbledot_assetdir}/tunex.mid
    ${CMAKE_BINARY_DIR}/freepats.cfg ${gobbledot_stage} /gobbledot ${gobbledot_page}/song.data
    > ${CMAKE_BINARY_DIR}/patches.list
  DEPENDS ${gobbledot_assetfiles} ${PROJECT_SOURCE_DIR}/tools/patches.sh
    ${PROJECT_SOURCE_DIR}/tools/web/songpatches.py ${FREEPATS_CFG})
add_custom_target(gobbledot_stage DEPENDS ${gobbledot_stage}/patches.cfg)
add_dependencies(gobbledot gobbledot_stage)

# The list: every function of the wasm that may be on the stack when one of
# the imports that sleep is called (pagemessage, pageretrace, pagekeywait,
# pageaudio, emscripten_sleep), by the names of the wasm's name section as the optimiser
# sees them after the compiler's inlining: C++ names demangled with their
# parameters, where "." stands for a space and "?" for a comma (the list is
# comma-separated; a name with "*" is a pattern). The names the wasm has are
# the ones a build with GOBBLEDOT_ASYNCIFY_ALL and -sASYNCIFY_ADVISE prints, one
# thread at a time (docs/platforms.md says how); each chain below was read off
# the sources against that print:
#   main                 main() with setup(), nographics(), gameloop(),
#                        shutdown() and fadeout() inlined into it: the
#                        welcome box, every frame's wait, the game-over
#                        screen's wait for a key, the fade's rest()s
#   need(...)            a refused file's message box
#   initgame() redraw()  the first frame, shown and waited for (showframe(),
#                        beforecopy(), aftercopy(), waitretrace() inlined)
#   allegro_message      the library's box, through the system driver's
#   web_message          message(), which calls pagemessage
#   web_vsync            the graphics driver's vsync() (the library's vsync()
#                        inlined into its callers), which calls pageretrace
#   web_wait_for_input   the keyboard driver's wait, which calls pagekeywait
#   rest_callback        the library's rest() (merged with it by the
#   web_rest             optimiser), through the timer driver's rest(), which
#                        calls emscripten_sleep
#   install_sound        the sound driver's init (static: named so that no
#   digi_web_init        other file's static has its name, which the wasm
#                        would number, web_init.3), which calls pageaudio
# A name that matches nothing fails the link (cmake/asyncify-link.sh); a
# function missing from the list fails the web tests, which play every wait.
set(gobbledot_asyncify_list main "need(void*?.char.const*?.char.const*)" "initgame()" "redraw()"
  allegro_message web_message web_vsync web_wait_for_input rest_callback web_rest install_sound digi_web_init)
list(JOIN gobbledot_asyncify_list "," gobbledot_asyncify_only)
option(GOBBLEDOT_ASYNCIFY_ALL "Asyncify over all the code, not only the functions of the list" OFF)
set(gobbledot_webflags -sASYNCIFY -sASYNCIFY_IMPORTS=[pageretrace] -sASYNCIFY_STACK_SIZE=65536 -sINITIAL_MEMORY=67108864
  -sEXIT_RUNTIME=1 -sEXPORTED_RUNTIME_METHODS=FS)
set(gobbledot_gameflags)
if(NOT GOBBLEDOT_ASYNCIFY_ALL)
  list(APPEND gobbledot_gameflags "-sASYNCIFY_ONLY=[${gobbledot_asyncify_only}]")
endif()

set_target_properties(gobbledot PROPERTIES OUTPUT_NAME game SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${gobbledot_page}
  RULE_LAUNCH_LINK "sh ${PROJECT_SOURCE_DIR}/cmake/asyncify-link.sh")
target_link_options(gobbledot PRIVATE ${gobbledot_webflags} ${gobbledot_gameflags} -sENVIRONMENT=web
  "SHELL:--preload-file ${gobbledot_stage}@/gobbledot")
set_property(TARGET gobbledot APPEND PROPERTY LINK_DEPENDS ${gobbledot_stage}/patches.cfg)

# The page's own files beside it: its controls (controls.js), its service
# worker (sw.js, offline play), and a web app manifest with the game's icon,
# scaled by whole steps and centred (icon-192.png, icon-512.png), so that a
# phone can add the page to its home screen. No dates in the PNGs: the same
# build, the same bytes.
find_program(GOBBLEDOT_CONVERT convert REQUIRED)
set(gobbledot_pagefiles controls.js sw.js manifest.webmanifest)
foreach(size 192 512)
  math(EXPR scale "${size} / 20 * 100")
  add_custom_command(OUTPUT ${gobbledot_page}/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gobbledot_page}
    COMMAND ${GOBBLEDOT_CONVERT} ${gobbledot_assetdir}/gobbledot.bmp -filter point -scale ${scale}%
      -background black -gravity center -extent ${size}x${size} -strip
      -define png:exclude-chunks=date,time ${gobbledot_page}/icon-${size}.png
    DEPENDS ${gobbledot_assetdir}/gobbledot.bmp)
  list(APPEND gobbledot_icons ${gobbledot_page}/icon-${size}.png)
endforeach()
add_custom_target(gobbledot_pageicons DEPENDS ${gobbledot_icons})
add_dependencies(gobbledot gobbledot_pageicons)
# The page and its files, each copied again whenever it changes (not only
# when the game links again).
foreach(f index.html ${gobbledot_pagefiles})
  add_custom_command(OUTPUT ${gobbledot_page}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/page/${f} ${gobbledot_page}/${f}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/page/${f})
  list(APPEND gobbledot_pageout ${gobbledot_page}/${f})
endforeach()
add_custom_target(gobbledot_pagefiles ALL DEPENDS ${gobbledot_pageout})
add_dependencies(gobbledot gobbledot_pagefiles)
