# A private D-Bus session with the AT-SPI bus, for the checks that read the
# real program as assistive technology does. Sourced after common.sh:
#
#   in_private_session "$@"   # at the top of a script: unless already inside,
#                             # runs the script again in a private D-Bus
#                             # session and exits with its status
#   start_atspi_bus           # inside, after xsession.sh: the AT-SPI bus
#
# Leaves no process behind: whatever the inner run started carries a mark in
# its environment, and any such process still there at the end is ended.

in_private_session() {
  [ -z "${GRAVITY_A11Y_MARK:-}" ] || return 0
  export GRAVITY_A11Y_MARK="$$-$RANDOM$RANDOM"
  local status=0 mark left=
  dbus-run-session -- "$0" "$@" </dev/null || status=$?
  # Unmarked from here on, so the search below does not find itself.
  mark=$GRAVITY_A11Y_MARK
  unset GRAVITY_A11Y_MARK
  # The bus daemons end once their bus is gone; give them a moment, then
  # end what is left of this run.
  for _ in $(seq 50); do
    left=$(grep -lzx "GRAVITY_A11Y_MARK=$mark" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 || true)
    [ -z "$left" ] && break
    sleep 0.1
  done
  if [ -n "$left" ]; then
    echo "${0##*/}: ending what the run left behind: $(echo $left)" >&2
    kill $left 2>/dev/null || true
  fi
  exit "$status"
}

# Sets atspi_bus to the bus's address, or leaves it empty when it did not start.
start_atspi_bus() {
  # A runtime folder of its own, for the bus's socket: two launchers on one
  # path (another session's, or one that D-Bus would start on demand) remove
  # each other's socket as they end.
  export XDG_RUNTIME_DIR=$session_dir/run
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
  session_pids+=($!)
  atspi_bus=
  for _ in $(seq 100); do
    # Asked only once the launcher holds the name: asking before would have
    # D-Bus start a second launcher.
    if dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
         org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q true; then
      atspi_bus=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
                  org.a11y.Bus.GetAddress 2>/dev/null) && [ -n "$atspi_bus" ] && break
    fi
    sleep 0.1
  done
}
