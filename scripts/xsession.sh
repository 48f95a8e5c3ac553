# A virtual display with a window manager (tests/desktop.py), sourced after
# common.sh: start_desktop sets DISPLAY once it runs; end_session ends it.
start_desktop() {
  coproc desktop_session { exec /usr/bin/python3 "$root/tests/drive.py" desktop; }
  read -r DISPLAY <&"${desktop_session[0]}" || { echo "The desktop did not start" >&2; exit 1; }
  export DISPLAY
}
end_session() {
  [ -n "${desktop_session_PID-}" ] || return 0
  kill "$desktop_session_PID" 2>/dev/null || true
  wait "$desktop_session_PID" 2>/dev/null || true
}
