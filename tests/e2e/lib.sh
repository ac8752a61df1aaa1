# Shared by the end-to-end tests: an Xvfb of their own, and ways to find,
# measure and click windows as a player would.

fail() { echo "FAIL: $*" >&2; exit 1; }

# Starts Xvfb on a free display and exports DISPLAY; stopped on exit. Xvfb
# picks the display itself, so tests running side by side never share one.
start_xvfb() {
  local out n=""
  out=$(mktemp)
  # -noreset: keep the server when its last client leaves between programs.
  Xvfb -displayfd 1 -screen 0 1024x768x24 -noreset -nolisten tcp >"$out" 2>/dev/null &
  XVFB_PID=$!
  for _ in $(seq 100); do
    n=$(head -n 1 "$out")
    [ -n "$n" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
  done
  rm -f "$out"
  [ -n "$n" ] || fail "Xvfb did not start"
  export DISPLAY=":$n"
  local up=""
  for _ in $(seq 100); do
    if xdpyinfo >/dev/null 2>&1; then up=1; break; fi
    sleep 0.1
  done
  [ -n "$up" ] || fail "Xvfb did not start on $DISPLAY"
  [ -z "${E2E_WM:-}" ] || start_wm "$E2E_WM"
}

# Starts a window manager on the display and waits until it has taken it:
# a player's desktop has one, and it moves, activates and frames windows.
start_wm() {
  "$1" >/dev/null 2>&1 &
  WM_PID=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    kill -0 "$WM_PID" 2>/dev/null || fail "window manager $1 did not start"
    sleep 0.1
  done
  fail "window manager $1 did not take the display"
}

stop_all() {
  [ -n "${PROGRAM_PID:-}" ] && kill "$PROGRAM_PID" 2>/dev/null || true
  [ -n "${WM_PID:-}" ] && kill "$WM_PID" 2>/dev/null || true
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
}

# Waits for a visible window whose whole title is $1; prints its id.
wait_window() {
  local title=$1 id
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1 || true)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  fail "no window titled \"$title\""
}

window_gone() {
  local title=$1
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  fail "window \"$title\" is still open"
}

# Prints "width height" of a window's inside.
window_size() {
  xwininfo -id "$1" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}'
}

# Fails unless the desktop shows the window in its taskbar ("in") or keeps it
# out ("out"): the window's _NET_WM_STATE, as a taskbar reads it.
taskbar() {  # window in|out what
  local state
  state=$(xprop -id "$1" _NET_WM_STATE 2>&1) || fail "$3: no window to read ($state)"
  case "$2:$state" in
    in:*_NET_WM_STATE_SKIP_TASKBAR*) fail "$3 is kept out of the taskbar" ;;
    out:*_NET_WM_STATE_SKIP_TASKBAR*|in:*) ;;
    *) fail "$3 is in the taskbar ($state)" ;;
  esac
}

click() {  # window x y, in the window's coordinates
  xdotool mousemove --window "$1" "$2" "$3" click 1
}

focus() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
}

# Starts a program and, by "Начало" on its start menu, a battle; sets
# PROGRAM_PID, and FIELD to the battle field's window, which has the focus.
start_battle() {
  local menu
  "$1" &
  PROGRAM_PID=$!
  menu=$(wait_window "Drevon Kaltis")
  click "$menu" 20 10
  FIELD=$(wait_window "Drevon Kaltis - Сражение")
  focus "$FIELD"
}

# Waits for the program to end; fails unless it exits with status 0.
wait_exit() {
  local pid=$1
  for _ in $(seq 100); do
    if ! kill -0 "$pid" 2>/dev/null; then
      local rc=0
      wait "$pid" || rc=$?
      [ "$rc" -eq 0 ] || fail "program exited with status $rc"
      return 0
    fi
    sleep 0.1
  done
  fail "program did not end"
}
