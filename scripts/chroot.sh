# A fresh, minimal Debian system to build, test or install in, removed again
# on exit. Sourced after common.sh, by root. For example:
#
#   source scripts/common.sh; source scripts/chroot.sh
#   chroot_create 13                  # 12 or bookworm, 13 or trixie
#   chroot_install cmake g++          # apt-get install --no-install-recommends
#   chroot_copy_tree /src             # the working tree, without build/ and .git
#   cp my.deb "$chroot_dir/tmp/"      # or put files in by hand
#   chroot_run sh -c 'cd /src && scripts/test'
#
# chroot_create runs debootstrap (variant minbase, the host's architecture)
# into a new folder, $chroot_dir, and mounts /proc, /sys, /dev, /dev/pts and a
# fresh /dev/shm there. On exit, also after a failure or an interrupt, every
# process left inside is ended, everything under the folder is unmounted and
# the folder removed. A script that sets its own EXIT trap calls
# chroot_remove from it.
#
# Packages come from the mirror in the machine's apt sources. The downloaded
# ones are kept for reruns in $GRAVITY_CHROOT_CACHE/RELEASE (by default
# /var/cache/gravity-chroot; set it empty to keep nothing).

chroot_dir=
chroot_cache_root=${GRAVITY_CHROOT_CACHE-/var/cache/gravity-chroot}
chroot_cache=

# The host's Debian mirror: the first enabled deb source for its own release
# (any but the security archive where the release has no code name, as sid).
apt_mirror() {
  local codename=${1-$(. /etc/os-release && echo "${VERSION_CODENAME:-}")}
  {
    shopt -s nullglob
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
      awk -v want="$codename" '
        function flush() {
          if (types ~ /(^| )deb( |$)/ && enabled != "no" &&
              (want == "" ? suites !~ /security/ : (" " suites " ") ~ (" " want " ")))
            { split(uris, u, " "); print u[1]; found = 1; exit }
          types = uris = suites = enabled = ""
        }
        /^[ \t]*$/ { flush(); next }
        /^Types:/ { sub(/^Types:[ \t]*/, ""); types = $0 }
        /^URIs:/ { sub(/^URIs:[ \t]*/, ""); uris = $0 }
        /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
        /^Enabled:/ { sub(/^Enabled:[ \t]*/, ""); enabled = tolower($0) }
        END { if (!found) flush() }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      sed -e 's/\[[^]]*\]//' "$f" | awk -v want="$codename" '$1 == "deb" && (want == "" ? $3 !~ /security/ : $3 == want) { print $2; exit }'
    done
  } | head -n 1
}

# Ends what still runs inside, unmounts and removes the chroot.
chroot_remove() {
  [ -n "$chroot_dir" ] && [ -d "$chroot_dir" ] || return 0
  local p mounts m
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$chroot_dir" ] && kill -KILL "${p#/proc/}" 2>/dev/null
  done
  # Deepest first; a second pass catches what the first found busy.
  for _ in 1 2 3; do
    mounts=$(awk -v d="$chroot_dir" '$2 == d || index($2, d "/") == 1 { print $2 }' /proc/self/mounts | sort -r)
    [ -z "$mounts" ] && break
    for m in $mounts; do umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null || true; done
  done
  if awk -v d="$chroot_dir" 'index($2, d "/") == 1 { found = 1 } END { exit !found }' /proc/self/mounts; then
    echo "chroot: could not unmount everything under $chroot_dir; left in place" >&2
    return 1
  fi
  rm -rf --one-file-system "$chroot_dir"
  chroot_dir=
}

# chroot_create RELEASE: a fresh minbase system in $chroot_dir, mounted.
chroot_create() {
  local suite
  case $1 in
    12 | bookworm) suite=bookworm ;;
    13 | trixie) suite=trixie ;;
    *) echo "chroot: unknown Debian release '$1' (12, 13, bookworm or trixie)" >&2; return 1 ;;
  esac
  [ "$(id -u)" -eq 0 ] || { echo "chroot: making a chroot needs root" >&2; return 1; }
  ensure_packages debootstrap debian-archive-keyring
  local mirror
  mirror=$(apt_mirror)
  [ -n "$mirror" ] || { echo "chroot: no Debian mirror found in the apt sources" >&2; return 1; }

  trap chroot_remove EXIT
  trap 'exit 130' INT
  trap 'exit 143' TERM
  chroot_dir=$(mktemp -d "${TMPDIR:-/var/tmp}/gravity-chroot.XXXXXX")
  chmod 755 "$chroot_dir"

  local cache_args=()
  if [ -n "$chroot_cache_root" ]; then
    chroot_cache=$chroot_cache_root/$suite
    mkdir -p "$chroot_cache"
    cache_args=(--cache-dir="$chroot_cache")
  fi
  echo "chroot: Debian $suite in $chroot_dir"
  # Two debootstraps on one cache would race; the lock makes them take turns.
  local lock=/dev/null
  [ -z "$chroot_cache" ] || lock=$chroot_cache/.lock
  (
    flock 9
    debootstrap --variant=minbase "${cache_args[@]}" "$suite" "$chroot_dir" "$mirror" \
      >"$chroot_dir.log" 2>&1 </dev/null
  ) 9>"$lock" || {
    tail -n 20 "$chroot_dir.log" >&2
    rm -f "$chroot_dir.log"
    return 1
  }
  rm -f "$chroot_dir.log"

  mount -t proc proc "$chroot_dir/proc"
  mount -t sysfs sysfs "$chroot_dir/sys"
  mount --bind /dev "$chroot_dir/dev"
  mount --bind /dev/pts "$chroot_dir/dev/pts"
  mount -t tmpfs -o mode=1777 shm "$chroot_dir/dev/shm"
}

# chroot_run COMMAND...: runs it inside as root, with a plain environment
# and no standard input. (In the background and waited for, so that a TERM
# to the script ends it at once rather than after the command.)
chroot_run() {
  env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    LANG=C.UTF-8 DEBIAN_FRONTEND=noninteractive \
    ${CMAKE_BUILD_PARALLEL_LEVEL:+CMAKE_BUILD_PARALLEL_LEVEL=$CMAKE_BUILD_PARALLEL_LEVEL} \
    ${CTEST_PARALLEL_LEVEL:+CTEST_PARALLEL_LEVEL=$CTEST_PARALLEL_LEVEL} \
    chroot "$chroot_dir" "$@" </dev/null &
  wait $!
}

# Puts the packages of one folder that the other lacks there, as hard links
# where both are on one file system (debootstrap leaves such links too).
chroot_add_debs() {
  local f
  for f in "$1"/*.deb; do
    [ -e "$f" ] && [ ! -e "$2/${f##*/}" ] || continue
    ln "$f" "$2/" 2>/dev/null || cp "$f" "$2/"
  done
}

# chroot_install PACKAGE...: installs them inside, reusing the cache.
chroot_install() {
  local archives=$chroot_dir/var/cache/apt/archives
  [ -z "$chroot_cache" ] || chroot_add_debs "$chroot_cache" "$archives"
  chroot_run apt-get update -q >/dev/null
  chroot_run apt-get install -y -q -o Dpkg::Use-Pty=0 --no-install-recommends "$@"
  if [ -n "$chroot_cache" ]; then
    (
      flock 9
      chroot_add_debs "$archives" "$chroot_cache"
    ) 9>"$chroot_cache/.lock"
  fi
}

# chroot_copy_tree [DEST]: copies the working tree to DEST inside (/src).
chroot_copy_tree() {
  local dest=$chroot_dir${1:-/src}
  mkdir -p "$dest"
  tar -C "$root" --exclude=./build --exclude=./.git -cf - . | tar -C "$dest" -xf -
}
