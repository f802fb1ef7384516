#!/bin/sh
# Records a ten-minute game (virtual time; the cheat keys make the ship
# invulnerable while it fires and weaves, and end each stage after a while), then reports the replay's size per
# game-minute and how fast --verify-replay plays it again: game-seconds per
# wall-second, the best of three runs; then the score service's verification
# throughput (game-minutes proved per wall-second) with its pool of
# verifiers, for this game and a short one.
# Usage: bench/replay_verify.sh [BUILD_DIR] [GAME_MINUTES]
set -eu
BUILD=${1:-build}
MINUTES=${2:-10}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir "$WORK/home"
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
frames=$((MINUTES * 6000))
{
  echo "600 mouse move 570 218"
  echo "601 mouse down 570 218"
  echo "602 mouse up 570 218"
  # Cycles of 40 s: invulnerable (Ctrl+G) as the stage's play begins, fire
  # for one second of every two (a stage ends only once its shots are gone)
  # and weave, and end the stage (Ctrl+N) after 25 s; the door takes the
  # rest of the cycle.
  cycle=1400
  while [ $cycle -lt $((frames + 600)) ]; do
    echo "$cycle key down Left Ctrl"
    echo "$((cycle + 1)) key down G"
    echo "$((cycle + 2)) key up G"
    echo "$((cycle + 3)) key up Left Ctrl"
    frame=$((cycle + 10))
    while [ $frame -lt $((cycle + 2500)) ]; do
      echo "$frame key down Space"
      echo "$((frame + 100)) key up Space"
      if [ $((frame % 400)) -lt 200 ]; then key=Left; else key=Right; fi
      echo "$((frame + 5)) key down $key"
      echo "$((frame + 150)) key up $key"
      frame=$((frame + 200))
    done
    echo "$((cycle + 2600)) key down Left Ctrl"
    echo "$((cycle + 2601)) key down N"
    echo "$((cycle + 2602)) key up N"
    echo "$((cycle + 2603)) key up Left Ctrl"
    cycle=$((cycle + 4000))
  done
  echo "$((frames + 610)) key down Escape"
  echo "$((frames + 611)) key up Escape"
  echo "$((frames + 620)) key down Return"
  echo "$((frames + 621)) key up Return"
} > "$WORK/script"
start=$(date +%s.%N)
"$BUILD/zendrik" allow_trainer --virtual-time --seed 1 --frames $((frames + 1500)) --trace \
  --home "$WORK/home" --data "$BUILD" --script "$WORK/script" > "${TRACE:-/dev/null}" 2>&1
recorded=$(echo "$(date +%s.%N) - $start" | bc)
replay="$WORK/home/replays/last.zrp"
[ -f "$replay" ] || { echo "no game was recorded" >&2; exit 1; }
best=""
for run in 1 2 3; do
  start=$(date +%s.%N)
  line=$("$BUILD/zendrik" --home "$WORK/home" --data "$BUILD" --verify-replay "$replay")
  took=$(echo "$(date +%s.%N) - $start" | bc)
  if [ -z "$best" ] || [ "$(echo "$took < $best" | bc)" -eq 1 ]; then best=$took; fi
done
# The game's length from its result: frames of 10 ms.
game_frames=$(python3 -c "
import struct, sys
data = open(sys.argv[1], 'rb').read()
print(struct.unpack('<Q', data[-40:-32])[0])" "$replay")
game_seconds=$(echo "scale=1; $game_frames / 100" | bc)
size=$(wc -c < "$replay")
echo "game: $line"
echo "game length: $game_seconds s ($game_frames frames); recorded in virtual time in $recorded s"
echo "replay size: $size bytes, $(echo "scale=0; $size * 6000 / $game_frames" | bc) bytes per game-minute"
echo "verification: $best s (best of 3, start-up included), $(echo "scale=0; $game_seconds / $best" | bc) game-seconds per wall-second"
# The score service's throughput: this replay, and a short game's, through
# the service's pool of verifiers, with one worker and with two.
"$BUILD/bench/verify_throughput_bench" "$replay" "${RUNS:-10}" 1 2
"$BUILD/bench/verify_throughput_bench" "$(dirname "$0")/../fuzz/corpus/replay/left-game_built.zrp" \
  "${RUNS:-10}" 1 2
