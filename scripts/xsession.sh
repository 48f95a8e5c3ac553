# A virtual display with a window manager, for looking at the real window.
# Sourced after common.sh: start_display starts the display (DISPLAY),
# start_desktop it and the window manager, start_program PROGRAM then the
# program (app_pid, and win, its window), start_session PROGRAM both. What
# they start ends on exit, before the sourcing script's own EXIT trap runs.
# GRAVITY_LOCALE chooses the program's regional settings (uk_UA.UTF-8).

session_dir=$(mktemp -d)
session_pids=()

end_session() {
  kill "${session_pids[@]}" 2>/dev/null || true
  wait "${session_pids[@]}" 2>/dev/null || true
  rm -rf "$session_dir"
}
session_prev_exit=$(trap -p EXIT)
session_run_prev() { eval "$1"; }
trap 'end_session; [ -z "$session_prev_exit" ] || eval "${session_prev_exit/#trap --/session_run_prev}"' EXIT

# A virtual display alone, on a free display number; sets DISPLAY.
# GRAVITY_SCREEN gives another size than 1024x640 (the window manager's
# title then comes out another way).
start_display() {
  Xvfb -displayfd 3 -screen 0 "${GRAVITY_SCREEN:-1024x640}x24" -nolisten tcp 3>"$session_dir/display" 2>/dev/null &
  session_pids+=($!)
  wait_for 10 test -s "$session_dir/display" || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n 1 "$session_dir/display")"
}

# The display and its window manager.
start_desktop() {
  start_display
  # A window mapped while the manager is still taking over is never shown:
  # the program starts once openbox runs its startup command, after that.
  # Its log and session files go to the session's folder, not the home folder.
  XDG_CACHE_HOME=$session_dir openbox --startup "touch $session_dir/desktop-ready" >/dev/null 2>&1 &
  session_pids+=($!)
  wait_for 60 test -e "$session_dir/desktop-ready" || { echo "The window manager did not start" >&2; exit 1; }
}

start_session() {
  start_desktop
  start_program "$@"
}

# PROGRAM on the desktop already started; sets app_pid and win.
start_program() {
  # A Ukrainian classroom's regional settings: the comma as decimal separator.
  LC_ALL=${GRAVITY_LOCALE:-uk_UA.UTF-8} "$@" 2>"$session_dir/app.log" &
  app_pid=$!
  session_pids=("$app_pid" "${session_pids[@]}")
  win=$(timeout 60 xdotool search --sync --onlyvisible --pid "$app_pid" --name . 2>/dev/null | head -n 1) || true
  [ -n "$win" ] || { cat "$session_dir/app.log" >&2; echo "The program's window did not appear" >&2; exit 1; }
  timeout 5 xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
  sleep 1
}

# Saves the window with its frame as a PNG, with any dialog over it.
# +repage: the picture is the window alone, not a piece of the screen at an offset.
shoot() { import -frame -screen -window "$win" "$1" && mogrify +repage "$1"; }
