# Building for a web page with Debian's emscripten. Used for the game:
#   emcmake cmake -DCMAKE_TOOLCHAIN_FILE=cmake/emscripten.cmake -DALLEGRO_WEB_PREFIX=DIR ...
# where DIR holds the library's core and its page drivers built with emcc and
# its lib/pkgconfig/allegro.pc (tools/web.sh builds both).
if(NOT EMSCRIPTEN_ROOT)
  set(EMSCRIPTEN_ROOT /usr/share/emscripten)
endif()
include(${EMSCRIPTEN_ROOT}/cmake/Modules/Platform/Emscripten.cmake)

# pkg-config must find the web library only, never the build machine's.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ALLEGRO_WEB_PREFIX)
if(ALLEGRO_WEB_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ALLEGRO_WEB_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} ${ALLEGRO_WEB_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
