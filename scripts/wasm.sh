# The WebAssembly build's libraries: GMP, MPFR and GoogleTest, built with
# Debian's emscripten from Debian's own source packages of the host release
# (scripts/sources.sh fetches and caches them), into a folder of
# $GRAVITY_WASM_CACHE (by default /var/cache/gravity-wasm) named after the
# source packages' and emscripten's Debian versions and a hash of the build's
# configuration. Sourced after common.sh. For example:
#
#   source scripts/common.sh; source scripts/wasm.sh
#   ensure_packages "${wasm_packages[@]}"
#   wasm_deps                     # sets $wasm_deps, building it if missing

source "$root/scripts/sources.sh"

wasm_cache_root=${GRAVITY_WASM_CACHE:-/var/cache/gravity-wasm}
wasm_deps=

# emscripten brings clang, wasm-ld, binaryen and node; GMP's configure
# needs the autotools (its Debian source ships no generated configure) and
# a native compiler for its table generators.
wasm_packages=(emscripten nodejs gcc m4 autoconf automake libtool dpkg-dev cmake make pkgconf)

wasm_sources=(gmp mpfr4 googletest)

# emcc runs its JavaScript tools with Debian's node modules, which another
# node first on the path does not find by itself; and with Debian's python,
# not a wrapper first on the path (pyenv's shim doubled each call's time,
# and configure makes hundreds).
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs
export EMSDK_PYTHON=/usr/bin/python3

# GMP and MPFR in portable C, no assembly: the wasm target has no host
# triplet of autoconf's, so "none" with the plain 32-bit limb ABI. Only
# configure's checks link, and unoptimised (LDFLAGS' -O0 comes last), as
# binaryen's optimisation of each check's program took most of their time.
wasm_build_gmp_mpfr() {
  local src=$1 prefix=$2 dest=$3 log=$1/numbers-libraries.log
  local conf=(--host=none --disable-assembly --enable-static --disable-shared CC_FOR_BUILD=gcc ABI=standard
              --prefix="$prefix" CC="$src/emcc-compile" CFLAGS=-O2 LDFLAGS=-O0)
  wasm_compile_wrapper "$src/emcc-compile" || return 1
  {
    (cd "$src"/gmp-* &&
      sed -i 's/^\(SUBDIRS = .*\) doc\b/\1/' Makefile.am &&
      autoreconf -fi &&
      emconfigure ./configure "${conf[@]}" &&
      emmake make -j"$(sources_jobs)" && make install DESTDIR="$dest") &&
    (cd "$src"/mpfr4-* &&
      emconfigure ./configure "${conf[@]}" \
        --with-gmp-include="$dest$prefix/include" --with-gmp-lib="$dest$prefix/lib" &&
      emmake make -j"$(sources_jobs)" && make install DESTDIR="$dest")
  } >"$log" 2>&1 || { tail -n 40 "$log" >&2; return 1; }
}

# FILE: a C compiler for configure and make that compiles with emcc's own
# clang and flags (emcc -v shows the one, emcc --cflags the others) and
# leaves everything else, configure's links, to emcc: each of the thousand
# compilations then takes a fifth of emcc's time.
wasm_compile_wrapper() {
  local probe clang flags
  probe=$(dirname "$1")/probe
  echo 'int x;' >"$probe.c"
  clang=$(emcc -v -c "$probe.c" -o "$probe.o" 2>&1 | awk '$1 ~ /clang/ { gsub(/"/, "", $1); print $1; exit }')
  flags=$(emcc --cflags)
  [ -x "$clang" ] && [ -n "$flags" ] || { echo "wasm: emcc's compiler not found" >&2; return 1; }
  cat >"$1" <<EOF
#!/bin/sh
for a in "\$@"; do case \$a in -c|-E|-S|-M|-MM) exec $clang $flags "\$@" ;; esac; done
exec emcc "\$@"
EOF
  chmod +x "$1"
}

# GoogleTest without threads (the tests run on node's one thread) and with
# the JavaScript exceptions the engine is built with; no GoogleMock, which
# no test of the engine uses.
wasm_build_gtest() {
  local build=$1/gtest-build
  emcmake cmake -S "$1"/googletest-* -B "$build" -Wno-dev -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2" \
    -DCMAKE_CXX_FLAGS=-fexceptions -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=ON >"$build.log" 2>&1 &&
    cmake --build "$build" -j "$(sources_jobs)" >>"$build.log" 2>&1 || { tail -n 40 "$build.log" >&2; return 1; }
  DESTDIR="$3" cmake --install "$build" >/dev/null
}

wasm_build_all() { wasm_build_gmp_mpfr "$@" && wasm_build_gtest "$@"; }

# A short hash of how the libraries are built (bash prints the functions
# without comments), so that a changed configuration builds a new folder.
wasm_build_hash() { declare -f wasm_build_gmp_mpfr wasm_compile_wrapper wasm_build_gtest | sha256sum | cut -c1-8; }

# wasm_deps: sets wasm_deps to the folder with the libraries, fetching and
# building them first if the cache has no folder for these versions.
wasm_deps() {
  local em
  em=$(dpkg-query -W -f='${Version}' emscripten) || return 1
  sources_cached wasm_deps "$wasm_cache_root" "emscripten-${em#*:}_$(wasm_build_hash)" wasm_build_all "${wasm_sources[@]}"
}

# The build tree of the wasm preset.
wasm_build=$root/build/wasm

# Runs the wasm preset's workflow (configure, build, test), or with
# `build [TARGET...]` configures and builds only, against the cache's
# libraries. A tree configured against another folder of them (pkg-config's
# findings are cached) is configured afresh.
wasm_preset() {
  export GRAVITY_WASM_DEPS=$wasm_deps
  local cache=$wasm_build/CMakeCache.txt
  [ ! -f "$cache" ] || grep -qxE "GRAVITY_WASM_DEPS:[A-Z]+=$wasm_deps" "$cache" ||
    rm -rf "$cache" "$wasm_build/CMakeFiles"
  cd "$root" || return 1
  if [ "${1-}" = build ]; then
    shift
    cmake --preset wasm >/dev/null && cmake --build --preset wasm "${@/#/--target=}"
  else
    cmake --workflow --preset wasm
  fi
}

# web_page FOLDER [FILE]: builds the engine (wasm) and what the page takes
# from the window (the native build's web_assets and render_icon), and
# assembles the page's folder, and with FILE the single-file page
# (scripts/web-pack). Sets $web_version to the project's version.
web_version=
web_page() {
  ensure_build_deps "${wasm_packages[@]}" python3
  wasm_deps
  (wasm_preset build engine engine_single) >/dev/null
  build_default web_assets render_icon >/dev/null
  web_version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$root/build/default/CMakeCache.txt")
  [ -n "$web_version" ] || { echo "No project version in $root/build/default" >&2; return 1; }
  "$root/scripts/web-pack" "$1" --version "$web_version" --page "$root/web" --assets "$root/build/default/web/assets" \
    --engine "$wasm_build/web/engine" --icon-tool "$root/build/default/app/desktop/render_icon" ${2:+--single "$2"}
}


# The page's browser and its driver's installer, for its tests and its
# benchmark: Debian's chromium, and Debian's npm where no other is there
# (NodeSource's nodejs brings its own). Chromium's crash reports and shader
# cache and npm's cache and logs go to $web_home, not the home folder: the
# caller removes it.
web_home=
web_browser() {
  ensure_packages chromium nodejs
  command -v npm >/dev/null || ensure_packages npm
  web_home=$(mktemp -d)
  export XDG_CONFIG_HOME=$web_home/config XDG_CACHE_HOME=$web_home/cache npm_config_cache=$web_home/npm
}
