#!/usr/bin/env bash
# End to end: each of the four programs starts under its own Xvfb, shows its
# intro and start menu (by title, size and taskbar) and ends by "Выход".
#   programs.sh <folder of the programs>
set -euo pipefail
bin=$1
. "$(dirname "$0")/lib.sh"
trap stop_all EXIT
start_xvfb

# program, client height of its start menu (the menu bar comes on top), and
# how long its intro stays (the single-player one closes at its first tick,
# too soon to be looked at)
while IFS='|' read -r program height intro; do
  "$bin/$program" &
  PROGRAM_PID=$!
  if [ "$intro" = 2s ]; then
    splash=$(wait_window "Drevon Kaltis - Velmora Present")
    taskbar "$splash" out "$program: the intro"
  fi
  menu=$(wait_window "Drevon Kaltis")
  taskbar "$menu" in "$program: the start menu"
  read -r w h < <(window_size "$menu")
  [ "$w" -eq 154 ] || fail "$program: start menu is $w px wide"
  bar=$((h - height))
  [ "$bar" -ge 15 ] && [ "$bar" -le 40 ] || fail "$program: start menu is $h px high"
  click "$menu" 95 10
  wait_exit "$PROGRAM_PID"
  PROGRAM_PID=""
  echo "$program: start menu ${w}x$h, ended by Выход"
done <<'LIST'
Drevon-Kaltis Single|165|one tick
Drevon Kaltis|79|2s
DrevonKaltis|79|2s
Drevon-Kaltis|79|2s
LIST

# No command line: arguments change nothing, not even Qt's own options (these
# would put it on no screen at all, and mirror its menu bar).
"$bin/Drevon-Kaltis Single" -platform offscreen -reverse -style fusion -- anything &
PROGRAM_PID=$!
menu=$(wait_window "Drevon Kaltis")
read -r w h < <(window_size "$menu")
[ "$w" -eq 154 ] || fail "with arguments, the start menu is $w px wide"
click "$menu" 95 10
wait_exit "$PROGRAM_PID"
PROGRAM_PID=""
echo "arguments ignored: start menu ${w}x$h, ended by Выход"

# Without a display: one clear line and a non-zero status, no core dump.
for display in "" ":1999"; do
  rc=0
  msg=$(env -u DISPLAY -u WAYLAND_DISPLAY ${display:+DISPLAY=$display} \
        "$bin/Drevon-Kaltis Single" 2>&1 >/dev/null) || rc=$?
  [ "$rc" -eq 1 ] || fail "without a display (\"$display\") the status is $rc"
  [ "$(printf '%s\n' "$msg" | wc -l)" -eq 1 ] || fail "without a display it printed: $msg"
  echo "no display \"$display\": $msg"
done
