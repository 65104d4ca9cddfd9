#!/usr/bin/env bash
# Retakes docs/tray-menu.png, the README's picture of what ./run shows: on a
# fresh Xvfb screen it runs ./run, lets the macro of button 4 type into the
# demo target and tilts the wheel, opens the tray icon's menu with a right
# click as the user would, and takes the top left of the screen.
# Usage: tools/demo/take_picture.sh [out.png]
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/scripts/common.sh

out=$(realpath "${1:-docs/tray-menu.png}")
work=$(mktemp -d)
cleanup() {
  exec 3>&- || true
  wait "$run_pid" 2>/dev/null || true
  stop_xvfb
  rm -rf "$work"
}
start_xvfb
mkfifo "$work/commands"
./run <"$work/commands" >"$work/run.log" 2>&1 &
run_pid=$!
exec 3>"$work/commands"
trap cleanup EXIT

# Waits until ./run has printed this many prompts' worth of state lines.
wait_for_states() {
  for _ in $(seq 600); do
    [ "$(grep -c '^in front:' "$work/run.log")" -ge "$1" ] && return 0
    kill -0 "$run_pid" 2>/dev/null || break
    sleep 0.1
  done
  echo "./run did not get there; its output:" >&2
  cat "$work/run.log" >&2
  return 1
}

wait_for_states 1
printf 'press 4\nrelease 4\ntilt left\n' >&3
wait_for_states 4

export WINEPREFIX=$PWD/build/wine-demo WINEDEBUG=-all
probe=build/windows/tools/demo/demo_probe.exe
wine "$probe" right-click-tray
wine "$probe" picture "$(winepath -w "$work/screen.bmp")" 0 0 780 340
python3 tools/demo/bmp_to_png.py "$work/screen.bmp" "$out"
printf 'quit\n' >&3
echo "Wrote $out"
