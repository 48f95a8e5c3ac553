# Shared by the scripts: installing what is missing, and building a preset.
# Sourced, not run.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# What building and testing need on Debian 12 and 13; the scripts add their own.
build_packages=(cmake make g++ pkgconf qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev
                libmpfr-dev clang libclang-rt-dev fonts-liberation2 fonts-paratype fonts-dejavu-core
                desktop-file-utils appstream groff-base)
# What scripts/orca-check adds: the screen reader, its voice and a display.
orca_packages=(xvfb x11-utils xdotool openbox dbus-daemon dbus-bin at-spi2-core orca speech-dispatcher
               speech-dispatcher-espeak-ng espeak-ng libasound2-plugins locales procps python3)

# What a cross-build for ARCH (arm64 or i386) adds: Debian's cross compiler,
# the same libraries for ARCH, and qemu-user to run arm64 tests.
cross_packages() {
  case $1 in
    arm64) echo g++-aarch64-linux-gnu qemu-user ;;
    i386) echo g++-i686-linux-gnu ;;
    *) echo "Unknown processor architecture '$1' (arm64 or i386)" >&2; return 1 ;;
  esac
  local pkg
  for pkg in pkgconf qt6-base-dev libgl-dev libgtest-dev libgmock-dev libbenchmark-dev libmpfr-dev; do
    echo "$pkg:$1"
  done
}

# Lets dpkg install packages of architecture ARCH next to the host's.
ensure_architecture() {
  [ "$1" = "$(dpkg --print-architecture)" ] && return 0
  dpkg --print-foreign-architectures | grep -qx "$1" && return 0
  if [ "$(id -u)" -eq 0 ]; then
    dpkg --add-architecture "$1"
  else
    echo "Packages for $1 are not enabled. Enable them with:" >&2
    echo "  sudo dpkg --add-architecture $1" >&2
    exit 1
  fi
}

# Installs the missing packages when root; otherwise prints the line that would.
ensure_packages() {
  local missing=() pkg
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    # One install at a time (CI builds the Windows libraries beside the rest):
    # a lock on apt's lists folder, which apt itself does not lock this way.
    (
      flock 9
      apt-get update -q && apt-get install -y -q --no-install-recommends "${missing[@]}"
    ) 9</var/lib/apt/lists </dev/null
  else
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
}

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}

# Configures and builds a preset (default unless named), optionally only some targets.
build_preset() {
  local preset=$1
  shift
  (cd "$root" && cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" "${@/#/--target=}")
}
