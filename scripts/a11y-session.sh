# A private D-Bus session with the AT-SPI bus, for the checks that read the
# real program as assistive technology does. Sourced after common.sh:
#
#   in_private_session "$@"   # at the top of a script: unless already inside,
#                             # runs the script again in a private D-Bus
#                             # session and exits with its status
#   start_atspi_bus           # inside, after xsession.sh: the AT-SPI bus
#
# Leaves no process behind: the session has a PID namespace of its own, with
# its own /proc (and, for a user, a user namespace to make them in), and
# whatever is left in it when the script ends is ended with it.

in_private_session() {
  [ -z "${GRAVITY_A11Y_SESSION:-}" ] || return 0
  export GRAVITY_A11Y_SESSION=1
  local ns=(unshare --pid --kill-child --mount-proc)
  [ "$(id -u)" -eq 0 ] || ns+=(--map-current-user)
  # In a chroot only root may make them; a user there, as in autopkgtest's
  # testbed, relies on its maker (autopkgtest runs each test in its own).
  "${ns[@]}" true 2>/dev/null || ns=()
  exec "${ns[@]}" dbus-run-session -- "$0" "$@" </dev/null
}

# Sets atspi_bus to the bus's address, or leaves it empty when it did not start.
start_atspi_bus() {
  # A runtime folder of its own, for the bus's socket: two launchers on one
  # path (another session's, or one that D-Bus would start on demand) remove
  # each other's socket as they end.
  export XDG_RUNTIME_DIR=$session_dir/run
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  # Asked only once the launcher holds the name: asking before would have
  # D-Bus start a second launcher.
  atspi_bus=$(gdbus wait --session --timeout 10 org.a11y.Bus >/dev/null 2>&1 &&
              dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress) || true
}
