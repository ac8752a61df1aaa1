#!/usr/bin/env bash
# End to end: each of the four programs starts under its own Xvfb, shows its
# start menu (by title and size) and ends by "Выход".
#   programs.sh <folder of the programs>
set -euo pipefail
bin=$1
. "$(dirname "$0")/lib.sh"
trap stop_all EXIT
start_xvfb

# program, client height of its start menu (the menu bar comes on top)
while IFS='|' read -r program height; do
  "$bin/$program" &
  PROGRAM_PID=$!
  menu=$(wait_window "Drevon Kaltis")
  read -r w h < <(window_size "$menu")
  [ "$w" -eq 154 ] || fail "$program: start menu is $w px wide"
  bar=$((h - height))
  [ "$bar" -ge 15 ] && [ "$bar" -le 40 ] || fail "$program: start menu is $h px high"
  click "$menu" 75 10
  wait_exit "$PROGRAM_PID"
  PROGRAM_PID=""
  echo "$program: start menu ${w}x$h, ended by Выход"
done <<'LIST'
Drevon-Kaltis Single|165
Drevon Kaltis|79
DrevonKaltis|79
Drevon-Kaltis|79
LIST
