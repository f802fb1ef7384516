#!/bin/sh
# CPU use and resident memory of the real program in a real window under
# Xvfb, in real time: the idle menu, then play with fire held and the ship
# moving, each over 20 s; and the load average, which tells how quiet the
# machine was.
# Usage: bench/cpu_usage.sh [BUILD_DIR]   (default: build)
set -eu
BUILD=$(cd "${1:-build}" && pwd)
WORK=$(mktemp -d)
DISPLAY_NUMBER=95
Xvfb ":$DISPLAY_NUMBER" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
sleep 1
export DISPLAY=":$DISPLAY_NUMBER" SDL_AUDIODRIVER=dummy
TICKS=$(getconf CLK_TCK)

# user + system time of a process in clock ticks
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/VmRSS/ {print $2}' "/proc/$1/status"; }

measure() {  # PID LABEL: CPU share of one core over 20 s, and resident memory
  start=$(cpu_ticks "$1")
  sleep 20
  end=$(cpu_ticks "$1")
  echo "$2: $(awk -v t=$((end - start)) -v hz="$TICKS" 'BEGIN {printf "%.1f", t / hz / 20 * 100}')% of one core, resident $(( $(rss_kb "$1") / 1024 )) MB"
}

# The menu appears 5 s after the start and is measured from 6 s to 26 s;
# the Start button at frame 3000 (about 33 s at a little under 100 frames a
# second), play from about 41 s on, measured from 42 s: fire held from
# frame 3900 and the ship steered left and right, a second each way.
{
  printf '3000 mouse move 570 218\n3001 mouse down 570 218\n3002 mouse up 570 218\n'
  printf '3900 key down Space\n'
  frame=3900
  while [ $frame -lt 9000 ]; do
    printf '%d key down Left\n%d key up Left\n' $frame $((frame + 100))
    printf '%d key down Right\n%d key up Right\n' $((frame + 100)) $((frame + 200))
    frame=$((frame + 200))
  done
} > "$WORK/script"
mkdir -p "$WORK/home"
"$BUILD/zendrik" --seed 1 --home "$WORK/home" --data "$BUILD" --script "$WORK/script" > /dev/null 2>&1 &
GAME=$!
sleep 6
measure $GAME "idle menu"
sleep 16
measure $GAME "play"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
kill -TERM $GAME
wait $GAME || true
