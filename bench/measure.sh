#!/usr/bin/env bash
# The core's own benchmarks first; then the whole program against the
# floor: "Drevon-Kaltis Single" playing
# battles under Xvfb for a while, beside a minimal Qt window that only runs a
# 64 Hz timer. Prints CPU time, peak memory and start-up time of both, and
# the real tick intervals of the game.
#   bash bench/measure.sh [build folder] [seconds]
set -euo pipefail
build=${1:-build-release}
seconds=${2:-20}
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -x "$build/bin/floor" ]; then
  cmake -S "$here/.." -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" >/dev/null
fi
bin=$(cd "$build/bin" && pwd)
[ -n "${DK_SKIP_CORE_BENCH:-}" ] || "$bin/core_bench"
. "$here/../tests/e2e/lib.sh"
trap stop_all EXIT
start_xvfb

ticks_per_second=$(getconf CLK_TCK)
cpu_ms() { awk -v hz="$ticks_per_second" '{print ($14 + $15) * 1000 / hz}' "/proc/$1/stat"; }
peak_kib() { awk '/VmHWM/ {print $2}' "/proc/$1/status"; }
now_ms() { date +%s%3N; }

# Starts a program and waits for its first window: sets PROGRAM_PID and
# STARTUP_MS.
launch() {  # title-pattern program...
  local pattern=$1 t0
  shift
  t0=$(now_ms)
  "$@" >/dev/null 2>&1 &
  PROGRAM_PID=$!
  until xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1; do sleep 0.005; done
  STARTUP_MS=$(( $(now_ms) - t0 ))
}

# Start-up: the median of five launches, each up to its first window.
startup_median() {  # title-pattern program...
  local runs=() i
  for i in 1 2 3 4 5; do
    launch "$@"
    runs+=("$STARTUP_MS")
    kill "$PROGRAM_PID"; wait "$PROGRAM_PID" 2>/dev/null || true
  done
  printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p
}
floor_start=$(startup_median '^Floor$' "$bin/floor")
game_start=$(startup_median '^Drevon Kaltis' "$bin/Drevon-Kaltis Single")
PROGRAM_PID=""

# Both get the same hands for the same time: a click every 0.5 s and a key
# held for 0.3 s in between. The floor ignores them; the game plays on with
# them: "Начало", the green tank driving left and right, "Далее".
play() {  # pid
  local end key=Right id
  end=$(( $(now_ms) + seconds * 1000 ))
  while [ "$(now_ms)" -lt "$end" ]; do
    if id=$(xdotool search --onlyvisible --pid "$1" --name '^(Floor|Drevon Kaltis)$' 2>/dev/null | head -n 1) && [ -n "$id" ]; then
      click "$id" 20 10
    elif id=$(xdotool search --onlyvisible --name '^Drevon Kaltis - (Победа|Ничья)$' 2>/dev/null | head -n 1) && [ -n "$id" ]; then
      click "$id" 216 124
    fi
    if id=$(xdotool search --onlyvisible --pid "$1" --name '^(Floor|Drevon Kaltis - Сражение)$' 2>/dev/null | head -n 1) && [ -n "$id" ]; then
      focus "$id"
      xdotool keydown "$key"; sleep 0.3; xdotool keyup "$key"
      [ "$key" = Right ] && key=Left || key=Right
    fi
    sleep 0.2
  done
}

# One program under the hands for the measured time: sets CPU_MS, PEAK_KIB.
measure() {  # title-pattern program...
  launch "$@"
  play "$PROGRAM_PID"
  CPU_MS=$(cpu_ms "$PROGRAM_PID")
  PEAK_KIB=$(peak_kib "$PROGRAM_PID")
  kill "$PROGRAM_PID"; wait "$PROGRAM_PID" 2>/dev/null || true
  PROGRAM_PID=""
}
measure '^Floor$' "$bin/floor"
floor_cpu=$CPU_MS floor_mem=$PEAK_KIB
# The game: battle after battle.
measure '^Drevon Kaltis' "$bin/Drevon-Kaltis Single"
game_cpu=$CPU_MS game_mem=$PEAK_KIB

ticks=$("$bin/tick_bench" "$seconds" 2>/dev/null | tail -n 1)

awk -v s="$seconds" -v fc="$floor_cpu" -v gc="$game_cpu" -v fm="$floor_mem" -v gm="$game_mem" \
    -v fs="$floor_start" -v gs="$game_start" 'BEGIN {
  printf "over %d s          floor      game    ratio\n", s
  printf "CPU time       %7.0f ms %7.0f ms   %5.2f\n", fc, gc, gc / fc
  printf "peak memory    %7.1f MiB %6.1f MiB  %5.2f\n", fm / 1024, gm / 1024, gm / fm
  printf "first window   %7d ms %7d ms   %5.2f  (median of 5)\n", fs, gs, gs / fs
}'
echo "tick intervals: $ticks"
