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
"$bin/core_bench"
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

# The floor.
launch '^Floor$' "$bin/floor"
floor_start=$STARTUP_MS
floor_pid=$PROGRAM_PID
sleep "$seconds"
floor_cpu=$(cpu_ms "$floor_pid")
floor_mem=$(peak_kib "$floor_pid")
kill "$floor_pid"; wait "$floor_pid" 2>/dev/null || true

# The game: battle after battle, the green tank driving about.
launch '^Drevon Kaltis' "$bin/Drevon-Kaltis Single"
game_start=$STARTUP_MS
game_pid=$PROGRAM_PID
end=$(( $(now_ms) + seconds * 1000 ))
key=Right
while [ "$(now_ms)" -lt "$end" ]; do
  if id=$(xdotool search --onlyvisible --name '^Drevon Kaltis$' 2>/dev/null | head -n 1) && [ -n "$id" ]; then
    click "$id" 20 10
  elif id=$(xdotool search --onlyvisible --name '^Drevon Kaltis - (Победа|Ничья)$' 2>/dev/null | head -n 1) && [ -n "$id" ]; then
    click "$id" 216 124
  elif id=$(xdotool search --onlyvisible --name '^Drevon Kaltis - Сражение$' 2>/dev/null | head -n 1) && [ -n "$id" ]; then
    focus "$id"
    xdotool keydown "$key"; sleep 0.3; xdotool keyup "$key"
    [ "$key" = Right ] && key=Left || key=Right
  fi
  sleep 0.2
done
game_cpu=$(cpu_ms "$game_pid")
game_mem=$(peak_kib "$game_pid")
kill "$game_pid"; wait "$game_pid" 2>/dev/null || true
PROGRAM_PID=""

ticks=$("$bin/tick_bench" "$seconds" 2>/dev/null | tail -n 1)

awk -v s="$seconds" -v fc="$floor_cpu" -v gc="$game_cpu" -v fm="$floor_mem" -v gm="$game_mem" \
    -v fs="$floor_start" -v gs="$game_start" 'BEGIN {
  printf "over %d s          floor      game    ratio\n", s
  printf "CPU time       %7.0f ms %7.0f ms   %5.2f\n", fc, gc, gc / fc
  printf "peak memory    %7.1f MiB %6.1f MiB  %5.2f\n", fm / 1024, gm / 1024, gm / fm
  printf "first window   %7d ms %7d ms   %5.2f\n", fs, gs, gs / fs
}'
echo "tick intervals: $ticks"
