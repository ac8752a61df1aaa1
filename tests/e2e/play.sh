#!/usr/bin/env bash
# End to end: "Drevon-Kaltis Single" under its own Xvfb, played by keys and
# clicks to the end of a battle and back out; then a draw in "DrevonKaltis".
#   play.sh <folder of the programs> <folder for screenshots>
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"
. "$(dirname "$0")/lib.sh"
trap stop_all EXIT
start_xvfb

"$bin/Drevon-Kaltis Single" &
PROGRAM_PID=$!

# The intro closes at once; the start menu opens.
menu=$(wait_window "Drevon Kaltis")
read -r w h < <(window_size "$menu")
[ "$w" -eq 154 ] || fail "start menu is $w px wide"
[ "$h" -gt 165 ] || fail "start menu is $h px high with its menu bar"
taskbar "$menu" in "the start menu"
import -window root "$out/start-menu.png"

# "Начало", the first item of the menu bar.
click "$menu" 20 10
field=$(wait_window "Drevon Kaltis - Сражение")
window_gone "Drevon Kaltis"
read -r w h < <(window_size "$field")
[ "$w" -eq 257 ] && [ "$h" -eq 537 ] || fail "battle field is ${w}x$h"
taskbar "$field" in "the battle field"

# Hold Right: the green tank leaves its corner.
focus "$field"
import -window "$field" "$out/field-before.png"
xdotool keydown Right
sleep 0.6
xdotool keyup Right
import -window "$field" "$out/field-after.png"
import -window root "$out/battle.png"
# Pixels that differ between a 49 x 80 piece of each picture, at the green
# tank's height unless told.
differ() {  # picture-a x-a picture-b x-b [y]
  convert "$1" -crop "49x80+$2+${5:-416}" +repage "$out/piece-a.png"
  convert "$3" -crop "49x80+$4+${5:-416}" +repage "$out/piece-b.png"
  local d
  d=$(compare -metric AE -fuzz 10% "$out/piece-a.png" "$out/piece-b.png" null: 2>&1 || true)
  echo "${d%% *}"
}
moved=$(differ "$out/field-before.png" 0 "$out/field-after.png" 0)
[ "$moved" -gt 1000 ] || fail "the green tank did not move ($moved pixels changed)"
# Found again further right, in steps of 3 px.
best=0
bestd=999999
for dx in $(seq 3 3 216); do
  d=$(differ "$out/field-before.png" 0 "$out/field-after.png" "$dx")
  if [ "$d" -lt "$bestd" ]; then best=$dx; bestd=$d; fi
done
[ "$best" -ge 30 ] || fail "the green tank is at $best px"
echo "green tank moved $best px right"

# Standing still, the green tank is destroyed by the opponent.
result=$(wait_window "Drevon Kaltis - Победа")
window_gone "Drevon Kaltis - Сражение"
read -r w h < <(window_size "$result")
[ "$w" -eq 261 ] && [ "$h" -eq 142 ] || fail "win window is ${w}x$h"
taskbar "$result" out "the win window"
import -window root "$out/result.png"

# "Далее" brings back the start menu; "Выход" ends the program.
click "$result" 216 124
menu=$(wait_window "Drevon Kaltis")
click "$menu" 95 10
wait_exit "$PROGRAM_PID"
PROGRAM_PID=""
echo "played a battle to its result and out"

# A draw in "DrevonKaltis", which leaves both the win window and the draw
# window open. The red tank drives left to its bound at 1, where each tank
# stands in the other's columns, then both fire at once.
start_battle "$bin/DrevonKaltis"
field=$FIELD
import -window "$field" "$out/draw-before.png"
xdotool keydown a
# Found at 1 when under a quarter of its pixels differ; at 4, its next place
# to the right, about half of them do.
at=999999
for _ in $(seq 100); do
  import -window "$field" "$out/draw-aim.png"
  at=$(differ "$out/draw-before.png" 208 "$out/draw-aim.png" 1 0)
  [ "$at" -lt 1000 ] && break
  sleep 0.1
done
xdotool keyup a
[ "$at" -lt 1000 ] || fail "the red tank did not reach the field's left bound ($at pixels differ)"
# Held until the battle is over: a red launch lets the held green shell go.
xdotool keydown Up w
draw=$(wait_window "Drevon Kaltis - Ничья")
result=$(wait_window "Drevon Kaltis - Победа")
xdotool keyup Up w
window_gone "Drevon Kaltis - Сражение"
import -window root "$out/draw.png"
taskbar "$draw" out "the draw window"
taskbar "$result" out "the win window beside the draw window"
# "Далее" of each, by its key: they lie over each other.
for w in "$draw" "$result"; do
  focus "$w"
  xdotool key Return
done
window_gone "Drevon Kaltis - Ничья"
window_gone "Drevon Kaltis - Победа"
menu=$(wait_window "Drevon Kaltis")
click "$menu" 95 10
wait_exit "$PROGRAM_PID"
PROGRAM_PID=""
echo "a draw: the win window and the draw window, both out of the taskbar"
