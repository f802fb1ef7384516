#!/bin/sh
# The program in a real X window: Xvfb is started here (and openbox, a
# window manager, where focus and full screen matter).
#   menu-and-play  the menu comes up and a stage is played
#   pause          play paused by the leave dialog or by P stays paused
#                  through full-screen switches (Alt+Enter) and through the
#                  window losing and regaining the focus; the game, left at
#                  last, is kept as a replay that verifies
#   watch          a recorded game watched in real time: P pauses and
#                  resumes it, + speeds it up, Escape ends the program
#   replays        in real time, with both cores kept busy by another
#                  process, the random player plays $REPLAY_GAMES whole games
#                  (5 unless set): each replay verifies, and watching it
#                  reaches the same result
# Virtual time keeps each but the last short. Skipped, with a message, where a program it
# needs is not installed.
# Usage: RealWindow.sh ZENDRIK BUILD_DIR CASE
set -u
ZENDRIK=$1
BUILD=$2
CASE=${3:-menu-and-play}
NEEDS="Xvfb"
[ "$CASE" = pause ] && NEEDS="Xvfb openbox xdotool xmessage"
[ "$CASE" = replays ] && NEEDS="Xvfb cksum"
[ "$CASE" = watch ] && NEEDS="Xvfb xdotool"
for program in $NEEDS; do
  if ! command -v "$program" > /dev/null; then
    echo "SKIPPED: $program is not installed"
    exit 77
  fi
done
WORK=$(mktemp -d "${TEST_TMPDIR:-/tmp/}xvfb-XXXXXX")
# A display number of our own: the first free one from 90.
DISPLAY_NUMBER=90
while [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] || [ -e "/tmp/.X$DISPLAY_NUMBER-lock" ]; do
  DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1))
done
Xvfb ":$DISPLAY_NUMBER" -screen 0 1024x768x24 -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
XVFB=$!
HELPERS=""
trap 'kill $HELPERS $XVFB 2>/dev/null; wait $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
i=0
while [ ! -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && [ $i -lt 100 ]; do
  sleep 0.1
  i=$((i + 1))
done
export DISPLAY=":$DISPLAY_NUMBER" SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
mkdir -p "$WORK/home" "$BUILD/screenshots"

fail() {
  echo "FAILED: $*"
  exit 1
}

. "$(dirname "$0")/ReplayCheck.sh"

# Waits until the trace has a line matching $1; false after 60 s.
await() {
  i=0
  while ! grep -q "$1" "$WORK/trace"; do
    [ $i -lt 600 ] || return 1
    sleep 0.1
    i=$((i + 1))
  done
}

# The window of the game loses the focus to another window, then has it back.
focus_round_trip() {
  # The game's window as it is now: a new display may bring a new window.
  GAME=$(xdotool search --onlyvisible --name "^Zendrik" | tail -n 1)
  [ -n "$GAME" ] || fail "the game's window was not found"
  LOST=$(grep -c "focus lost" "$WORK/trace")
  xdotool windowactivate --sync "$OTHER" || fail "cannot focus the other window"
  await_count "focus lost" $((LOST + 1)) || fail "the game never lost the focus"
  xdotool windowactivate --sync "$GAME" || fail "cannot focus the game"
}

# Waits until the trace has $2 lines matching $1; false after 60 s.
await_count() {
  i=0
  while [ "$(grep -c "$1" "$WORK/trace")" -lt "$2" ]; do
    [ $i -lt 600 ] || return 1
    sleep 0.1
    i=$((i + 1))
  done
}

# The lines of the trace from the one matching $1 up to the frame of the
# one matching $2, that frame's own lines left out.
between() {
  awk -v first="$1" -v last="$2" '
    $0 ~ first { inside = 1 }
    inside { lines[++n] = $0 }
    inside && $0 ~ last { split($0, words, "[ :]"); end = words[2]; exit }
    END { for (i = 1; i <= n; i++) { split(lines[i], w, "[ :]"); if (w[2] < end) print lines[i] } }
  ' "$WORK/trace"
}

case "$CASE" in
menu-and-play)
  cat > "$WORK/script" <<'SCRIPT'
600 mouse move 570 218
601 mouse down 570 218
602 mouse up 570 218
1300 key down Space
2100 key up Space
SCRIPT
  "$ZENDRIK" --virtual-time --seed 2 --frames 1600 --trace --home "$WORK/home" --data "$BUILD" \
    --script "$WORK/script" --screenshot-at 590:"$BUILD/screenshots/xvfb-menu.png" \
    --screenshot-at 1550:"$BUILD/screenshots/xvfb-play.png" > "$WORK/trace" 2>&1
  status=$?
  cat "$WORK/trace"
  [ $status -eq 0 ] || fail "exit status $status"
  grep -q 'state gsMenu' "$WORK/trace" || fail "no menu"
  grep -q 'state gsPlaying' "$WORK/trace" || fail "no play"
  ;;
pause)
  openbox > "$WORK/openbox.log" 2>&1 &
  HELPERS="$HELPERS $!"
  xmessage -geometry +0+0 "another window" > /dev/null 2>&1 &
  HELPERS="$HELPERS $!"
  sleep 1
  OTHER=$(xdotool search --sync --name "^xmessage$" | head -n 1)
  # The leave dialog from 1300 to 3300 and the player's pause from 3500 to
  # 5500, each with two full-screen switches; a focus round trip comes from
  # outside as each pause begins.
  cat > "$WORK/script" <<'SCRIPT'
600 mouse move 570 218
601 mouse down 570 218
602 mouse up 570 218
1300 key down Escape
1301 key up Escape
2000 key down Left Alt
2001 key down Return
2002 key up Return
2003 key up Left Alt
2100 key down Left Alt
2101 key down Return
2102 key up Return
2103 key up Left Alt
3300 key down Escape
3301 key up Escape
3500 key down P
3501 key up P
4000 key down Left Alt
4001 key down Return
4002 key up Return
4003 key up Left Alt
4100 key down Left Alt
4101 key down Return
4102 key up Return
4103 key up Left Alt
5500 key down P
5501 key up P
# Left at last: the game ends and is kept.
5600 key down Escape
5601 key up Escape
5700 key down Return
5701 key up Return
SCRIPT
  "$ZENDRIK" --virtual-time --seed 2 --frames 6400 --trace --home "$WORK/home" --data "$BUILD" \
    --script "$WORK/script" --screenshot-at 3250:"$BUILD/screenshots/xvfb-dialog-after-switches.png" \
    > "$WORK/trace" 2>&1 &
  PROGRAM=$!
  HELPERS="$HELPERS $PROGRAM"
  [ -n "$OTHER" ] || fail "the other window was not found"
  await "dialog open" || fail "no leave dialog"
  focus_round_trip
  await "frame 350[0-9]: state gsPaused" || fail "no pause by the player"
  focus_round_trip
  wait $PROGRAM
  status=$?
  cat "$WORK/trace"
  [ $status -eq 0 ] || fail "exit status $status"
  between "dialog open" "dialog closed" > "$WORK/dialog"
  grep -q "focus lost" "$WORK/dialog" || fail "no focus round trip under the dialog"
  grep -q "state gsPlaying" "$WORK/dialog" && fail "play resumed under the dialog"
  between "frame 350[0-9]: state gsPaused" "frame 550[0-9]: state gsPlaying" > "$WORK/paused"
  grep -q "focus lost" "$WORK/paused" || fail "no focus round trip in the player's pause"
  grep -q "state gsPlaying" "$WORK/paused" && fail "the player's pause was resumed"
  # Play goes on after each pause.
  grep -q "frame 330[0-9]: state gsPlaying" "$WORK/trace" || fail "no play after the dialog"
  grep -q "state gsGameEnded" "$WORK/trace" || fail "the game was not left"
  check_replay "$WORK/home/replays/last.zrp" "score [0-9]*, level 1, stage [0-9], lives [0-9], left"
  ;;
watch)
  printf '600 mouse move 570 218\n601 mouse down 570 218\n602 mouse up 570 218\n1300 key down Space\n1600 key down Escape\n1601 key up Escape\n1610 key down Return\n1611 key up Return\n' \
    > "$WORK/script"
  SDL_VIDEODRIVER=offscreen "$ZENDRIK" --virtual-time --frames 2500 --home "$WORK/home" \
    --data "$BUILD" --script "$WORK/script" > "$WORK/record" 2>&1 || fail "$(cat "$WORK/record")"
  "$ZENDRIK" --trace --home "$WORK/home" --data "$BUILD" \
    --replay "$WORK/home/replays/last.zrp" > "$WORK/trace" 2>&1 &
  PROGRAM=$!
  HELPERS="$HELPERS $PROGRAM"
  await 'title "Zendrik - replay of Player"' || fail "no replay: $(cat "$WORK/trace")"
  await 'state gsTransition' || fail "the replay does not play"
  WINDOW=$(xdotool search --sync --onlyvisible --name "replay" | head -n 1)
  xdotool key --window "$WINDOW" p
  await 'title "Zendrik - replay of Player \[paused\]"' || fail "P did not pause"
  # Paused: no frame runs.
  sleep 1
  before=$(grep -c . "$WORK/trace")
  sleep 1
  [ "$(grep -c . "$WORK/trace")" -eq "$before" ] || fail "frames ran while paused"
  xdotool key --window "$WINDOW" p
  await_count 'title "Zendrik - replay of Player"$' 2 || fail "P did not resume"
  xdotool key --window "$WINDOW" plus
  await 'title "Zendrik - replay of Player (x2)"' || fail "+ did not speed up"
  xdotool key --window "$WINDOW" Escape
  wait $PROGRAM
  status=$?
  cat "$WORK/trace"
  [ $status -eq 0 ] || fail "exit status $status"
  grep -q "state gsPlaying" "$WORK/trace" && fail "the game played further than its replay"
  ;;
replays)
  # Both cores busy all along.
  for core in 1 2; do
    sh -c 'while :; do :; done' &
    HELPERS="$HELPERS $!"
  done
  "$ZENDRIK" --random-player 11 --trace --home "$WORK/home" --data "$BUILD" \
    > "$WORK/trace" 2>&1 &
  PROGRAM=$!
  HELPERS="$HELPERS $PROGRAM"
  # Each game's replay, taken as it is written; at most 15 minutes.
  wanted=${REPLAY_GAMES:-5}
  games=0
  last=""
  i=0
  while [ $games -lt "$wanted" ] && [ $i -lt 4500 ]; do
    sleep 0.2
    i=$((i + 1))
    kill -0 $PROGRAM 2> /dev/null || fail "the program ended: $(tail -5 "$WORK/trace")"
    [ -f "$WORK/home/replays/last.zrp" ] || continue
    sum=$(cksum < "$WORK/home/replays/last.zrp")
    [ "$sum" = "$last" ] && continue
    last=$sum
    games=$((games + 1))
    cp "$WORK/home/replays/last.zrp" "$WORK/game-$games.zrp"
  done
  kill $PROGRAM
  wait $PROGRAM
  [ $games -eq "$wanted" ] || fail "only $games games were played"
  kill $HELPERS 2> /dev/null
  HELPERS=""
  for game in $(seq "$wanted"); do
    check_replay "$WORK/game-$game.zrp" "score [0-9]*, level [0-9], stage [0-9], lives [0-9]*, [a-z ]*"
  done
  ;;
*)
  fail "unknown case $CASE"
  ;;
esac
echo "1 passed, 0 failed"
