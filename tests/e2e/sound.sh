#!/usr/bin/env bash
# End to end: "Drevon-Kaltis" with a PulseAudio server of the test's own on a
# null sink. The server stops while the game's sound waits to open its
# stream, then dies: the battle goes on, keys and clock alike, and the program
# still ends at once when its last window closes.
#   sound.sh <folder of the programs> <folder for screenshots>
# Exits 77 (skipped) where pulseaudio is not installed.
set -euo pipefail
bin=$1
out=$2
mkdir -p "$out"
. "$(dirname "$0")/lib.sh"
command -v pulseaudio >/dev/null && command -v pactl >/dev/null || {
  echo "pulseaudio is not installed (Debian: pulseaudio)"
  exit 77
}

# Short: a socket's path has room for about a hundred bytes.
pulse=$(mktemp -d /tmp/dk-e2e-pulse-XXXXXX)
PULSE_RUNTIME_PATH=$pulse pulseaudio -n --daemonize=no --exit-idle-time=-1 \
  --load="module-null-sink sink_name=null" \
  --load="module-native-protocol-unix auth-anonymous=1 socket=$pulse/native" \
  >/dev/null 2>"$out/server.log" &
SERVER_PID=$!
stop_server() {
  kill -CONT "$SERVER_PID" 2>/dev/null || true
  kill -KILL "$SERVER_PID" 2>/dev/null || true
  wait "$SERVER_PID" 2>/dev/null || true
}
trap 'stop_all; stop_server; rm -rf "$pulse"' EXIT
export PULSE_SERVER="unix:$pulse/native"
up=""
for _ in $(seq 200); do
  if pactl info >/dev/null 2>&1; then up=1; break; fi
  sleep 0.1
done
[ -n "$up" ] || fail "the sound server did not start: $(cat "$out/server.log")"
start_xvfb

# This program's streams on the server.
streams() { pactl list sink-inputs 2>/dev/null | grep -c "application.process.id = \"$PROGRAM_PID\"" || true; }
# Waits until the server plays $1 streams of ours.
wait_streams() {
  for _ in $(seq 200); do
    [ "$(streams)" -eq "$1" ] && return 0
    sleep 0.1
  done
  fail "the server plays $(streams) streams of the game, not $1"
}
shot() { xdotool keydown Up; sleep 0.05; xdotool keyup Up; }

start_battle "$bin/Drevon-Kaltis"
field=$FIELD

# A shot is played; after half a second of silence the output rests.
shot
wait_streams 1
wait_streams 0

# The server hangs; the next shot's sound waits for it, the game does not:
# the green tank drives to the right edge, under the red tank.
kill -STOP "$SERVER_PID"
shot
import -window "$field" "$out/stopped-before.png"
xdotool keydown Right
sleep 2
xdotool keyup Right
import -window "$field" "$out/stopped-after.png"
changed=$(compare -metric AE "$out/stopped-before.png" "$out/stopped-after.png" null: 2>&1 || true)
[ "${changed%% *}" -gt 1000 ] || fail "the battle stood still while the sound server hung ($changed pixels changed)"

# The server dies while the stream waits to open: that sound is lost for
# good, the battle is not. The green shell destroys the red tank.
kill -KILL "$SERVER_PID"
wait "$SERVER_PID" 2>/dev/null || true
shot
result=$(wait_window "Drevon Kaltis - Победа")
window_gone "Drevon Kaltis - Сражение"
import -window root "$out/result.png"
click "$result" 216 124
menu=$(wait_window "Drevon Kaltis")

# "Выход": the last window closes and the program ends at once, whatever its
# sound still waits for.
start=$(date +%s%N)
click "$menu" 95 10
wait_exit "$PROGRAM_PID"
PROGRAM_PID=""
ms=$(( ($(date +%s%N) - start) / 1000000 ))
echo "battle went on with the sound server stopped ($changed pixels changed) and killed; ended $ms ms after Выход"
