# Libraries built from Debian's own source packages of the host release, for
# another platform (Windows, WebAssembly). Sourced after common.sh, by root.
# The Windows build takes the private apt configuration alone
# (sources_apt_setup DIR), and fetches and caches its sources itself
# (windows/libraries/); the WebAssembly build takes:
#
#   sources_cached DIR_VAR CACHE_ROOT SUFFIX BUILD SOURCE...
#
# The sources are fetched with apt-get source through a private apt
# configuration (its own deb-src list and index folder), so the machine's apt
# sources are left as they are. BUILD SRC PREFIX STAGE builds them into
# STAGE/PREFIX once; PREFIX is a folder of CACHE_ROOT named after the source
# packages' Debian versions and SUFFIX (the compiler's version, a hash of
# the build's configuration), so that a change in any of them builds a new
# folder, and a finished folder is used as it is. DIR_VAR is set to it; its
# source/ keeps the source packages.

# apt-get/apt-cache with the private configuration under DIR.
sources_apt() {
  local dir=$1 tool=$2
  shift 2
  "$tool" -o Dir::Etc::SourceList="$dir/sources.list" -o Dir::Etc::SourceParts="$dir/sources.list.d" \
    -o Dir::State::Lists="$dir/lists" -o Dir::Cache="$dir/cache" -o APT::Sandbox::User=root "$@"
}

# The private deb-src list: every Debian archive of the host release that
# apt knows (the release, its updates and its security archive).
sources_apt_setup() {
  local dir=$1 codename
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  mkdir -p "$dir/lists/partial" "$dir/cache/archives/partial" "$dir/sources.list.d"
  # apt knows its archives only once it has read their lists.
  apt-cache policy | grep -q 'o=Debian' || apt-get update -q >/dev/null </dev/null
  apt-cache policy | awk -v want="$codename" '
    $1 ~ /^[0-9]+$/ && $2 ~ /:\/\// && $NF == "Packages" { uri = $2; split($3, s, "/"); next }
    uri != "" && $1 == "release" {
      if ($2 ~ /(^|,)o=Debian(,|$)/ && (want == "" || index(s[1], want) == 1))
        print "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] " uri " " s[1] " " s[2]
      uri = ""
    }' | sort -u >"$dir/sources.list"
  [ -s "$dir/sources.list" ] || { echo "sources: no Debian archive in the apt sources" >&2; return 1; }
  sources_apt "$dir" apt-get update -q >/dev/null </dev/null
}

# The newest Debian version of source package NAME in the private lists.
sources_version() {
  sources_apt "$1" apt-cache showsrc --only-source "$2" 2>/dev/null |
    awk '/^Version:/ { print $2 }' | sort -V | tail -n 1 | grep .
}

# Fetches and unpacks source package NAME into the current folder. A mirror
# may lack a package's Debian tarball (Debian 13's mpfr4, seen here): then
# its upstream tarball alone is unpacked, where dpkg-source would, and that
# is said.
sources_fetch() {
  local apt=$1 p=$2 orig dir
  sources_apt "$apt" apt-get source -q "$p" && return 0
  echo "sources: $p without its Debian changes (the mirror lacks them); its upstream tarball alone" >&2
  sources_apt "$apt" apt-get source -q --tar-only "$p" || return 1
  orig=$(ls "$p"_*.orig.tar.* | head -n 1) || return 1
  dir=$(tar -tf "$orig" | head -n 1 | cut -d/ -f1)
  tar -xf "$orig" && mv "$dir" "$p-$(basename "$orig" | sed "s/^${p}_//; s/\.orig\.tar\..*//")"
}

sources_jobs() { echo "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"; }

sources_cached() {
  local -n sources_dir=$1
  local cache_root=$2 suffix=$3 build=$4
  shift 4
  local work name p v dir
  work=$(mktemp -d)
  sources_apt_setup "$work/apt" || { rm -rf "$work"; return 1; }
  name=
  for p in "$@"; do
    v=$(sources_version "$work/apt" "$p") || { echo "sources: no source package $p" >&2; rm -rf "$work"; return 1; }
    name+="${name:+_}$p-${v#*:}"
  done
  dir=$cache_root/${name}_$suffix
  sources_dir=$dir
  if [ -f "$dir/.complete" ]; then
    rm -rf "$work"
    return 0
  fi
  # One build at a time: a second run (CI's, started early in the
  # background) waits for it and then finds it complete.
  local lock
  mkdir -p "$cache_root"
  exec {lock}>"$dir.lock"
  flock "$lock"
  if [ -f "$dir/.complete" ]; then
    exec {lock}>&-
    rm -rf "$work"
    return 0
  fi

  echo "Building $* into $dir"
  local start=$SECONDS stage=$work/stage
  mkdir -p "$work/src"
  for p in "$@"; do
    (cd "$work/src" && sources_fetch "$work/apt" "$p" >>"$work/source.log" 2>&1) ||
      { tail -n 20 "$work/source.log" >&2; rm -rf "$work"; return 1; }
  done
  grep '^sources: ' "$work/source.log" >&2 || true
  "$build" "$work/src" "$dir" "$stage" || { echo "sources: building the libraries failed (in $work)" >&2; return 1; }
  # The source packages as fetched (.dsc and its files), for a release to
  # offer with what it ships.
  mkdir -p "$stage$dir/source"
  find "$work/src" -maxdepth 1 -type f \( -name '*.dsc' -o -name '*.tar.*' -o -name '*.diff.gz' \) \
    -exec cp {} "$stage$dir/source/" \;
  rm -rf "$dir"
  mv "$stage$dir" "$dir"
  touch "$dir/.complete"
  exec {lock}>&-
  rm -rf "$work"
  echo "The libraries took $((SECONDS - start)) s"
}
