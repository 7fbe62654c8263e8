# The game for a web page (tools/web.sh): in page/, a folder any static file
# server serves as it is:
#   index.html   the page: the canvas, the message dialog, the progress line
#   game.js      emscripten's loader and the library's page side
#   game.wasm    the game and the library
#   game.data    the nine files, patches.cfg and the patches the song plays,
#                in the page's file system under /gobbledot
# The game sleeps in its waits (the retrace, a key, a message box) and the page
# runs meanwhile: emscripten's Asyncify, over the functions GOBBLEDOT_ASYNCIFY
# names (every function that may be on the stack when a wait sleeps; the web
# test fails when one is missing), or over all the code when it is empty.
set(FREEPATS_CFG /etc/timidity/freepats.cfg CACHE FILEPATH
  "TiMidity configuration of the patch set the song is played with (Debian's freepats)")
set(gobbledot_page ${CMAKE_BINARY_DIR}/page)
set(gobbledot_stage ${CMAKE_BINARY_DIR}/stage)

list(TRANSFORM gobbledot_assets PREPEND ${gobbledot_assetdir}/ OUTPUT_VARIABLE gobbledot_assetfiles)
add_custom_command(OUTPUT ${gobbledot_stage}/patches.cfg
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${gobbledot_stage}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${gobbledot_stage}
  COMMAND ${CMAKE_COMMAND} -E copy ${gobbledot_assetfiles} ${gobbledot_stage}
  COMMAND sh ${PROJECT_SOURCE_DIR}/tools/patches.sh ${FREEPATS_CFG} ${CMAKE_BINARY_DIR}/freepats.cfg
  COMMAND ${PROJECT_SOURCE_DIR}/tools/web/songpatches.py ${gobbledot_assetdir}/tunex.mid
    ${CMAKE_BINARY_DIR}/freepats.cfg ${gobbledot_stage} /gobbledot > ${CMAKE_BINARY_DIR}/patches.list
  DEPENDS ${gobbledot_assetfiles} ${PROJECT_SOURCE_DIR}/tools/patches.sh
    ${PROJECT_SOURCE_DIR}/tools/web/songpatches.py ${FREEPATS_CFG})
add_custom_target(gobbledot_stage DEPENDS ${gobbledot_stage}/patches.cfg)
add_dependencies(gobbledot gobbledot_stage)

# The list, by the names of the wasm's name section (C++ with its parameters,
# "." for a space and "?" for a comma); names the optimiser inlined away are
# only warned of.
set(gobbledot_asyncify_list main __original_main
  "setup()" "nographics()" "need(void*?.char.const*?.char.const*)" "needsample(char.const*)"
  "needsong(char.const*)" "needbitmap(char.const*)" "initgame()" "gameloop()" "redraw()" "showframe()"
  "beforecopy()" "aftercopy()" "waitretrace()" "waitkey()" "shutdown()" "fadeout()"
  allegro_message vsync rest rest_callback web_message web_vsync web_wait_for_input web_rest)
list(JOIN gobbledot_asyncify_list "," gobbledot_asyncify_default)
set(GOBBLEDOT_ASYNCIFY "${gobbledot_asyncify_default}" CACHE STRING
  "The functions Asyncify covers in the game, comma-separated (empty: all)")
set(gobbledot_webflags -sASYNCIFY -sASYNCIFY_IMPORTS=[pageretrace] -sASYNCIFY_STACK_SIZE=65536 -sINITIAL_MEMORY=67108864
  -sEXIT_RUNTIME=1 -sEXPORTED_RUNTIME_METHODS=FS)
set(gobbledot_gameflags)
if(GOBBLEDOT_ASYNCIFY)
  list(APPEND gobbledot_gameflags "-sASYNCIFY_ONLY=[${GOBBLEDOT_ASYNCIFY}]")
endif()

set_target_properties(gobbledot PROPERTIES OUTPUT_NAME game SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${gobbledot_page})
target_link_options(gobbledot PRIVATE ${gobbledot_webflags} ${gobbledot_gameflags} -sENVIRONMENT=web
  "SHELL:--preload-file ${gobbledot_stage}@/gobbledot")
set_property(TARGET gobbledot APPEND PROPERTY LINK_DEPENDS ${gobbledot_stage}/patches.cfg)

add_custom_command(TARGET gobbledot POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/page/index.html ${gobbledot_page}/index.html)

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
# Each copied again whenever it changes (index.html too: the copy after the
# link runs only when the game is linked again).
foreach(f index.html ${gobbledot_pagefiles})
  add_custom_command(OUTPUT ${gobbledot_page}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/page/${f} ${gobbledot_page}/${f}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/page/${f})
  list(APPEND gobbledot_pageout ${gobbledot_page}/${f})
endforeach()
add_custom_target(gobbledot_pagefiles ALL DEPENDS ${gobbledot_pageout})
add_dependencies(gobbledot gobbledot_pagefiles)
