#!/usr/bin/env bash
# End to end: install into a temporary prefix, start each installed program
# by its command, see its start menu, its window class as its desktop entry
# names it, and end it by "Выход".
#   install.sh <build folder> <temporary prefix>
set -euo pipefail
build=$1
prefix=$2
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
. "$(dirname "$0")/lib.sh"

programs=$(dirname "$(readlink -f "$prefix/bin/Drevon-Kaltis")")
for f in "Drevon-Kaltis Single" "Drevon Kaltis" DrevonKaltis Drevon-Kaltis \
         fire.wav fire1.wav boom.wav boom1.wav; do
  [ -f "$programs/$f" ] || fail "$f is not in the programs' folder $programs"
done
for p in "Drevon-Kaltis Single" "Drevon Kaltis" DrevonKaltis Drevon-Kaltis; do
  [ -x "$prefix/bin/$p" ] || fail "no command $p"
done
[ "$(ls "$prefix"/share/applications/drevon-kaltis-*.desktop | wc -l)" -eq 4 ] || fail "desktop entries"
grep -q '^Exec="Drevon-Kaltis Single"$' "$prefix/share/applications/drevon-kaltis-single.desktop" ||
  fail "desktop entry of the single-player edition"
grep -q '^X-Drevon-Kaltis-InternalName=DrevonKaltis$' "$prefix/share/applications/drevon-kaltis-2.desktop" ||
  fail "version record in the desktop entry of DrevonKaltis"
[ -f "$prefix/share/icons/hicolor/32x32/apps/drevon-kaltis.png" ] || fail "icon"

trap stop_all EXIT
start_xvfb
for p in "Drevon-Kaltis Single" "Drevon Kaltis" DrevonKaltis Drevon-Kaltis; do
  entry=$(grep -l "^Exec=\"$p\"\$" "$prefix"/share/applications/drevon-kaltis-*.desktop) ||
    fail "no desktop entry starts $p"
  "$prefix/bin/$p" &
  PROGRAM_PID=$!
  menu=$(wait_window "Drevon Kaltis")
  # The running program is the file beside the wave files.
  [ "$(dirname "$(readlink -f "/proc/$PROGRAM_PID/exe")")" = "$programs" ] || fail "$p runs from elsewhere"
  # Its launcher names the class its window carries: a dock puts the running
  # program under it.
  class=$(xprop -id "$menu" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = ".*", "\(.*\)"$/\1/p')
  [ -n "$class" ] || fail "$p: its window has no WM_CLASS"
  grep -qxF "StartupWMClass=$class" "$entry" ||
    fail "$p: its window's class is \"$class\", its desktop entry says $(grep '^StartupWMClass' "$entry" || echo nothing)"
  click "$menu" 95 10
  wait_exit "$PROGRAM_PID"
  PROGRAM_PID=""
  echo "$p: installed, ran, window class \"$class\" as its launcher says"
done
echo "installed into $prefix and ran"
