# Cross-building for 64-bit Windows with Debian's mingw-w64 (win32 threads).
# Used for the library and for the game:
#   cmake -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DALLEGRO_WINDOWS_PREFIX=DIR ...
# where DIR holds the library built for Windows and its lib/pkgconfig/allegro.pc
# (tools/windows.sh builds both).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${mingw}-gcc-win32)
set(CMAKE_CXX_COMPILER ${mingw}-g++-win32)
set(CMAKE_RC_COMPILER ${mingw}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes go into the program: a player needs no mingw DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# pkg-config must find the Windows library only, never the build machine's.
# The compiler checks run with a fresh set of variables: pass this one on.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ALLEGRO_WINDOWS_PREFIX)
if(ALLEGRO_WINDOWS_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ALLEGRO_WINDOWS_PREFIX})
  set(ENV{PKG_CONFIG_LIBDIR} ${ALLEGRO_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
