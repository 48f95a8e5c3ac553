# The Windows build's libraries: Qt (qtbase), GMP, MPFR and GoogleTest,
# cross-built with MinGW-w64 from Debian's own source packages of the host
# release, as windows/libraries/CMakeLists.txt declares it. Sourced after
# common.sh, by root. For example:
#
#   source scripts/common.sh; source scripts/windows.sh
#   ensure_packages "${windows_packages[@]}"
#   windows_deps                  # sets $windows_deps, building what is missing
#
# That build's tree is in $GRAVITY_WINDOWS_CACHE (by default
# /var/cache/gravity-windows), shared by every checkout: its recipe is copied
# there first, so that it is the same folder whichever checkout builds.

source "$root/scripts/sources.sh"

windows_cache_root=${GRAVITY_WINDOWS_CACHE:-/var/cache/gravity-windows}
windows_deps=

# What building, testing and packaging for Windows need on this machine.
# (The host's Qt gives moc, uic and rcc; python3 reads the shortcut's target;
# msitools' msibuild sets the MSI's code page, which wixl leaves out.)
windows_packages=(g++-mingw-w64-x86-64-posix wine wine64 nsis wixl msitools osslsigncode openssl dpkg-dev m4 autoconf
                  automake libtool pkgconf ninja-build cmake qt6-base-dev qt6-base-dev-tools fonts-liberation2 fonts-paratype
                  fonts-dejavu-core fonts-wine zip xvfb openbox xdotool xclip imagemagick python3
                  qt6-translations-l10n)

# windows_deps: the libraries built where missing or out of date, one build
# at a time (a second, as CI's early one in the background, waits for it,
# then finds nothing to do). Sets windows_qt, windows_numbers and
# windows_toolchain to the folders whose source/ keeps the source packages
# of what ships, and windows_deps to the folders as the mingw64 preset reads
# them.
windows_deps() {
  local cache=$windows_cache_root tree=$windows_cache_root/libraries start=$SECONDS
  local lock
  mkdir -p "$cache/recipe"
  exec {lock}>"$cache/libraries.lock"
  flock "$lock"
  cmake -E copy_if_different "$root"/windows/libraries/* "$root/cmake/mingw64.cmake" "$root/cmake/debian_version.cmake" "$cache/recipe/" &&
    sources_apt_setup "$cache/apt" &&
    cmake -S "$cache/recipe" -B "$tree" -G Ninja -DAPT_DIR="$cache/apt" -DTOOLCHAIN="$cache/recipe/mingw64.cmake" \
      -DJOBS="$(sources_jobs)" >"$cache/configure.log" 2>&1 || { cat "$cache/configure.log" >&2; return 1; }
  cmake --build "$tree" ||
    { echo "windows: building the libraries failed (in $tree)" >&2; return 1; }
  exec {lock}>&-
  [ $((SECONDS - start)) -lt 10 ] || echo "The Windows libraries took $((SECONDS - start)) s"
  windows_qt=$tree/qt windows_numbers=$tree/numbers windows_toolchain=$tree/toolchain
  windows_deps=$windows_qt:$windows_numbers:$tree/googletest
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

# windows_in_tree COMMAND...: runs COMMAND in the project on the mingw64
# tree, with the libraries of the cache, one at a time (CI builds it early in
# the background, and its tests wait for that build); ends the tree's Wine
# server afterwards.
windows_in_tree() {
  export GRAVITY_WINDOWS_DEPS=$windows_deps
  mkdir -p "$windows_build"
  local lock rc=0
  exec {lock}>"$windows_build.lock"
  flock "$lock"
  windows_fresh_tree
  # Not held by what outlives COMMAND, as a Wine server would.
  (exec {lock}>&-; cd "$root" && "$@") || rc=$?
  "$root/scripts/wine-run" --stop "$windows_build/wine"
  exec {lock}>&-
  return $rc
}

# Configures and builds the mingw64 preset (only some targets, if named).
windows_build_preset() {
  windows_in_tree sh -c 'cmake --preset mingw64 >/dev/null && cmake --build --preset mingw64 "$@"' - "${@/#/--target=}"
}

# Builds the mingw64 preset and runs its tests under Wine, headless.
windows_test() {
  windows_in_tree cmake --workflow --preset mingw64
}
