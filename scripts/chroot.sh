# A fresh Debian system, made and removed by mmdebstrap (variant apt, which
# does the mounts and removes everything, also after a failure or an
# interrupt). Sourced after common.sh, by root. No trap is set.
#
#   in_fresh_debian RELEASE [OPTION]... -- COMMAND [ARG]...
#     RELEASE 12 or bookworm, 13 or trixie. Runs COMMAND as root inside, with
#     a plain environment, no standard input and its own PID namespace (so
#     nothing it starts outlives it), and fails when it fails. Options:
#     --install PKGS    packages to install first (separated by blanks); repeatable
#     --tree DIR        the working tree, without build/, dist/ and .git, at DIR
#     --out DIR HOST    after the command, DIR's files put into the folder HOST
#   fresh_debian SUITE TARGET [MMDEBSTRAP OPTION]...: a bare system as TARGET
#     (a tarball, for instance), by mmdebstrap with this project's mirror and
#     cache; debian_suite RELEASE names the suite.
#
# Packages come from deb.debian.org with the release's updates and security
# archives, or from $GRAVITY_MIRROR alone. Those downloaded are kept for
# reruns in $GRAVITY_CHROOT_CACHE/SUITE (/var/cache/gravity-chroot; empty
# keeps nothing).

chroot_cache_root=${GRAVITY_CHROOT_CACHE-/var/cache/gravity-chroot}

debian_suite() {
  case $1 in
    12 | bookworm) echo bookworm ;;
    13 | trixie) echo trixie ;;
    *) echo "chroot: unknown Debian release '$1' (12, 13, bookworm or trixie)" >&2; return 1 ;;
  esac
}

fresh_debian() {
  ensure_packages mmdebstrap debian-archive-keyring
  local cache_in=() cache_out=()
  if [ -n "$chroot_cache_root" ]; then
    local cache=$chroot_cache_root/$1
    mkdir -p "$cache"
    # Hard links, where they can be; the lock keeps two runs from mixing.
    # (mmdebstrap's sync-in and sync-out hooks fail when another run writes
    # the cache meanwhile, and copy all of it twice.)
    local put="flock '$cache/.lock' sh -c 'for f in \"\$0\"/*.deb; do [ -e \"\$1/\${f##*/}\" ] || [ ! -e \"\$f\" ] || cp -l \"\$f\" \"\$1/\" 2>/dev/null || cp \"\$f\" \"\$1/\"; done'"
    # Kept once the packages asked for are in, and again at the end, for
    # what the command installed.
    cache_in=(--skip=essential/unlink
              --setup-hook="mkdir -p \"\$1/var/cache/apt/archives\" && $put '$cache' \"\$1/var/cache/apt/archives\"")
    cache_out=(--customize-hook="$put \"\$1/var/cache/apt/archives\" '$cache'")
  fi
  # A throwaway system needs no fsync after every package.
  mmdebstrap --mode=root --variant=apt --dpkgopt=force-unsafe-io "${cache_in[@]}" "${cache_out[@]}" "${@:3}" "${cache_out[@]}" \
    "$1" "$2" ${GRAVITY_MIRROR:+"$GRAVITY_MIRROR"} </dev/null
}

in_fresh_debian() {
  local suite
  suite=$(debian_suite "$1") || return 1
  shift
  # Hooks run in order: the files put in, the command, the files brought out.
  local before=() after=()
  while [ $# -gt 0 ]; do
    case $1 in
      --install) before+=(--include="$2"); shift 2 ;;
      --tree) before+=(--customize-hook="mkdir -p \"\$1$2\" && tar -C '$root' --exclude=./build --exclude=./dist --exclude=./.git -cf - . | tar -C \"\$1$2\" -xf -"); shift 2 ;;
      --out) mkdir -p "$3"; after+=(--customize-hook="sync-out $2 $3"); shift 3 ;;
      --) shift; break ;;
      *) echo "in_fresh_debian: unknown option '$1'" >&2; return 2 ;;
    esac
  done
  local command
  command=$(printf ' %q' env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive CMAKE_BUILD_PARALLEL_LEVEL="$CMAKE_BUILD_PARALLEL_LEVEL" \
    CTEST_PARALLEL_LEVEL="$CTEST_PARALLEL_LEVEL" "$@")
  fresh_debian "$suite" /dev/null "${before[@]}" \
    --customize-hook="unshare --mount --pid --fork --mount-proc=\"\$1/proc\" chroot \"\$1\"$command" "${after[@]}"
}
