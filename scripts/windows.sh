# The Windows build's libraries: Qt (qtbase), GMP, MPFR and GoogleTest,
# cross-built with MinGW-w64 from Debian's own source packages of the host
# release (scripts/sources.sh fetches and caches them). Sourced after
# common.sh, by root. For example:
#
#   source scripts/common.sh; source scripts/windows.sh
#   ensure_packages "${windows_packages[@]}"
#   windows_deps                  # sets $windows_deps, building what is missing
#
# Each library (Qt; GMP and MPFR; GoogleTest) is built once into a folder of
# its own in $GRAVITY_WINDOWS_CACHE (by default /var/cache/gravity-windows),
# named after its source packages', the compiler's (and for Qt the host Qt's)
# Debian versions and a hash of its build's configuration.

source "$root/scripts/sources.sh"

windows_cache_root=${GRAVITY_WINDOWS_CACHE:-/var/cache/gravity-windows}
windows_deps=

# What building, testing and packaging for Windows need on this machine.
# (The host's Qt gives moc, uic and rcc; python3 reads the shortcut's target.)
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 nsis wixl osslsigncode openssl dpkg-dev m4 autoconf automake libtool pkgconf
                  ninja-build cmake qt6-base-dev qt6-base-dev-tools fonts-liberation2 fonts-paratype
                  fonts-dejavu-core fonts-wine zip xvfb openbox xdotool xclip imagemagick python3
                  qt6-translations-l10n)

windows_jobs() { sources_jobs; }

# windows_licences SRC PKG DEST PREFIX FILE...: the source package's Debian
# copyright file and the upstream licence FILEs, into PREFIX/licenses/PKG.
windows_licences() {
  local src=$1 pkg=$2 dir=$3$4/licenses/$2 f
  shift 4
  mkdir -p "$dir"
  cp "$src"/$pkg-*/debian/copyright "$dir/" || return 1
  for f; do cp "$src"/$pkg-*/"$f" "$dir/" || return 1; done
}

# Builds GMP and MPFR as DLLs, which anyone may replace (as Debian links
# them), into PREFIX, staged under DESTDIR; the output goes to a log, shown
# when a step fails. Both are C: given a C++ compiler that it does not test,
# GMP's libtool would take it for Microsoft's and name the DLL wrongly.
windows_build_gmp_mpfr() {
  local src=$1 prefix=$2 dest=$3 host=x86_64-w64-mingw32 log=$1/numbers-libraries.log
  local cc=CC=$host-gcc-posix
  {
    # Debian's GMP source has no manual, and ships no generated configure.
    (cd "$src"/gmp-* &&
      sed -i 's/^\(SUBDIRS = .*\) doc\b/\1/' Makefile.am &&
      autoreconf -fi &&
      ./configure --host=$host --prefix="$prefix" --disable-static --enable-shared "$cc" &&
      make -j"$(windows_jobs)" && make install DESTDIR="$dest") &&
    # MPFR is configured against the GMP just staged.
    (cd "$src"/mpfr4-* &&
      ./configure --host=$host --prefix="$prefix" --disable-static --enable-shared \
        --with-gmp-include="$dest$prefix/include" --with-gmp-lib="$dest$prefix/lib" "$cc" &&
      make -j"$(windows_jobs)" && make install DESTDIR="$dest")
  } >"$log" 2>&1 || { tail -n 40 "$log" >&2; return 1; }
  windows_licences "$src" gmp "$dest" "$prefix" COPYING COPYING.LESSERv3 COPYINGv2 COPYINGv3 &&
    windows_licences "$src" mpfr4 "$dest" "$prefix" COPYING COPYING.LESSER
}

windows_build_cmake() {
  local srcdir=$1 build=$2 prefix=$3 dest=$4
  shift 4
  cmake -S "$srcdir" -B "$build" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw64.cmake" -DCMAKE_INSTALL_PREFIX="$prefix" "$@" >/dev/null &&
    cmake --build "$build" -j "$(windows_jobs)" >"$build.log" 2>&1 || { tail -n 40 "$build.log" >&2; return 1; }
  DESTDIR="$dest" cmake --install "$build" >/dev/null
}

windows_build_qt() {
  # Core, Gui, Widgets and Test with the windows and offscreen platforms; Qt's
  # own copies of the image, text and compression libraries. Debian removes
  # the tablet library, and its cross patch would build androiddeployqt.
  # Without direct2d1_1 the direct2d parts still let qwindows link.
  # HarfBuzz's font subsetter is never linked into Qt's DLLs (only its
  # shaper is); compiling it was about 4% of the build.
  sed -i '/src\/hb-subset/d' "$1"/qt6-base-*/src/3rdparty/harfbuzz-ng/CMakeLists.txt || return 1
  windows_build_cmake "$1"/qt6-base-* "$1/qt-build" "$2" "$3" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DQT_QMAKE_TARGET_MKSPEC=win32-g++ -DBUILD_SHARED_LIBS=ON \
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF \
    -DFEATURE_androiddeployqt=OFF -DFEATURE_direct2d1_1=OFF -DFEATURE_tabletevent=OFF \
    -DINPUT_opengl=no -DFEATURE_opengl=OFF -DFEATURE_vulkan=OFF -DFEATURE_dbus=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_xml=OFF -DFEATURE_concurrent=OFF \
    -DFEATURE_printsupport=OFF -DFEATURE_icu=OFF -DFEATURE_jpeg=OFF -DFEATURE_gif=OFF \
    -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF -DFEATURE_system_freetype=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_doubleconversion=OFF \
    -DFEATURE_freetype=ON -DFEATURE_harfbuzz=ON \
    -DFEATURE_tablewidget=ON -DFEATURE_filedialog=ON -DFEATURE_style_stylesheet=ON -DFEATURE_pdf=ON \
    "${windows_qt_unused[@]}" &&
    windows_licences "$1" qt6-base "$3" "$2" LICENSES/LGPL-3.0-only.txt LICENSES/GPL-2.0-only.txt \
      LICENSES/GPL-3.0-only.txt LICENSES/Qt-GPL-exception-1.0.txt &&
    python3 "$root/scripts/qt-attributions" "$1"/qt6-base-* "$1/qt-build" "$3$2/licenses/qt6-base"
}

# What neither the program nor its tests use, left out of Qt to shorten its
# build. The window is widgets in the Fusion style: labels, line edits, a
# plain-text memo, buttons, check boxes, tabs, a table (the trace table, which
# a file dialog saves), a message box, context menus, a style sheet, a PDF
# worksheet (which windows_build_qt requires, with the features they need:
# the list and tree views, the completer and the splitter of the file
# dialog); no dates, spin boxes or other views. Kept, since Qt 6.4 does not
# build without them: the main window and its menu and tool bars; the group
# box, which the buttons' code needs; regular expressions (configure requires
# PCRE2).
windows_qt_unused=(
  # Widgets
  -DFEATURE_datawidgetmapper=OFF -DFEATURE_spinbox=OFF -DFEATURE_graphicsview=OFF
  -DFEATURE_dockwidget=OFF -DFEATURE_statusbar=OFF -DFEATURE_mdiarea=OFF -DFEATURE_toolbox=OFF
  -DFEATURE_lcdnumber=OFF -DFEATURE_dial=OFF -DFEATURE_progressbar=OFF
  -DFEATURE_splashscreen=OFF -DFEATURE_textbrowser=OFF -DFEATURE_syntaxhighlighter=OFF
  -DFEATURE_keysequenceedit=OFF -DFEATURE_errormessage=OFF -DFEATURE_wizard=OFF
  -DFEATURE_commandlinkbutton=OFF -DFEATURE_radiobutton=OFF
  -DFEATURE_formlayout=OFF -DFEATURE_scroller=OFF
  # The program sets the Fusion style, and the folder ships no style plugin.
  -DFEATURE_style_windowsvista=OFF
  # Gui: documents other than PDF, pictures, the undo framework, the tray;
  # the icon file is written by the program's own tool, not by an image plugin.
  -DFEATURE_textodfwriter=OFF -DFEATURE_textmarkdownreader=OFF
  -DFEATURE_textmarkdownwriter=OFF -DFEATURE_movie=OFF -DFEATURE_picture=OFF -DFEATURE_undocommand=OFF
  -DFEATURE_systemtrayicon=OFF -DFEATURE_ico=OFF
  # Core: the MIME database, time zones, IPC, file watching, XML streams,
  # the non-Gregorian calendars.
  -DFEATURE_mimetype=OFF -DFEATURE_timezone=OFF -DFEATURE_sharedmemory=OFF -DFEATURE_systemsemaphore=OFF
  -DFEATURE_filesystemwatcher=OFF -DFEATURE_xmlstream=OFF -DFEATURE_jalalicalendar=OFF
  -DFEATURE_hijricalendar=OFF
)

# GoogleTest is linked into the tests only, never shipped.
windows_build_gtest() {
  windows_build_cmake "$1"/googletest-* "$1/gtest-build" "$2" "$3" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON -Dgtest_disable_pthreads=OFF
}

# The host's Qt, whose moc, rcc and uic the Qt build runs (QT_HOST_PATH).
windows_host_qt() {
  local v
  v=$(dpkg-query -W -f='${Version}' qt6-base-dev-tools) || return 1
  echo "${v#*:}"
}

# A short hash of how a library is built: the functions and values named
# (bash prints the functions without comments), so that a changed
# configuration builds a new folder instead of using an old one.
windows_hash() {
  { declare -f "$@"; declare -p "$@"; } 2>/dev/null | sha256sum | cut -c1-8
}

# windows_deps: the libraries, each in its own folder of the cache (so that a
# change to one builds that one alone), fetched and built first where
# missing. Sets windows_qt, windows_numbers and windows_gtest to the folders,
# and windows_deps to their list, as the mingw64 preset reads it.
windows_deps() {
  local gcc toolchain
  gcc=$(dpkg-query -W -f='${Version}' g++-mingw-w64-x86-64-posix) || return 1
  gcc=mingw-w64-gcc-${gcc#*:}
  toolchain=$(grep -v '^[[:space:]]*#' "$root/cmake/mingw64.cmake" | sed '/^if(GRAVITY_WINDOWS_DEPS)/,$d' | sha256sum | cut -c1-8)
  sources_cached windows_numbers "$windows_cache_root" "${gcc}_$(windows_hash windows_licences windows_build_gmp_mpfr)" \
    windows_build_gmp_mpfr gmp mpfr4 &&
    sources_cached windows_gtest "$windows_cache_root" \
      "${gcc}_$(windows_hash windows_build_cmake windows_build_gtest)$toolchain" windows_build_gtest googletest &&
    sources_cached windows_qt "$windows_cache_root" "${gcc}_host-qt-$(windows_host_qt)_$(windows_hash \
      windows_licences windows_build_cmake windows_build_qt windows_qt_unused)$toolchain" windows_build_qt qt6-base ||
    return 1
  windows_deps=$windows_qt:$windows_numbers:$windows_gtest
}

# The source packages of what the compiler puts into the folder: MinGW-w64's
# runtime, and GCC's (Debian's gcc-mingw-w64 builds it from the source of
# gcc-N); fetched only, for the sources tar. Sets windows_toolchain to their
# folder.
windows_fetch() { mkdir -p "$3$2"; }
windows_toolchain_sources() {
  local gcc
  gcc=$(x86_64-w64-mingw32-gcc-posix -dumpversion) || return 1
  gcc=gcc-${gcc%%[.-]*}
  sources_cached windows_toolchain "$windows_cache_root" fetched windows_fetch "$gcc" mingw-w64
}

# The build tree of the mingw64 preset, and its Wine prefix.
windows_build=$root/build/mingw64

# A build tree configured against other folders of libraries would keep
# theirs (find_package and pkg-config cache where they found them): such a
# tree is configured afresh.
windows_fresh_tree() {
  local cache=$windows_build/CMakeCache.txt
  [ -f "$cache" ] || return 0
  [ "$(sed -n 's/^GRAVITY_WINDOWS_DEPS:[A-Z]*=//p' "$cache")" = "$windows_deps" ] ||
    rm -rf "$cache" "$windows_build/CMakeFiles"
}

# Configures and builds the mingw64 preset (only some targets, if named), with
# the libraries of the cache; ends the build's Wine server afterwards.
windows_build_preset() {
  export GRAVITY_WINDOWS_DEPS=$windows_deps
  windows_fresh_tree
  local rc=0
  (cd "$root" && cmake --preset mingw64 >/dev/null && cmake --build --preset mingw64 "${@/#/--target=}") || rc=$?
  "$root/scripts/wine-run" --stop "$windows_build/wine"
  return $rc
}

# Builds the mingw64 preset and runs its tests under Wine, headless.
windows_test() {
  export GRAVITY_WINDOWS_DEPS=$windows_deps
  windows_fresh_tree
  local rc=0
  (cd "$root" && cmake --workflow --preset mingw64) || rc=$?
  "$root/scripts/wine-run" --stop "$windows_build/wine"
  return $rc
}

# --- the real window under Wine, on the display of scripts/xsession.sh ------

# windows_lesson_by_keys WINDOW: Start, then Next to the end, typing the
# mass 10 into the input dialog, all with the keyboard.
windows_lesson_by_keys() {
  local win=$1 dialog key
  timeout 5 xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
  sleep 1
  xdotool key F9; sleep 0.5
  xdotool key F7; sleep 0.5
  xdotool key F7
  dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Введіть число$' 2>/dev/null | head -n 1) || true
  [ -n "$dialog" ] || { echo "The input dialog did not open" >&2; return 1; }
  timeout 5 xdotool windowactivate --sync "$dialog" >/dev/null 2>&1 || true
  sleep 0.5
  xdotool type --delay 100 10
  xdotool key Return; sleep 0.5
  for key in F7 F7 F7; do xdotool key "$key"; sleep 0.5; done
}

# windows_read_screen WINDOW: the lines the simulated screen shows, copied
# through the clipboard, which Wine shares with the X display. The lesson
# keeps the focus off the screen, so its context menu selects and copies.
windows_read_screen() {
  # Below the screen's two lines on the first tab (page at 2, 27; screen at 418, 240).
  local at=(--window "$1" $((2 + 418 + 30)) $((27 + 240 + 100)))
  xdotool mousemove "${at[@]}" click 3; sleep 0.7
  xdotool key Up Return; sleep 0.5     # Select All, the menu's last item
  xdotool mousemove "${at[@]}" click 3; sleep 0.7
  xdotool key Down Return; sleep 0.5   # Copy, its first
  timeout 5 xclip -o -selection clipboard 2>/dev/null | tr -d '\r' || true
}
