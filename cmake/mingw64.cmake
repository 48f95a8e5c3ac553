# Cross-build for 64-bit Windows with Debian's MinGW-w64 compiler (posix
# threads, for std::thread and std::mutex). Qt, GMP, MPFR and GoogleTest come
# from the folders GRAVITY_WINDOWS_DEPS (separated by colons) that
# scripts/windows.sh fills from Debian's source packages; moc and uic are the
# host's. The tests run under Wine through scripts/wine-run, headless.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

# The environment carries the folder into try_compile projects as well.
if(GRAVITY_WINDOWS_DEPS)
  set(ENV{GRAVITY_WINDOWS_DEPS} "${GRAVITY_WINDOWS_DEPS}")
elseif(DEFINED ENV{GRAVITY_WINDOWS_DEPS})
  set(GRAVITY_WINDOWS_DEPS "$ENV{GRAVITY_WINDOWS_DEPS}")
endif()

string(REPLACE ":" ";" GRAVITY_WINDOWS_PREFIXES "${GRAVITY_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 ${GRAVITY_WINDOWS_PREFIXES})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(GRAVITY_WINDOWS_DEPS)
  # The host's pkg-config, reading only the Windows libraries' .pc files.
  set(PKG_CONFIG_EXECUTABLE pkg-config)
  list(TRANSFORM GRAVITY_WINDOWS_PREFIXES APPEND /lib/pkgconfig OUTPUT_VARIABLE pkgconfig_dirs)
  string(REPLACE ";" ":" pkgconfig_dirs "${pkgconfig_dirs}")
  set(ENV{PKG_CONFIG_LIBDIR} "${pkgconfig_dirs}")
  set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
  set(QT_HOST_PATH /usr CACHE PATH "Qt's host tools (moc, uic, rcc)")
  set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")
  # A Wine prefix of the build tree's own; scripts/wine-run --stop ends its server.
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run ${CMAKE_BINARY_DIR}/wine
      ${GRAVITY_WINDOWS_DEPS})
endif()
