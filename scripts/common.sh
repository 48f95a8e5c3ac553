# Shared by the scripts, sourced. What building needs is debian/control's
# Build-Depends, what a check needs its Depends in debian/tests/control; a
# script names only what neither lists.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# apt-get COMMAND ARG... as root, after updating the lists, one run at a
# time (CI builds the Windows libraries beside the rest); else prints it.
apt_as_root() {
  if [ "$(id -u)" -ne 0 ]; then
    printf 'Missing packages. Install them with:\n  sudo apt-get %s --no-install-recommends %s\n' "$1" "${*:2}" >&2
    exit 1
  fi
  echo "apt-get $*"
  (flock 9 && apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get "$1" -y -q --no-install-recommends "${@:2}") \
    9</var/lib/apt/lists </dev/null
}

ensure_packages() {
  local missing=() pkg
  for pkg; do dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "ok installed" || missing+=("$pkg"); done
  [ ${#missing[@]} -eq 0 ] || apt_as_root install "${missing[@]}"
}

# ensure_build_deps [--arch ARCH] [PACKAGE]...: what building needs (for a
# cross-build, ARCH's libraries beside this machine's tools), and PACKAGEs.
ensure_build_deps() {
  local args=(build-dep "$root") plan toolchain=()
  if [ "${1-}" = --arch ]; then
    args+=(-a "$2" -P cross)
    # The cross compiler, which sbuild adds to a cross build's needs and
    # apt-get build-dep does not.
    toolchain=("crossbuild-essential-$2")
    if ! dpkg --print-foreign-architectures | grep -qx "$2"; then
      [ "$(id -u)" -eq 0 ] || { printf '  sudo dpkg --add-architecture %s\n  sudo apt-get install --no-install-recommends %s\n' \
        "$2" "${toolchain[*]}" >&2; apt_as_root "${args[@]}"; }
      dpkg --add-architecture "$2"
    fi
    shift 2
  fi
  plan=$(apt-get -s "${args[@]}" 2>&1) && ! grep -q '^Inst ' <<<"$plan" || apt_as_root "${args[@]}"
  ensure_packages "${toolchain[@]}" "$@"
}

# The Depends of the check NAME in debian/tests/control, without the package.
test_depends() {
  awk -v name="$1" 'BEGIN { RS = "" } { gsub(/\n[ \t]+/, " ") }
    $0 ~ "(Tests: *|test-name=)" name "(\n|$)" && match($0, /(^|\n)Depends:[^\n]*/) {
      $0 = substr($0, RSTART, RLENGTH); sub(/^\n?Depends:/, ""); gsub(/,/, " "); gsub(/(^| )@( |$)/, " ")
      $1 = $1; print }' "$root/debian/tests/control"
}

# debian_tarball RELEASE FILE: a fresh Debian 12 or 13 from Debian's mirror
# (GRAVITY_MIRROR names another), the tarball of the unshare chroots of sbuild
# and autopkgtest; sets suite. These map root to subordinate ids, which a
# fresh machine lacks: added after any others'.
debian_tarball() {
  local -A suites=([12]=bookworm [13]=trixie [bookworm]=bookworm [trixie]=trixie)
  suite=${suites[$1]-}
  [ -n "$suite" ] || { echo "Unknown Debian release '$1' (12, 13, bookworm or trixie)" >&2; exit 2; }
  ensure_packages mmdebstrap uidmap debian-archive-keyring
  if [ "$(id -u)" -eq 0 ] && ! { grep -q '^root:' /etc/subuid && grep -q '^root:' /etc/subgid; } 2>/dev/null; then
    local first
    first=$(cat /etc/subuid /etc/subgid 2>/dev/null | awk -F: '$2 + $3 > top { top = $2 + $3 } END { print (top > 100000 ? top : 100000) }')
    usermod --add-subuids "$first-$((first + 65535))" --add-subgids "$first-$((first + 65535))" root
  fi
  mmdebstrap --variant=apt --dpkgopt=force-unsafe-io "$suite" "$2" ${GRAVITY_MIRROR:+"$GRAVITY_MIRROR"} </dev/null
}

# This tree without what was built in it, copied into FOLDER.
tree_copy() { mkdir -p "$1" && tar -C "$root" --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C "$1" -xf -; }

# Configures and builds the optimised preset, default, or only TARGETs of it.
build_default() {
  ensure_build_deps
  (cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default "${@/#/--target=}")
}

# The program to run: GRAVITY_BIN, such as the installed one, or else this tree's.
build_program() {
  [ -n "${GRAVITY_BIN:-}" ] || { build_default gravity && export GRAVITY_BIN=$root/build/default/app/gravity; }
}

# The page as scripts/package --web writes it ($page, the single file, beside
# its folder), with Chromium and node, whose files go to a folder removed on
# exit; with `driver`, also the driver of the page's tests, as their lockfile pins it.
web_page_in_browser() {
  source "$root/scripts/wasm.sh"
  web_browser
  trap 'rm -rf "$web_home"' EXIT
  "$root/scripts/package" --web >/dev/null
  page=$(ls -t "$root"/dist/gravity-*.html | head -n 1)
  [ "${1-}" = driver ] || return 0
  (cd "$root" && ctest --preset default -R '^web_driver$' >/dev/null)
  export CHROMIUM=/usr/bin/chromium NODE_PATH=$root/build/default/tests/web/driver/node_modules
}
