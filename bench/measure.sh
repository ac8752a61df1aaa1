#!/usr/bin/env bash
# Measures the game against the floor any Qt program stands on (bench/floor.cpp:
# one window woken 64 times a second), under an Xvfb of its own.
#
#  1. core_bench: the core alone; sound_bench: the first play of a wave
#     file, which must fit in a tick (both Google Benchmark).
#  2. Start-up, median of 5 launches each, timed from just before the launch:
#     to the program's first window mapped; to the window it is waiting for
#     mapped (the floor: "Floor"; "Drevon-Kaltis Single": its start menu, titled
#     exactly "Drevon Kaltis", which follows the intro); and to the end of the
#     first screenshot (`import`, about 30 ms each) of that window that shows
#     it drawn: the start menu with more than 100 colours (its background
#     picture), the floor's window in one colour that is not black. Such a
#     screenshot bounds the painting from above, by up to one screenshot.
#  3. CPU by phase, in ms of CPU per second of wall time, for the program,
#     Xvfb, the sound server and the floor apart: the floor runs beside the
#     game throughout (its window in a corner no game window reaches), so
#     each phase has the floor's figure for the same seconds; a first phase
#     has the floor alone. CPU is the sum over a process's threads of the
#     first field of /proc/PID/task/*/schedstat (ns it ran; /proc/PID/stat
#     counts 10 ms ticks and under-counts a mostly sleeping program). A thread
#     that ends within a phase takes its time with it: the table says when.
#     Phases, with no sound server unless said:
#       - "Drevon-Kaltis Single": its start menu left alone;
#       - "Drevon-Kaltis Single": battle after battle: the green tank stands
#         still until the red one destroys it, then "Далее" on the result
#         window, "Начало" on the start menu, and again;
#       - the two-player "Drevon-Kaltis", one battle: no key; the green tank
#         driving, Right and Left held in turn (a screenshot checks it moved);
#         Up held (a screenshot checks the green shell shows). The red tank
#         stays at the top and fires nothing, and the green shells miss it
#         (the tanks stand in other columns), so the battle goes on;
#       - if pulseaudio is installed, with a PulseAudio server of the script's
#         own on a null sink: the start menu of "Drevon-Kaltis Single" left
#         alone; "Drevon-Kaltis": a battle with no key, then the same battle
#         with Up held (the shells miss: the tanks are not aligned); each the
#         game's CPU plus the server's.
#     The window titles are checked throughout: a phase that did not measure
#     what it says is marked.
#  4. With that server: how long after its key a shot is heard. The null
#     sink's monitor is recorded (parec, into bench/monitor.cpp, which notes
#     when each read came) while the script presses Up on the battle field of
#     "Drevon-Kaltis"; for each press, the first sound at the monitor after
#     it. From just before xdotool runs, so xdotool's own start is in it, as
#     are the wait for the game's next tick, the game's sound output and the
#     sound server's buffer; a sound card would add its own latency. Three
#     kinds of press, each 5 times: the first shot of a program just started
#     (the output not opened yet); a shot during fire, Up pressed again 0.5 s
#     after it was held for 1 s (the last shot heard out, the output still
#     playing); a shot after a rest, 3 s after the last key (the output has
#     rested). A press with no sound after it, or with sound at the monitor
#     just before it, is counted apart. Checked first on a pacat stream with
#     a tone 300 ms and one 850 ms into it. The recording and the presses are
#     kept beside the log (BUILD/monitor.*).
#  5. Peak resident memory; the real tick intervals within a battle (tick_bench).
#
# Every click and key is logged to BUILD/measure.log with the window it was
# meant for, the window under the pointer or holding the focus, and the
# windows shown after it; a click that did not lead where it should is
# counted as unexpected.
#   bash bench/measure.sh [build folder] [seconds per phase]
set -euo pipefail
build=${1:-build-release}
seconds=${2:-20}
sound_seconds=$seconds
here=$(cd "$(dirname "$0")" && pwd)
# Built each time (a no-op when up to date), so what is measured is the tree.
[ -f "$build/CMakeCache.txt" ] || cmake -S "$here/.." -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" >/dev/null
bin=$(cd "$build/bin" && pwd)
log="$(cd "$build" && pwd)/measure.log"
# What is printed names paths from the project's folder: a reader's folders
# are not this machine's.
root=$(cd "$here/.." && pwd)
rel() { realpath --relative-to="$root" "$1"; }
# Run from the project's folder, so that the benchmark names itself that way.
if [ -z "${DK_SKIP_CORE_BENCH:-}" ]; then
  (cd "$root" && "./$(rel "$bin")/core_bench" && "./$(rel "$bin")/sound_bench")
fi

. "$here/../tests/e2e/lib.sh"
unset E2E_WM  # no window manager: windows stay where the clicks expect them
work=$(mktemp -d)
: >"$log"
PROGRAM_PID="" PULSE_PID="" FLOOR_PID="" PAREC_PID="" MONITOR_PID=""

now_ns() { date +%s%N; }
now_ms() { echo $(($(now_ns) / 1000000)); }
t_start=$(now_ns)
say() { printf '%7.2f s  %s\n' "$(awk -v n="$(now_ns)" -v s="$t_start" 'BEGIN {print (n - s) / 1e9}')" "$*" >>"$log"; }

start_program() {  # output-file program...
  local out=$1
  shift
  "$@" >>"$out" 2>&1 &
  PROGRAM_PID=$!
}
stop_program() {
  [ -n "$PROGRAM_PID" ] || return 0
  kill "$PROGRAM_PID" 2>/dev/null || true
  wait "$PROGRAM_PID" 2>/dev/null || true
  PROGRAM_PID=""
}
stop_pulse() {
  [ -n "$PULSE_PID" ] || return 0
  kill "$PULSE_PID" 2>/dev/null || true
  wait "$PULSE_PID" 2>/dev/null || true
  PULSE_PID=""
}
stop_recorder() {
  [ -n "$PAREC_PID" ] || return 0
  kill "$PAREC_PID" 2>/dev/null || true
  wait "$PAREC_PID" 2>/dev/null || true
  # The pipe closed, the monitor ends by itself.
  wait "$MONITOR_PID" 2>/dev/null || true
  PAREC_PID="" MONITOR_PID=""
}
cleanup() {
  stop_program
  stop_recorder
  [ -z "${FLOOR_PID:-}" ] || kill "$FLOOR_PID" 2>/dev/null || true
  [ -z "${FLOOR_PID:-}" ] || wait "$FLOOR_PID" 2>/dev/null || true
  stop_pulse
  stop_all
  [ -z "${XVFB_PID:-}" ] || wait "$XVFB_PID" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# No program finds a sound server unless its phase gives it one; a client
# told where its server is never spawns one of its own either.
export PULSE_SERVER="unix:$work/no-sound-server"
start_xvfb
say "Xvfb $XVFB_PID on $DISPLAY"

# ---- windows, clicks and keys ----------------------------------------------

# The shown windows of a program, titles sorted and joined by " | ".
shown() {
  local id
  for id in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null || true); do
    xdotool getwindowname "$id" 2>/dev/null || true
  done | sort | paste -sd '|' | sed 's/|/ | /g'
}
# The shown window of a program with exactly this title. --all: both
# conditions must hold (xdotool's default is either).
window_of() {  # pid title
  xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -n 1 || true
}
await() {  # pid title seconds: prints the window's id once it is shown
  local end id
  end=$(($(now_ms) + $3 * 1000))
  while :; do
    id=$(window_of "$1" "$2")
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    [ "$(now_ms)" -lt "$end" ] || return 1
    sleep 0.02
  done
}

clicks=0 clicks_met=0 keys=0 keys_met=0
# Clicks at (x, y) of the program's window titled $2, then waits up to 3 s
# for what the click is for: the window titled $5 shown and the clicked one
# gone. Logs the window under the pointer and what is shown afterwards.
press() {  # pid title x y expected-title button
  local pid=$1 title=$2 x=$3 y=$4 want=$5 button=$6 id under ok="" _
  id=$(window_of "$pid" "$title")
  if [ -z "$id" ]; then
    say "UNEXPECTED: no window \"$title\" for \"$button\"; shown: $(shown "$pid")"
    clicks=$((clicks + 1))
    return 0
  fi
  xdotool mousemove --window "$id" "$x" "$y"
  under=$(xdotool getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')
  xdotool click 1
  clicks=$((clicks + 1))
  for _ in $(seq 100); do
    if [ -n "$(window_of "$pid" "$want")" ] && [ -z "$(window_of "$pid" "$title")" ]; then
      ok=1
      break
    fi
    sleep 0.03
  done
  local note="UNEXPECTED (meant to show \"$want\")"
  [ "$under" = "$id" ] || note="UNEXPECTED: the pointer was over window $under, not $id"
  if [ -n "$ok" ] && [ "$under" = "$id" ]; then clicks_met=$((clicks_met + 1)); note=ok; fi
  say "click \"$button\" at ($x,$y) on $id \"$title\" (pointer over $under) -> shown: $(shown "$pid")  [$note]"
}
# Holds a key for the program's window titled $2, checking it has the focus.
hold() {  # pid title key seconds
  local id focused note
  id=$(window_of "$1" "$2")
  if [ -z "$id" ]; then
    say "UNEXPECTED: no window \"$2\" for key $3; shown: $(shown "$1")"
    keys=$((keys + 1))
    return 0
  fi
  focus "$id"
  focused=$(xdotool getwindowfocus 2>/dev/null || true)
  xdotool keydown "$3"
  sleep "$4"
  xdotool keyup "$3"
  keys=$((keys + 1))
  note="UNEXPECTED: the focus was on $focused"
  if [ "$focused" = "$id" ]; then keys_met=$((keys_met + 1)); note=ok; fi
  say "key $3 held $4 s for $id \"$2\" (focus on $focused) -> shown: $(shown "$1")  [$note]"
}

# ---- CPU -------------------------------------------------------------------

# "tid ns" for each thread of a process.
threads_ns() {
  local f tid ns _
  for f in /proc/"$1"/task/*/schedstat; do
    tid=${f%/schedstat}
    tid=${tid##*/}
    read -r ns _ 2>/dev/null <"$f" && echo "$tid $ns"
  done
  return 0
}
# Every phase counts the same four processes: the game, Xvfb, the sound
# server and the floor, which runs beside the game all along, so that each
# phase has the floor's figure for the very same seconds ("-": not running).
phase_start() {
  local p
  phase_pids=("${PROGRAM_PID:--}" "$XVFB_PID" "${PULSE_PID:--}" "${FLOOR_PID:--}")
  for p in "${phase_pids[@]}"; do [ "$p" = - ] || threads_ns "$p" >"$work/start.$p"; done
  phase_t0=$(now_ns)
}
# Prints the wall time since phase_start and, for each process, the ns it ran
# and the number of its threads that ended in between: "wall ns ended ...".
phase_end() {
  local p out t1
  t1=$(now_ns)
  out=$((t1 - phase_t0))
  for p in "${phase_pids[@]}"; do
    if [ "$p" = - ]; then
      out+=" - 0"
      continue
    fi
    threads_ns "$p" >"$work/end.$p"
    out+=" $(awk 'NR == FNR { s[$1] = $2; next }
      { sum += $2 - (($1 in s) ? s[$1] : 0); seen[$1] = 1 }
      END { for (t in s) if (!(t in seen)) ended++; printf "%.0f %d", sum, ended }' \
      "$work/start.$p" "$work/end.$p")"
  done
  echo "$out"
}
rows=()
row() {  # label "wall game ended xvfb ended server ended floor ended" [note]
  rows+=("$1|$2|${3:-}")
  say "phase \"$1\": $2 ${3:-}"
}
peak_kib() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }

# ---- start-up ----------------------------------------------------------------

# One launch: sets LAUNCH to the ms to the first window mapped, to the window
# titled $1 mapped, to the end of the first screenshot of it that passes $2,
# and the number of screenshots before it that did not.
startup_once() {  # title drawn-test program...
  local title=$1 drawn=$2 t0 t ids i first="" named="" painted="" id="" shot blank=0
  shift 2
  t0=$(now_ns)
  start_program /dev/null "$@"
  # Each look is one search for the program's shown windows; a window found
  # counts as mapped by the moment that search returned.
  while [ -z "$named" ]; do
    ids=$(xdotool search --onlyvisible --pid "$PROGRAM_PID" 2>/dev/null || true)
    t=$((($(now_ns) - t0) / 1000000))
    if [ -n "$ids" ]; then
      [ -n "$first" ] || first=$t
      for i in $ids; do
        if [ "$(xdotool getwindowname "$i" 2>/dev/null || true)" = "$title" ]; then
          id=$i named=$t
        fi
      done
    fi
    [ "$t" -lt 10000 ] || fail "no window \"$title\" within 10 s"
  done
  while [ -z "$painted" ]; do
    shot=$(timeout 5 import -window "$id" -format '%k %[fx:mean]' info: 2>/dev/null || true)
    # shellcheck disable=SC2086  # colours and mean as two arguments
    if "$drawn" $shot; then
      painted=$((($(now_ns) - t0) / 1000000))
    else
      blank=$((blank + 1))
      [ "$blank" -lt 100 ] || fail "window \"$title\" never looked drawn (last: $shot)"
    fi
  done
  stop_program
  LAUNCH="$first $named $painted $blank"
}
menu_drawn() { [ "${1:-0}" -gt 100 ]; }  # colours mean
floor_drawn() { [ "${1:-0}" -eq 1 ] && awk -v m="${2:-0}" 'BEGIN {exit !(m > 0)}'; }
median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
# Five launches: sets STARTUP to the medians of the first three figures and
# the most blank screenshots any launch saw.
startup() {  # name title drawn-test program...
  local name=$1 i
  shift
  : >"$work/startup"
  for i in 1 2 3 4 5; do
    startup_once "$@"
    echo "$LAUNCH" >>"$work/startup"
    say "start-up of $name, launch $i: ms to first window, \"$1\" mapped, drawn; blank screenshots: $LAUNCH"
  done
  STARTUP="$(cut -d' ' -f1 "$work/startup" | median) $(cut -d' ' -f2 "$work/startup" | median)"
  STARTUP+=" $(cut -d' ' -f3 "$work/startup" | median) $(cut -d' ' -f4 "$work/startup" | sort -n | tail -n 1)"
}
startup floor Floor floor_drawn "$bin/floor"
read -r floor_first floor_named floor_painted floor_blank <<<"$STARTUP"
startup "Drevon-Kaltis Single" "Drevon Kaltis" menu_drawn "$bin/Drevon-Kaltis Single"
read -r game_first game_named game_painted game_blank <<<"$STARTUP"

# ---- the floor ---------------------------------------------------------------

# Started once and left running beside every program measured, in the
# screen's top right-hand corner, where no window of the game comes.
start_program "$work/floor.out" "$bin/floor"
FLOOR_PID=$PROGRAM_PID PROGRAM_PID=""
floor_id=$(await "$FLOOR_PID" Floor 10) || fail "the floor showed no window"
xdotool windowmove "$floor_id" 767 0
sleep 1
say "floor $FLOOR_PID: window $floor_id at $(xdotool getwindowgeometry "$floor_id" | sed -n 's/.*Position: //p'); idle alone for $seconds s"
phase_start
sleep "$seconds"
row "the floor alone, idle" "$(phase_end)"

# ---- "Drevon-Kaltis Single": the start menu, battle after battle ------------

single="Drevon-Kaltis Single"
# Starts "Drevon-Kaltis Single" and leaves its start menu alone for $2 s: the
# row "$1", marked when anything else shows at the end. The program runs on.
idle_menu_phase() {  # label seconds
  local figures after note=""
  start_program "$work/single.out" "$bin/$single"
  await "$PROGRAM_PID" "Drevon Kaltis" 10 >/dev/null || fail "$single showed no start menu"
  sleep 1
  say "$1: idle for $2 s; shown: $(shown "$PROGRAM_PID")"
  phase_start
  sleep "$2"
  figures=$(phase_end)
  after=$(shown "$PROGRAM_PID")
  say "$1: shown at the end: $after"
  [ "$after" = "Drevon Kaltis" ] || note="NOT the start menu alone at the end: $after"
  row "$1" "$figures" "$note"
}
idle_menu_phase "start menu, idle (Single)" "$seconds"

# Battle after battle: whatever is shown gets the click it calls for.
battles=0 draws=0 wins=0 odd=0
phase_start
end=$(($(now_ms) + seconds * 1000))
while [ "$(now_ms)" -lt "$end" ]; do
  now=$(shown "$PROGRAM_PID")
  case "$now" in
    "Drevon Kaltis")
      press "$PROGRAM_PID" "Drevon Kaltis" 20 10 "Drevon Kaltis - Сражение" "Начало" ;;
    *"Drevon Kaltis - Ничья"*)  # a win window may show with it for a tick
      draws=$((draws + 1)) battles=$((battles + 1))
      press "$PROGRAM_PID" "Drevon Kaltis - Ничья" 216 124 "Drevon Kaltis" "Далее" ;;
    "Drevon Kaltis - Победа")
      wins=$((wins + 1)) battles=$((battles + 1))
      press "$PROGRAM_PID" "$now" 216 124 "Drevon Kaltis" "Далее" ;;
    "Drevon Kaltis - Сражение") ;;  # the green tank stands still
    "")  # between two windows, or the program is gone
      kill -0 "$PROGRAM_PID" 2>/dev/null || fail "$single ended"
      say "no window shown for a moment" ;;
    *)
      odd=$((odd + 1))
      say "UNEXPECTED windows: $now" ;;
  esac
  sleep 0.2
done
battle_row=$(phase_end)
note="battles played: $battles ($wins won, $draws drawn)"
[ "$odd" -eq 0 ] || note+="; $odd times unexpected windows"
row "battle after battle (Single)" "$battle_row" "$note"
game_mem=$(peak_kib "$PROGRAM_PID")
stop_program

# ---- "Drevon-Kaltis": the battle field, no sound server --------------------

# Two players and no one at the red tank's keys: the red tank stays at the
# top and fires nothing, and the green shells miss it (the tanks stand in
# other columns), so nothing ends the battle.
duo="Drevon-Kaltis"
field="Drevon Kaltis - Сражение"
# Starts "Drevon-Kaltis" and its battle: sets id to the battle field.
duo_battle() {
  start_program "$work/duo.out" "$bin/$duo"
  await "$PROGRAM_PID" "Drevon Kaltis" 10 >/dev/null || fail "$duo showed no start menu"
  press "$PROGRAM_PID" "Drevon Kaltis" 20 10 "$field" "Начало"
  id=$(await "$PROGRAM_PID" "$field" 5) || fail "$duo showed no battle field"
  focus "$id"
  sleep 1
}
# Pixels of the green shell's colour in a screenshot of the battle field.
shell_pixels() {
  timeout 5 import -window "$id" "$work/field.png" 2>/dev/null || true
  convert "$work/field.png" -fill black +opaque 'rgb(0,192,0)' -fill white -opaque 'rgb(0,192,0)' \
    -format '%[fx:round(mean*w*h)]' info: 2>/dev/null || echo "?"
}
# One phase of the battle field with a key held (or none), the titles polled
# once a second to be sure it is the battle field alone throughout. Sets
# FIELD_ROW and FIELD_NOTE.
field_phase() {  # key seconds
  local key=$1 secs=$2 bad="" now focused="" pixels
  focus "$id"
  if [ "$key" != none ]; then
    focused=$(xdotool getwindowfocus 2>/dev/null || true)
    xdotool keydown "$key"
    say "key $key down for $id \"$field\" (focus on $focused)"
    sleep 0.2
  fi
  phase_start
  end=$(($(now_ms) + secs * 1000))
  while [ "$(now_ms)" -lt "$end" ]; do
    now=$(shown "$PROGRAM_PID")
    [ "$now" = "$field" ] || bad="NOT the battle field alone: $now"
    sleep 1
  done
  FIELD_ROW=$(phase_end)
  pixels=$(shell_pixels)
  [ -z "$PULSE_PID" ] || say "sound server streams while the key is held: $(pactl list short sink-inputs | wc -l)"
  if [ "$key" != none ]; then
    xdotool keyup "$key"
    keys=$((keys + 1))
    if [ "$focused" = "$id" ]; then keys_met=$((keys_met + 1)); fi
  fi
  say "key $key for $secs s: green shell pixels at the end $pixels -> shown: $(shown "$PROGRAM_PID")"
  if [ "$key" = Up ] && [ "$pixels" = 0 ]; then bad+=" no green shell seen"; fi
  if [ "$key" = none ] && [ "$pixels" != 0 ]; then bad+=" a green shell seen"; fi
  FIELD_NOTE=$bad
}

duo_battle
field_phase none "$seconds"
silent_quiet_row=$FIELD_ROW
row "battle, no key (Drevon-Kaltis)" "$FIELD_ROW" "$FIELD_NOTE"
# Driving: Right, then Left, each a bit over a full sweep of the field.
strip() {  # window file: the green tank's strip of the field
  timeout 5 import -window "$1" "$work/shot.png" 2>/dev/null || true
  convert "$work/shot.png" -crop 257x80+0+416 +repage "$2" 2>/dev/null || true
}
strip "$id" "$work/strip-before.png"
phase_start
end=$(($(now_ms) + seconds * 1000))
key=Right ended="" moved=""
while [ "$(now_ms)" -lt "$end" ]; do
  if [ -z "$(window_of "$PROGRAM_PID" "$field")" ]; then
    ended=$(awk -v n="$(now_ns)" -v s="$phase_t0" 'BEGIN {printf "%.1f", (n - s) / 1e9}')
    break
  fi
  hold "$PROGRAM_PID" "$field" "$key" 1.2
  if [ -z "$moved" ]; then
    strip "$id" "$work/strip-after.png"
    moved=$(compare -metric AE -fuzz 10% "$work/strip-before.png" "$work/strip-after.png" null: 2>&1 || true)
    say "after the first Right, pixels changed in the green tank's strip: $moved"
  fi
  [ "$key" = Right ] && key=Left || key=Right
done
drive_row=$(phase_end)
after=$(shown "$PROGRAM_PID")
say "driving: shown at the end: $after"
note=""
[ "${moved%% *}" -gt 1000 ] 2>/dev/null || note="the green tank did NOT move (changed pixels: $moved)"
[ -z "$ended" ] || note="BATTLE ENDED after $ended s: $after"
row "battle, green tank driving (Drevon-Kaltis)" "$drive_row" "$note"
# Fire held with no sound server: what the shell itself costs. Back in its
# corner first: from the right-hand end its shells would hit the red tank.
hold "$PROGRAM_PID" "$field" Left 1.5
field_phase Up "$seconds"
silent_fire_row=$FIELD_ROW
row "battle, Up held (Drevon-Kaltis)" "$FIELD_ROW" "$FIELD_NOTE"
stop_program

# ---- when a shot is heard ----------------------------------------------------

# The sink's own latency (the frames it rendered ahead of its clock), in us.
sink_latency() { pactl list sinks | awk '/^[[:space:]]*Latency:/ {print $2; exit}'; }
# The server's streams now, each "corked" or "playing" ("none": no stream).
streams() {
  pactl list sink-inputs | awk '/Corked: yes/ {s = s " corked"} /Corked: no/ {s = s " playing"}
    END {print (s == "" ? "none" : substr(s, 2))}'
}
# $EPOCHREALTIME in ns: the shell reads the clock itself, with no process
# started in between.
wall_ns() { local t=$EPOCHREALTIME; echo "${t//[.,]/}000"; }
# Presses a key on the battle field for a moment; the press, as the wall
# time just before xdotool's keydown, goes to BUILD/monitor.keys under the label.
tap() {  # label key seconds
  local label=$1 key=$2 secs=$3 focused t0 t1 now
  id=$(window_of "$PROGRAM_PID" "$field")
  keys=$((keys + 1))
  if [ -z "$id" ]; then
    say "UNEXPECTED: no window \"$field\" for the press \"$label\"; shown: $(shown "$PROGRAM_PID")"
    return 0
  fi
  focus "$id"
  focused=$(xdotool getwindowfocus 2>/dev/null || true)
  now=$(streams)
  t0=$(wall_ns)
  # --delay 0: else xdotool sleeps 12 ms after the key, before it returns.
  xdotool keydown --delay 0 "$key"
  t1=$(wall_ns)
  sleep "$secs"
  xdotool keyup "$key"
  echo "$label $t0" >>"$rec.keys"
  now+=", at the key's release: $(streams)"
  note="UNEXPECTED: the focus was on $focused"
  if [ "$focused" = "$id" ]; then keys_met=$((keys_met + 1)); note=ok; fi
  say "press \"$label\": key $key down at $t0 ns (xdotool took $(((t1 - t0) / 1000)) us), held $secs s, for $id \"$field\" (focus on $focused); server streams before: $now -> shown: $(shown "$PROGRAM_PID")  [$note]"
  echo $(((t1 - t0) / 1000)) >>"$work/xdotool-us"
}
# Medians and most of the ms from press to sound, per kind of press; sets
# LATENCY_LINES.
shot_latency() {
  local rate=44100 p t line
  # Kept beside the log, to be looked at again.
  rec="${log%/*}/monitor"
  : >"$rec.keys"
  : >"$work/xdotool-us"
  mkfifo "$work/monitor.fifo"
  "$bin/monitor" record "$rec.raw" "$rec.clock" <"$work/monitor.fifo" &
  MONITOR_PID=$!
  # A 5 ms latency asked: the sink renders in 5 ms blocks, so a frame comes
  # at most that much before the sink's clock reaches it.
  parec -d null.monitor --raw --format=s16le --rate=$rate --channels=2 --latency-msec=5 \
    >"$work/monitor.fifo" 2>>"$work/pulse.out" &
  PAREC_PID=$!
  # A sink that rendered far ahead while nobody listened takes a while to
  # come back to the 5 ms.
  for _ in $(seq 50); do
    [ "$(sink_latency)" -lt 10000 ] 2>/dev/null && break
    sleep 0.1
  done
  say "recording null.monitor: parec $PAREC_PID into monitor $MONITOR_PID; sink latency $(sink_latency) us"
  # The check: a stream with tones 300 ms and 850 ms into it.
  "$bin/monitor" tones "$work/tones.raw"
  sleep 0.5
  t=$(wall_ns)
  echo "check-start $t" >>"$rec.keys"
  echo "check-second $((t + 600000000))" >>"$rec.keys"
  pacat --raw --format=s16le --rate=$rate --channels=2 --latency-msec=5 "$work/tones.raw"
  say "pacat played the tones from $t ns"
  sleep 0.5
  # The first shot of a program, in a program each.
  for p in 1 2 3 4 5; do
    duo_battle
    say "first shot $p: sink latency $(sink_latency) us"
    tap first Up 0.15
    sleep 1
    stop_program
  done
  # During fire and after a rest, in one battle.
  duo_battle
  for p in 1 2 3 4 5; do
    hold "$PROGRAM_PID" "$field" Up 1
    sleep 0.5
    tap fire Up 0.15
    sleep 3
    tap rest Up 0.15
    sleep 1
  done
  sleep 1
  stop_program
  sleep 0.5
  stop_recorder
  "$bin/monitor" onsets "$rec.raw" "$rec.clock" $rate "$rec.keys" >"$work/onsets"
  MONITOR_CLOCK=$("$bin/monitor" clock "$rec.raw" "$rec.clock" $rate)
  say "recording: $MONITOR_CLOCK; kept in $(rel "$rec").raw (s16le, 2 channels, $rate Hz), when each read came in $(rel "$rec").clock, the presses in $(rel "$rec").keys"
  # label, ms from the press to the sound, ms of silence before the sound
  while read -r line; do say "heard: $line"; done <"$work/onsets"
  LATENCY_LINES=$(awk -v us="$(median <"$work/xdotool-us")" '
    $1 == "check-start" { c1 = $2; t1 = $2 != "-" }
    $1 == "check-second" { c2 = $2; t2 = $2 != "-" }
    $1 != "check-start" && $1 != "check-second" {
      n[$1]++
      if ($2 == "-") { lost[$1]++; next }
      v[$1, ++m[$1]] = $2
      if ($3 - $2 < 20) loud[$1]++  # the monitor not silent for 20 ms before the press
    }
    function report(k, name,   i, j, a, t, hi) {
      for (i = 1; i <= m[k]; i++) a[i] = v[k, i]
      for (i = 2; i <= m[k]; i++) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; j--) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
      hi = m[k] ? a[m[k]] : "-"
      printf "%-52s %7s %7s %3d", name, m[k] ? a[int((m[k] + 1) / 2)] : "-", hi, n[k]
      if (lost[k]) printf "  %d NOT heard", lost[k]
      if (loud[k]) printf "  %d with sound at the monitor less than 20 ms before the press", loud[k]
      printf "\n"
    }
    END {
      printf "%-52s %7s %7s %3s\n", "press", "median", "most", "n"
      report("first", "first shot of the program")
      report("fire", "during fire (0.5 s after 1 s of Up)")
      report("rest", "after a rest (3 s after the last key)")
      printf "xdotool keydown, its own run: median %.1f ms (counted in the above)\n", us / 1000
      if (t1 && t2) printf "check: pacat tone 300 ms into its stream heard %.1f ms after pacat started; the next, 550 ms on, %.1f ms after it\n", c1, c2 + 600 - c1
      else printf "check: the pacat tones were NOT heard\n"
    }' "$work/onsets")
}

# ---- a sound server of our own: no key against Up held ----------------------

sound_note=""
pulseaudio=${DK_PULSEAUDIO:-pulseaudio}  # another name only to try the skip
if ! command -v "$pulseaudio" >/dev/null; then
  sound_note="SKIPPED: $pulseaudio is not installed (Debian: apt-get install pulseaudio)"
else
  pulse_dir="$work/pulse"
  mkdir -p "$pulse_dir"
  # In the foreground of a background job, so that $! is the server itself.
  PULSE_RUNTIME_PATH=$pulse_dir PULSE_STATE_PATH=$pulse_dir env -u PULSE_SERVER \
    "$pulseaudio" -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no \
    --load="module-null-sink sink_name=null" \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$pulse_dir/native" \
    >"$work/pulse.out" 2>&1 &
  PULSE_PID=$!
  server="unix:$pulse_dir/native"
  for _ in $(seq 100); do
    PULSE_SERVER=$server PULSE_COOKIE=$pulse_dir/cookie pactl info >/dev/null 2>&1 && break
    kill -0 "$PULSE_PID" 2>/dev/null || break
    sleep 0.1
  done
  if ! PULSE_SERVER=$server PULSE_COOKIE=$pulse_dir/cookie pactl info >/dev/null 2>&1; then
    sound_note="SKIPPED: pulseaudio did not start: $(tail -n 2 "$work/pulse.out" | tr '\n' ' ')"
    stop_pulse
  fi
fi
if [ -z "$sound_note" ]; then
  say "PulseAudio $PULSE_PID on $server"
  # Given the server from its start: Qt 6.4 does not find one that comes later.
  export PULSE_SERVER=$server PULSE_COOKIE=$pulse_dir/cookie
  idle_menu_phase "start menu, idle (Single, sound server)" "$sound_seconds"
  say "server streams after the idle start menu: $(pactl list short sink-inputs | wc -l)"
  stop_program
  duo_battle
  field_phase none "$sound_seconds"
  quiet_row=$FIELD_ROW
  row "battle, no key (Drevon-Kaltis, sound server)" "$FIELD_ROW" "$FIELD_NOTE"
  field_phase Up "$sound_seconds"
  fire_row=$FIELD_ROW
  row "battle, Up held (Drevon-Kaltis, sound server)" "$FIELD_ROW" "$FIELD_NOTE"
  say "server clients now: $(pactl list short clients | awk '{print $3}' | paste -sd ' ')"
  duo_mem=$(peak_kib "$PROGRAM_PID")
  stop_program
  shot_latency
  stop_pulse
  export PULSE_SERVER="unix:$work/no-sound-server"
  unset PULSE_COOKIE
fi

# ---- tick intervals ----------------------------------------------------------

floor_mem=$(peak_kib "$FLOOR_PID")
kill "$FLOOR_PID"
wait "$FLOOR_PID" || true
FLOOR_PID=""
floor_rate=$(tail -n 1 "$work/floor.out")
say "$floor_rate"

ticks=$("$bin/tick_bench" "$seconds" 2>/dev/null | tail -n 1)

# ---- report ------------------------------------------------------------------

echo
echo "start-up, median of 5 (ms)   floor   game   ratio"
awk -v f="$floor_first" -v g="$game_first" 'BEGIN {
  printf "first window mapped          %5d  %5d   %5.2f\n", f, g, g / f }'
awk -v f="$floor_named" -v g="$game_named" 'BEGIN {
  printf "start menu mapped            %5d  %5d   %5.2f   (floor: its window)\n", f, g, g / f }'
awk -v f="$floor_painted" -v g="$game_painted" -v fb="$floor_blank" -v gb="$game_blank" 'BEGIN {
  printf "start menu seen drawn        %5d  %5d   %5.2f   (end of the first screenshot showing it; blank ones before: %d, %d)\n",
    f, g, g / f, fb, gb }'
echo
echo "CPU in ms per second of wall time (schedstat ns), the floor beside the game in the same"
echo "seconds; all = game + Xvfb + sound server"
printf '%-46s %6s %7s %6s %6s %6s  %10s %9s\n' phase wall game Xvfb sound floor game/floor all/floor
for r in "${rows[@]}"; do
  IFS='|' read -r label nums note <<<"$r"
  if [ "$nums" = "-" ]; then
    printf '%-46s %s\n' "$label" "$note"
    continue
  fi
  read -r w p pe x xe s se f fe <<<"$nums"
  awk -v l="$label" -v w="$w" -v p="$p" -v pe="$pe" -v x="$x" -v xe="$xe" -v s="$s" -v se="$se" \
      -v f="$f" -v fe="$fe" -v note="$note" 'BEGIN {
    fs = f / w * 1000; xs = x / w * 1000; ss = (s == "-") ? 0 : s / w * 1000
    game = (p == "-") ? "-" : sprintf("%.2f", p / w * 1000)
    sound = (s == "-") ? "-" : sprintf("%.2f", ss)
    r1 = (p == "-") ? "-" : sprintf("%.2f", p / f)
    r2 = (p == "-") ? "-" : sprintf("%.2f", (p + x + ((s == "-") ? 0 : s)) / f)
    ended = (pe + xe + se + fe > 0) ? sprintf("  (threads ended within: %d, %d, %d, %d)", pe, xe, se, fe) : ""
    printf "%-46s %5.1fs %7s %6.2f %6s %6.2f  %10s %9s%s%s\n", l, w / 1e9, game, xs, sound, fs,
      r1, r2, (note == "" ? "" : "  " note), ended }'
done
read -r qw qp _ <<<"$silent_quiet_row"
read -r hw hp _ <<<"$silent_fire_row"
awk -v qw="$qw" -v qp="$qp" -v hw="$hw" -v hp="$hp" 'BEGIN {
  printf "Up held / no key, no sound server, game alone: %.2f\n", (hp / hw) / (qp / qw) }'
if [ -n "$sound_note" ]; then
  echo "sound server phase: $sound_note"
else
  read -r qw qp _ _ _ qs _ <<<"$quiet_row"
  read -r hw hp _ _ _ hs _ <<<"$fire_row"
  awk -v qw="$qw" -v qp="$qp" -v qs="$qs" -v hw="$hw" -v hp="$hp" -v hs="$hs" 'BEGIN {
    q = (qp + qs) / qw; h = (hp + hs) / hw
    printf "Up held / no key, game + sound server: %.2f (game alone %.2f; aim: at most 1.5)\n", h / q, (hp / hw) / (qp / qw) }'
  # What the sound itself adds: the same hold with a server against none.
  read -r sw sp _ <<<"$silent_fire_row"
  awk -v sw="$sw" -v sp="$sp" -v hw="$hw" -v hp="$hp" -v hs="$hs" 'BEGIN {
    printf "Up held, game + sound server / game with no sound server: %.2f\n", ((hp + hs) / hw) / (sp / sw) }'
fi
if [ -z "$sound_note" ]; then
  echo
  echo "shot heard after its key, ms: from just before xdotool's keydown of Up on the battle field to"
  echo "the first sound at the null sink's monitor (the game's tick, sound output and the server's"
  echo "buffer in it, no sound card's; frames may reach the monitor up to 5 ms before the sink plays them)"
  echo "$LATENCY_LINES"
  echo "recording: $MONITOR_CLOCK"
fi
echo "battles played: $battles ($wins won, $draws drawn)"
echo "clicks: $clicks, $((clicks - clicks_met)) unexpected; keys held: $keys, $((keys - keys_met)) without the focus on their window"
echo
awk -v f="$floor_mem" -v g="$game_mem" -v d="${duo_mem:-}" 'BEGIN {
  printf "peak resident memory: floor %.1f MiB, Drevon-Kaltis Single %.1f MiB (%.2f times the floor)", f / 1024, g / 1024, g / f
  if (d != "") printf ", Drevon-Kaltis with a sound server %.1f MiB", d / 1024
  printf "\n" }'
echo "$floor_rate"
echo "tick intervals: $ticks"
echo "log of every click and key: $(rel "$log")"
