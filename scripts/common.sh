# Shared by the scripts: installing what is missing, and building a preset.
# Sourced, not run.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What building and testing need on Debian 12 and 13; the scripts add their own.
build_packages=(cmake make g++ pkgconf qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
                libmpfr-dev clang libclang-rt-dev fonts-liberation2 fonts-paratype fonts-dejavu-core
                desktop-file-utils appstream groff-base python3-fonttools python3-brotli qt6-translations-l10n
                poppler-utils)
# What scripts/orca-check adds: the screen reader, its voice and a display.
orca_packages=(xvfb xdotool openbox dbus-daemon dbus-bin at-spi2-core libglib2.0-bin orca speech-dispatcher
               speech-dispatcher-espeak-ng espeak-ng libasound2-plugins locales procps python3)

# What a cross-build for ARCH (arm64 or i386) adds: Debian's cross compiler,
# the same libraries for ARCH, and qemu-user to run arm64 tests.
cross_packages() {
  case $1 in
    arm64) echo g++-aarch64-linux-gnu qemu-user ;;
    i386) echo g++-i686-linux-gnu ;;
    *) echo "Unknown processor architecture '$1' (arm64 or i386)" >&2; return 1 ;;
  esac
  printf "%s:$1\n" pkgconf qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev
}

# Installs the missing packages when root, and another processor's (pkgconf:arm64)
# beside the host's; otherwise prints the lines that would.
ensure_packages() {
  local missing=() pkg arch archs
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  archs=$(printf '%s\n' "${missing[@]}" | sed -n 's/.*://p' | sort -u |
          grep -vxF "$(dpkg --print-architecture; dpkg --print-foreign-architectures)" || true)
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # One install at a time (CI builds the Windows libraries beside the rest):
    # a lock on apt's lists folder, which apt itself does not lock this way.
    (
      flock 9
      for arch in $archs; do dpkg --add-architecture "$arch"; done
      apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"
    ) 9</var/lib/apt/lists </dev/null
  else
    echo "Missing packages. Install them with:" >&2
    for arch in $archs; do echo "  sudo dpkg --add-architecture $arch" >&2; done
    echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
}

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# The program to run: GRAVITY_BIN, such as the installed one, or else this
# tree's, built (with what building needs).
build_program() {
  [ -z "${GRAVITY_BIN:-}" ] || return 0
  ensure_packages "${build_packages[@]}"
  build_default gravity
  export GRAVITY_BIN=$root/build/default/app/gravity
}

# Configures and builds the optimised preset, default, or only TARGETs of it.
build_default() {
  (cd "$root" && cmake --preset default >/dev/null && cmake --build --preset default "${@/#/--target=}")
}

# Runs COMMAND until it succeeds, every tenth of a second for at most SECONDS.
wait_for() {
  local end=$((SECONDS + $1))
  until "${@:2}"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}
