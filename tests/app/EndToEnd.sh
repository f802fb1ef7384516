#!/bin/sh
# The real program, headless in virtual time, driven by scripted input:
#   game-over  start, the door, play until every life is lost, "Game Over",
#              the name dialog, a typed name, the menu, Exit and its dialog
#   trainer    allow_trainer: every stage ended by the cheat key until
#              "Congradulation!"
#   damaged    a damaged archive: the message, a non-zero status, nothing left
#   signal     SIGTERM in the menu: the normal shut-down saves and cleans up
#   startup    wrong start-ups: one line naming the fault, a non-zero status,
#              nothing of the caller's touched
#   online     a game whose score enters the table is sent to the score
#              service and shows on its page
#   verified-scores  a game sent with its replay is proved by the service;
#              forged, changed, repeated and hostile replays are refused
#              and recorded, and the service serves on
#   screens    options (a name typed, kept by Escape), high scores, help paged
#   leave-dialog  the leave dialog opened after "Game Over" holds the menu
#              until it is answered
#   settings   a damaged settings.cfg kept aside once, a whole one written
#   replay     a game paused, resumed and left is kept as a replay; it is
#              watched from the high-score table and from the command line,
#              verified, and refused once damaged, cut short or of another
#              version
# The games the cases play (game-over, trainer, leave-dialog) are kept as
# replays that verify.
# Usage: EndToEnd.sh ZENDRIK BUILD_DIR CASE
# Screenshots go to BUILD_DIR/screenshots.
set -u
ZENDRIK=$1
BUILD=$2
CASE=$3
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
WORK=$(mktemp -d "${TEST_TMPDIR:-/tmp/}e2e-$CASE-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/home" "$WORK/tmp" "$BUILD/screenshots"
export TMPDIR="$WORK/tmp"
SHOTS="$BUILD/screenshots"

fail() {
  echo "FAILED: $*"
  exit 1
}

. "$(dirname "$0")/ReplayCheck.sh"

# Nothing of the run may stay in the temporary folder.
check_temp_empty() {
  [ -z "$(ls -A "$WORK/tmp")" ] || fail "left in the temporary folder: $(ls -A "$WORK/tmp")"
}

# Starts the score service on a free port with the options given; sets
# service (its pid), port and base.
start_service() {
  rm -f "$WORK/service.out"
  "$BUILD/server/zendrik-scores" --port 0 --db "$WORK/scores.sqlite" --rate 0 "$@" \
    > "$WORK/service.out" 2>> "$WORK/service.err" &
  service=$!
  trap 'kill $service 2> /dev/null; rm -rf "$WORK"' EXIT
  i=0
  while ! grep -q '^listening on' "$WORK/service.out" 2> /dev/null && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  port=$(sed -n 's/^listening on .*:\([0-9]*\)$/\1/p' "$WORK/service.out")
  [ -n "$port" ] || fail "the service did not start: $(cat "$WORK/service.err")"
  base="http://127.0.0.1:$port"
}

# Prints the status and the body of a GET of base + $1.
fetch() {
  python3 -c 'import sys, urllib.request, urllib.error
try:
    reply = urllib.request.urlopen(sys.argv[1], timeout=10)
    print(reply.status, reply.read().decode())
except urllib.error.HTTPError as e:
    print(e.code, e.read().decode())' "$base$1"
}

# Waits until the replay sent with token $1 is checked; prints its state
# and detail ("verified|score ...", "refused|...").
checked() {
  i=0
  while [ $i -lt 600 ]; do
    reply=$(fetch "/cgi/replay.pl?prg=Zendrik&p=$1")
    case "$reply" in
    "200 OK|queued|"*) ;;
    "200 OK|"*) echo "${reply#200 OK|}"; return ;;
    *) fail "status of $1: $reply" ;;
    esac
    sleep 0.1
    i=$((i + 1))
  done
  fail "the replay sent with $1 was not checked in time"
}

case "$CASE" in
game-over)
  # Ten empty entries of 0 points: any result enters the table.
  head -c 240 /dev/zero > "$WORK/home/Scores.dat"
  cat > "$WORK/script" <<'SCRIPT'
# Start.
600 mouse move 570 218
601 mouse down 570 218
602 mouse up 570 218
# An idle ship loses its last life in the first level's boss stage, well
# before frame 11000; then the name dialog.
11000 mouse move 233 287
11001 key down Backspace
11002 key up Backspace
11003 key down Backspace
11004 key up Backspace
11005 key down Backspace
11006 key up Backspace
11007 key down Backspace
11008 key up Backspace
11009 key down Backspace
11010 key up Backspace
11011 key down Backspace
11012 key up Backspace
11013 text Tester
11020 key down Return
11021 key up Return
# No, the result is not sent; back to the menu.
11030 key down Escape
11031 key up Escape
# Exit, and yes.
11200 mouse move 572 459
11201 mouse down 572 459
11202 mouse up 572 459
11300 key down Return
11301 key up Return
SCRIPT
  "$ZENDRIK" --virtual-time --seed 1 --frames 13000 --trace --home "$WORK/home" \
    --data "$BUILD" --script "$WORK/script" \
    --screenshot-at 100:"$SHOTS/splash.png" --screenshot-at 590:"$SHOTS/menu.png" \
    --screenshot-at 700:"$SHOTS/door.png" --screenshot-at 1300:"$SHOTS/play.png" \
    --screenshot-at 11015:"$SHOTS/name-dialog.png" --screenshot-at 12999:"$WORK/still-running.png" \
    > "$WORK/trace" 2>&1
  status=$?
  cat "$WORK/trace"
  [ $status -eq 0 ] || fail "exit status $status"
  grep -q 'caption "Game Over"' "$WORK/trace" || fail "no Game Over"
  grep -q 'state gsGameEnded' "$WORK/trace" || fail "the game did not end"
  [ ! -e "$WORK/still-running.png" ] || fail "the Exit dialog did not end the program"
  grep -q Tester "$WORK/home/Scores.dat" || fail "Scores.dat lacks the typed name"
  check_replay "$WORK/home/replays/last.zrp" "score [0-9]*, level 1, stage [0-9], lives 0, game over"
  # The table's entry has its own copy, named by the index.
  kept=$(awk -F '\t' '$3 == "Tester" { print $2 }' "$WORK/home/replays/index.txt")
  [ -n "$kept" ] || fail "no replay kept for Tester: $(cat "$WORK/home/replays/index.txt")"
  cmp -s "$WORK/home/replays/last.zrp" "$WORK/home/replays/$kept" || fail "the kept replay differs"
  [ -s "$WORK/home/settings.cfg" ] || fail "no settings.cfg"
  [ ! -e "$WORK/home/Debug.txt" ] || fail "errors logged: $(cat "$WORK/home/Debug.txt")"
  check_temp_empty
  ;;
leave-dialog)
  # Leave the game, then Escape in the three seconds after "Game Over": the
  # leave dialog holds the way back to the menu until it is answered (yes,
  # by its button), and no dialog is open over the menu.
  cat > "$WORK/script" <<'SCRIPT'
600 mouse move 570 218
601 mouse down 570 218
602 mouse up 570 218
1300 key down Escape
1301 key up Escape
1310 key down Return
1311 key up Return
1800 key down Escape
1801 key up Escape
2200 mouse move 260 340
2201 mouse down 260 340
2202 mouse up 260 340
# A new game from the menu.
2700 mouse move 570 218
2701 mouse down 570 218
2702 mouse up 570 218
SCRIPT
  "$ZENDRIK" --virtual-time --seed 1 --frames 3000 --trace --home "$WORK/home" \
    --data "$BUILD" --script "$WORK/script" --screenshot-at 2150:"$SHOTS/leave-after-game-over.png" \
    --screenshot-at 2999:"$WORK/still-running.png" > "$WORK/trace" 2>&1
  status=$?
  cat "$WORK/trace"
  [ $status -eq 0 ] || fail "exit status $status"
  [ -e "$WORK/still-running.png" ] || fail "the program ended"
  # The states and dialogs from the end of the game on, in order.
  sed -n '/state gsGameEnded/,$p' "$WORK/trace" | grep -o 'state gs[A-Za-z]*\|dialog [a-z]*' |
    tr '\n' ' ' > "$WORK/after"
  [ "$(cat "$WORK/after")" = \
    "state gsGameEnded dialog open dialog closed state gsMenu state gsTransition " ] ||
    fail "after the game: $(cat "$WORK/after")"
  # The second game never ended: the first, left, is the last kept.
  check_replay "$WORK/home/replays/last.zrp" "score [0-9]*, level 1, stage 1, lives 3, left"
  ;;
settings)
  # A damaged settings file is kept aside once; the run's changes are saved
  # in a whole, valid file, and the next start gives no warning.
  printf 'show_fps=maybe\r\nsound=0\r\n' > "$WORK/home/settings.cfg"
  cat > "$WORK/script" <<'SCRIPT'
600 mouse move 630 125
601 mouse down 630 125
602 mouse up 630 125
620 text Zed
700 key down Escape
701 key up Escape
SCRIPT
  "$ZENDRIK" --virtual-time --frames 800 --home "$WORK/home" --data "$BUILD" \
    --script "$WORK/script" > "$WORK/out" 2>&1
  status=$?
  cat "$WORK/out"
  [ $status -eq 0 ] || fail "exit status $status"
  grep -q "settings.cfg.damaged" "$WORK/out" || fail "no warning"
  printf 'show_fps=maybe\r\nsound=0\r\n' | cmp -s - "$WORK/home/settings.cfg.damaged" ||
    fail "the damaged file was not kept"
  [ "$(grep -c '=' "$WORK/home/settings.cfg")" -eq 6 ] || fail "not a whole settings file"
  grep -q '^player_name=PlayerZed' "$WORK/home/settings.cfg" || fail "the typed name was lost"
  "$ZENDRIK" --virtual-time --frames 600 --home "$WORK/home" --data "$BUILD" > "$WORK/out" 2>&1
  status=$?
  cat "$WORK/out"
  [ $status -eq 0 ] || fail "second run: exit status $status"
  [ -s "$WORK/out" ] && fail "second run: warned again"
  grep -q '^player_name=PlayerZed' "$WORK/home/settings.cfg" || fail "second run lost the name"
  check_temp_empty
  ;;
trainer)
  {
    echo "600 mouse move 570 218"
    echo "601 mouse down 570 218"
    echo "602 mouse up 570 218"
    echo "700 key down Left Ctrl"
    # Ctrl+N ends the stage in play and does nothing elsewhere.
    frame=1300
    while [ $frame -lt 17500 ]; do
      echo "$frame key down N"
      echo "$((frame + 1)) key up N"
      frame=$((frame + 50))
    done
  } > "$WORK/script"
  "$ZENDRIK" allow_trainer --virtual-time --seed 1 --frames 18500 --trace \
    --home "$WORK/home" --data "$BUILD" --script "$WORK/script" > "$WORK/trace" 2>&1
  status=$?
  cat "$WORK/trace"
  [ $status -eq 0 ] || fail "exit status $status"
  grep -q 'caption "Congradulation!"' "$WORK/trace" || fail "no Congradulation!"
  [ "$(grep -c 'caption "Stage 1 "' "$WORK/trace")" -eq 4 ] || fail "not every level was played"
  check_temp_empty
  check_replay "$WORK/home/replays/last.zrp" "score [0-9]*, level 5, stage 4, lives [0-9]*, victory, cheats"
  ;;
replay)
  head -c 240 /dev/zero > "$WORK/home/Scores.dat"
  # Fire, a pause, the leave dialog and yes; the name for the table; then
  # the high-score screen and a click on the game's row: the replay plays
  # (faster after the viewer's +) and the menu is back.
  cat > "$WORK/script" <<'SCRIPT'
600 mouse move 570 218
601 mouse down 570 218
602 mouse up 570 218
1300 key down Space
1800 key down P
1801 key up P
1900 key down P
1901 key up P
2500 key up Space
2600 key down Escape
2601 key up Escape
2610 key down Return
2611 key up Return
3200 key down Return
3201 key up Return
3230 key down Escape
3231 key up Escape
3500 mouse move 620 270
3501 mouse down 620 270
3502 mouse up 620 270
3600 mouse move 300 175
3601 mouse down 300 175
3602 mouse up 300 175
4000 key down =
4001 key up =
SCRIPT
  "$ZENDRIK" --virtual-time --seed 3 --frames 7000 --trace --home "$WORK/home" --data "$BUILD" \
    --script "$WORK/script" --screenshot-at 3590:"$SHOTS/replay-table.png" \
    --screenshot-at 4300:"$SHOTS/replay-watched.png" > "$WORK/trace" 2>&1
  status=$?
  cat "$WORK/trace"
  [ $status -eq 0 ] || fail "exit status $status"
  grep -q "went its own way" "$WORK/trace" && fail "the replay desynced"
  grep -o 'title "[^"]*"' "$WORK/trace" | uniq | tr '\n' ' ' > "$WORK/titles"
  [ "$(cat "$WORK/titles")" = 'title "Zendrik" title "Zendrik - replay of Player" title "Zendrik - replay of Player (x2)" title "Zendrik" ' ] ||
    fail "titles: $(cat "$WORK/titles")"
  sed -n '/replay of Player"/,$p' "$WORK/trace" | grep -q 'state gsMenu' || fail "no menu after the replay"
  kept=$(awk -F '\t' '$3 == "Player" { print $2 }' "$WORK/home/replays/index.txt")
  [ -n "$kept" ] || fail "no replay kept for the row: $(ls "$WORK/home" "$WORK/home/replays"; cat "$WORK/home/replays/index.txt")"
  check_replay "$WORK/home/replays/$kept" "score [0-9]*, level 1, stage 1, lives 3, left"
  # Watched from the command line, with its screenshots.
  "$ZENDRIK" --virtual-time --trace --home "$WORK/home" --data "$BUILD" \
    --replay "$WORK/home/replays/$kept" --screenshot-at 1500:"$SHOTS/replay-command-line.png" \
    > "$WORK/watch" 2>&1 || fail "watching: $(cat "$WORK/watch")"
  grep -q '^score [0-9]*, level 1, stage 1, lives 3, left: verified$' "$WORK/watch" ||
    fail "watching: $(cat "$WORK/watch")"
  # Damaged, cut short, of another format or program version: refused.
  cp "$WORK/home/replays/$kept" "$WORK/good.zrp"
  python3 - "$WORK" <<'PYTHON'
import hashlib, sys
work = sys.argv[1]
good = open(work + "/good.zrp", "rb").read()
def write(name, data):
    open(work + "/" + name, "wb").write(data)
changed = bytearray(good)
changed[len(good) // 2] ^= 1
write("changed.zrp", bytes(changed))
write("short.zrp", good[:len(good) - 10])
newer = bytearray(good)
newer[4] = 9
write("newer.zrp", bytes(newer))
other = good.replace(b"1.0.0", b"0.9.0", 1)[:-32]
write("other.zrp", other + hashlib.sha256(other).digest())
PYTHON
  # Changed and sealed again: playing it shows the difference.
  "$BUILD/tests/app/replay_tamper" input "$WORK/good.zrp" "$WORK/input.zrp" || fail "tamper input"
  "$BUILD/tests/app/replay_tamper" score "$WORK/good.zrp" "$WORK/score.zrp" || fail "tamper score"
  for forged in input score; do
    "$ZENDRIK" --data "$BUILD" --home "$WORK/home" --verify-replay "$WORK/$forged.zrp" > "$WORK/out" 2>&1
    status=$?
    [ $status -eq 1 ] || fail "$forged: status $status: $(cat "$WORK/out")"
    grep -q '^desync at frame [0-9]*$' "$WORK/out" || fail "$forged: $(cat "$WORK/out")"
    echo "$forged: $(cat "$WORK/out")"
  done
  for bad in changed:digest short:digest newer:"format version 9" other:"recorded by Zendrik 0.9.0"; do
    file=${bad%%:*}
    "$ZENDRIK" --data "$BUILD" --home "$WORK/home" --verify-replay "$WORK/$file.zrp" > "$WORK/out" 2>&1
    status=$?
    [ $status -eq 2 ] || fail "$file: status $status: $(cat "$WORK/out")"
    grep -q "${bad#*:}" "$WORK/out" || fail "$file: $(cat "$WORK/out")"
    [ "$(wc -l < "$WORK/out")" -eq 1 ] || fail "$file: not one line: $(cat "$WORK/out")"
  done
  check_temp_empty
  ;;
online)
  start_service
  head -c 240 /dev/zero > "$WORK/home/Scores.dat"
  printf 'show_fps=0\r\nfull_screen=0\r\nsound=-1\r\nmusic=-1\r\nplayer_name=Online Tester\r\ncountry=Wales\r\n' \
    > "$WORK/home/settings.cfg"
  cat > "$WORK/script" <<'SCRIPT'
600 mouse move 570 218
601 mouse down 570 218
602 mouse up 570 218
# In play: leave the game (escape, yes); 0 points enter the empty table.
1300 key down Escape
1301 key up Escape
1310 key down Return
1311 key up Return
# The name as it stands, then yes, send it.
1950 key down Return
1951 key up Return
1960 key down Return
1961 key up Return
SCRIPT
  "$ZENDRIK" --virtual-time --seed 1 --frames 2300 --trace --home "$WORK/home" \
    --data "$BUILD" --script "$WORK/script" --score-server "http://127.0.0.1:$port" \
    > "$WORK/trace" 2>&1
  status=$?
  cat "$WORK/trace"
  [ $status -eq 0 ] || fail "exit status $status"
  python3 -c 'import sys, urllib.request
print(urllib.request.urlopen(sys.argv[1]).read().decode())' \
    "http://127.0.0.1:$port/cgi/version.pl?prg=Zendrik&show&type=0" > "$WORK/page.html" ||
    fail "no score page"
  grep -q 'Online Tester' "$WORK/page.html" || fail "the score is not on the page: $(cat "$WORK/page.html")"
  grep -q 'Wales' "$WORK/page.html" || fail "the country is not on the page"
  kill $service
  wait $service
  check_temp_empty
  ;;
verified-scores)
  start_service --verify-workers 2
  send="$BUILD/tests/app/score_send"
  tamper="$BUILD/tests/app/replay_tamper"
  # A game played, left, entered in the table and sent: the game sends its
  # replay after the score, and the service proves it.
  cat > "$WORK/script" <<'SCRIPT'
600 mouse move 570 218
601 mouse down 570 218
602 mouse up 570 218
1300 key down Space
2500 key up Space
2600 key down Escape
2601 key up Escape
2610 key down Return
2611 key up Return
3200 key down Return
3201 key up Return
3230 key down Return
3231 key up Return
SCRIPT
  play() { # HOME SEED SERVER
    mkdir -p "$1"
    head -c 240 /dev/zero > "$1/Scores.dat"
    "$ZENDRIK" --virtual-time --seed "$2" --frames 3600 --trace --home "$1" --data "$BUILD" \
      --script "$WORK/script" --score-server "$3" --screenshot-at 3236:"$SHOTS/sending-replay.png" \
      > "$WORK/trace" 2>&1 || fail "the game failed: $(cat "$WORK/trace")"
  }
  play "$WORK/home" 3 "$base"
  grep -q 'online "Sending the replay..."' "$WORK/trace" || fail "no caption: $(cat "$WORK/trace")"
  grep -q 'online "Score and replay sent"' "$WORK/trace" || fail "not sent: $(cat "$WORK/trace")"
  i=0
  until fetch "/cgi/version.pl?prg=Zendrik&show&type=0&verified=1" | grep -q '<bdi>Player</bdi>.*&#10003;'; do
    i=$((i + 1))
    [ $i -lt 600 ] || fail "no verified score: $(fetch "/cgi/version.pl?prg=Zendrik&show&type=0")"
    sleep 0.1
  done
  cp "$WORK/home/replays/last.zrp" "$WORK/first.zrp"
  first=$("$BUILD/server/zendrik-scores" admin --db "$WORK/scores.sqlite" list | cut -f3)
  # The same game again, for a new submission of its score: refused.
  token=$("$send" submit "$base" Player "$first") || fail "submit"
  reply=$("$send" upload "$base" "$token" "$WORK/first.zrp")
  case "$reply" in "409 "*) ;; *) fail "a replay sent twice: $reply" ;; esac

  # A second game, kept but not sent, for the forgeries.
  play "$WORK/home2" 4 "http://127.0.0.1:1"
  cp "$WORK/home2/replays/last.zrp" "$WORK/second.zrp"
  second=$(SDL_VIDEODRIVER=offscreen "$ZENDRIK" --data "$BUILD" --home "$WORK/home2" \
    --verify-replay "$WORK/second.zrp" | sed -n 's/^score \([0-9]*\),.*/\1/p')
  [ -n "$second" ] || fail "the second game does not verify"
  # A forged score with the real replay: refused, as the run computes it.
  token=$("$send" submit "$base" Player $((second + 1000))) || fail "submit"
  "$send" upload "$base" "$token" "$WORK/second.zrp" > /dev/null || fail "upload"
  case "$(checked "$token")" in
  "refused|the game came out as score $second by \"Player\", not as the score sent, $((second + 1000))"*) ;;
  *) fail "a forged score: $(checked "$token")" ;;
  esac
  # The same replay with its true score is proved, once.
  token=$("$send" submit "$base" Player "$second") || fail "submit"
  "$send" upload "$base" "$token" "$WORK/second.zrp" > /dev/null || fail "upload"
  [ "$(checked "$token")" = "verified|score $second, level 1, stage 1, lives 3, left" ] ||
    fail "the second game: $(checked "$token")"
  reply=$("$send" upload "$base" "$token" "$WORK/second.zrp")
  case "$reply" in "409 "*) ;; *) fail "sent twice: $reply" ;; esac

  # Hostile replays: one changed input, another version, noise, too large,
  # no submission, and one that never ends. Each is refused and recorded;
  # the service goes on serving.
  "$tamper" input "$WORK/second.zrp" "$WORK/input.zrp" || fail "tamper input"
  "$tamper" version "$WORK/second.zrp" "$WORK/version.zrp" || fail "tamper version"
  "$tamper" endless "$WORK/second.zrp" "$WORK/endless.zrp" || fail "tamper endless"
  head -c 1000000 /dev/urandom > "$WORK/noise.zrp"
  head -c 1100000 /dev/urandom > "$WORK/large.zrp"
  token=$("$send" submit "$base" Player "$second") || fail "submit"
  "$send" upload "$base" "$token" "$WORK/input.zrp" > /dev/null || fail "upload"
  case "$(checked "$token")" in "refused|desync at frame "*) ;; *) fail "input: $(checked "$token")" ;; esac
  token=$("$send" submit "$base" Player "$second") || fail "submit"
  "$send" upload "$base" "$token" "$WORK/version.zrp" > /dev/null || fail "upload"
  case "$(checked "$token")" in
  "refused|the replay was recorded by Zendrik 0.0.1"*) ;;
  *) fail "version: $(checked "$token")" ;;
  esac
  token=$("$send" submit "$base" Player "$second") || fail "submit"
  reply=$("$send" upload "$base" "$token" "$WORK/noise.zrp")
  [ "$reply" = "400 not a replay file" ] || fail "noise: $reply"
  [ "$(checked "$token")" = "refused|not a replay file" ] || fail "noise: $(checked "$token")"
  reply=$("$send" upload "$base" "$token" "$WORK/large.zrp")
  case "$reply" in "413 "*) ;; *) fail "too large: $reply" ;; esac
  reply=$("$send" upload "$base" 0123456789abcdef0123456789abcdef "$WORK/second.zrp")
  [ "$reply" = "400 no score was sent with this token" ] || fail "no submission: $reply"
  # One that never ends, to a service that gives each run a second of CPU
  # time: the verifier is stopped, the service serves meanwhile and after.
  kill $service
  wait $service 2> /dev/null
  start_service --verify-cpu 1
  token=$("$send" submit "$base" Player "$second") || fail "submit"
  "$send" upload "$base" "$token" "$WORK/endless.zrp" > /dev/null || fail "upload"
  [ "$(fetch /healthz)" = "200 ok" ] || fail "not healthy while a replay runs"
  # A score from a client that sends no replay stays unverified.
  "$send" submit "$base" Nobody 50 > /dev/null || fail "a score while a replay runs"
  case "$(checked "$token")" in
  "refused|stopped at its CPU time limit of 1 s"*) ;;
  *) fail "endless: $(checked "$token")" ;;
  esac
  [ "$(fetch /healthz)" = "200 ok" ] || fail "not healthy after the limit"
  fetch "/cgi/version.pl?prg=Zendrik&show&type=0" > "$WORK/page.html"
  grep -q '<bdi>Nobody</bdi></td><td class="country"><bdi>UK</bdi></td><td class="score">50</td><td class="date"><time[^>]*>[0-9-]*</time></td><td class="v"></td>' "$WORK/page.html" ||
    fail "the unverified score: $(cat "$WORK/page.html")"
  fetch "/cgi/version.pl?prg=Zendrik&show&type=0&verified=1" > "$WORK/verified.html"
  grep -q Nobody "$WORK/verified.html" && fail "an unverified score among the verified"
  [ "$(grep -c '&#10003;<span class="hidden"> verified' "$WORK/verified.html")" = 2 ] ||
    fail "verified: $(cat "$WORK/verified.html")"
  "$BUILD/server/zendrik-scores" admin --db "$WORK/scores.sqlite" replays > "$WORK/replays"
  [ "$(grep -c '	refused	' "$WORK/replays")" = 8 ] || fail "refusals recorded: $(cat "$WORK/replays")"
  # Unverified scores kept but not shown.
  kill $service
  wait $service 2> /dev/null
  start_service --verified-only
  fetch "/cgi/version.pl?prg=Zendrik&show&type=0" | grep -q Nobody && fail "--verified-only shows Nobody"
  [ "$("$BUILD/server/zendrik-scores" admin --db "$WORK/scores.sqlite" list --name Nobody | cut -f6)" = unverified ] ||
    fail "the unverified score is gone"
  kill $service
  wait $service 2> /dev/null
  grep -q 'ERROR: AddressSanitizer\|runtime error' "$WORK/service.err" && fail "$(cat "$WORK/service.err")"
  cat "$WORK/replays"
  ;;
screens)
  cat > "$WORK/script" <<'SCRIPT'
# Options: type after the name, leave with Escape.
600 mouse move 630 125
601 mouse down 630 125
602 mouse up 630 125
620 text Zed
700 key down Escape
701 key up Escape
# High scores, then the back button.
750 mouse move 640 280
751 mouse down 640 280
752 mouse up 640 280
850 mouse move 640 560
851 mouse down 640 560
852 mouse up 640 560
# Help, two pages down, back with Escape.
900 mouse move 540 55
901 mouse down 540 55
902 mouse up 540 55
950 mouse move 682 512
951 mouse down 682 512
952 mouse up 682 512
970 mouse down 682 512
971 mouse up 682 512
1050 key down Escape
1051 key up Escape
SCRIPT
  "$ZENDRIK" --virtual-time --seed 1 --frames 1100 --trace --home "$WORK/home" \
    --data "$BUILD" --script "$WORK/script" \
    --screenshot-at 650:"$SHOTS/options.png" --screenshot-at 800:"$SHOTS/high-scores.png" \
    --screenshot-at 930:"$SHOTS/help-1.png" --screenshot-at 1000:"$SHOTS/help-3.png" \
    > "$WORK/trace" 2>&1
  status=$?
  cat "$WORK/trace"
  [ $status -eq 0 ] || fail "exit status $status"
  [ "$(grep -o 'menu screen [0-9]' "$WORK/trace" | tr '\n' ' ')" = \
    "menu screen 1 menu screen 0 menu screen 2 menu screen 0 menu screen 3 menu screen 0 " ] ||
    fail "the screens did not open and close in turn"
  grep -q '^player_name=PlayerZed' "$WORK/home/settings.cfg" || fail "the typed name was not kept"
  for shot in options high-scores help-1 help-3; do
    [ -s "$SHOTS/$shot.png" ] || fail "no screenshot $shot.png"
  done
  cmp -s "$SHOTS/help-1.png" "$SHOTS/help-3.png" && fail "the help page did not turn"
  check_temp_empty
  ;;
startup)
  # Each line: expected status, words the message names, then the arguments.
  mkdir -p "$WORK/nodata"
  echo keep > "$WORK/home/mine.txt"
  touch "$WORK/afile"
  AS_USER=""
  check_start() {
    expected=$1
    words=$2
    shift 2
    $AS_USER "$ZENDRIK" --virtual-time --frames 50 "$@" > "$WORK/out" 2>&1
    status=$?
    cat "$WORK/out"
    [ $status -eq "$expected" ] || fail "$*: status $status, not $expected"
    [ "$(wc -l < "$WORK/out")" -eq 1 ] || fail "$*: not one line"
    grep -qF -e "$words" "$WORK/out" || fail "$*: the message does not name '$words'"
  }
  check_start 1 "$WORK/nodata/Data" --data "$WORK/nodata" --home "$WORK/home"
  check_start 2 "--bogus" --bogus
  check_start 2 "--frames" --frames many
  check_start 1 "$WORK/missing" --data "$BUILD" --home "$WORK/missing"
  check_start 1 "$WORK/afile" --data "$BUILD" --home "$WORK/afile"
  # Permissions bind everyone but root: root runs these as nobody, from a
  # folder of their own outside the build folder, which nobody may not be
  # able to enter (a build under /root, say).
  OPEN="$WORK"
  PROGRAM="$ZENDRIK"
  if [ "$(id -u)" -eq 0 ] && command -v setpriv > /dev/null; then
    AS_USER="setpriv --reuid=65534 --regid=65534 --clear-groups"
    OPEN=$(mktemp -d /tmp/zendrik-startup-XXXXXX)
    trap 'rm -rf "$WORK" "$OPEN"' EXIT
    chmod 755 "$OPEN"
    PROGRAM="$OPEN/zendrik"
    cp "$ZENDRIK" "$PROGRAM"
  fi
  if [ "$(id -u)" -ne 0 ] || [ -n "$AS_USER" ]; then
    mkdir -p "$OPEN/game" "$OPEN/hidden/game" "$OPEN/ro" "$OPEN/closed"
    echo keep > "$OPEN/ro/mine.txt"
    echo keep > "$OPEN/closed/mine.txt"
    cp -r "$BUILD/Data" "$OPEN/game/"
    cp -r "$BUILD/Data" "$OPEN/hidden/game/"
    chmod -R a+rX "$OPEN/game"
    chmod 555 "$OPEN/ro"
    chmod 000 "$OPEN/closed" "$OPEN/hidden"
    ZENDRIK="$PROGRAM"
    check_start 1 "$OPEN/ro" --data "$OPEN/game" --home "$OPEN/ro"
    check_start 1 "$OPEN/closed" --data "$OPEN/game" --home "$OPEN/closed"
    # A data folder the player cannot read: one line, not an abort.
    mkdir -p "$OPEN/player"
    chmod 777 "$OPEN/player"
    check_start 1 "$OPEN/hidden/game/Data" --data "$OPEN/hidden/game" --home "$OPEN/player"
    chmod 000 "$OPEN/game/Data"
    check_start 1 "$OPEN/game/Data" --data "$OPEN/game" --home "$OPEN/player"
    chmod 755 "$OPEN/ro" "$OPEN/closed" "$OPEN/hidden" "$OPEN/game/Data"
    [ -z "$(ls -A "$OPEN/player")" ] || fail "the player's home changed: $(ls -A "$OPEN/player")"
    [ "$(ls -A "$OPEN/ro")" = mine.txt ] || fail "read-only home changed"
    [ "$(ls -A "$OPEN/closed")" = mine.txt ] || fail "closed home changed"
  fi
  AS_USER=""
  [ "$(ls -A "$WORK/home")" = mine.txt ] || fail "home changed: $(ls -A "$WORK/home")"
  [ -f "$WORK/afile" ] || fail "the file given as home is gone"
  check_temp_empty
  ;;
damaged)
  mkdir -p "$WORK/game"
  cp -r "$BUILD/Data" "$WORK/game/"
  head -c 100 "$BUILD/Data/Graphic/intro.shm" > "$WORK/game/Data/Graphic/intro.shm"
  "$ZENDRIK" --virtual-time --frames 100 --home "$WORK/home" --data "$WORK/game" \
    > "$WORK/out" 2>&1
  status=$?
  cat "$WORK/out"
  [ $status -ne 0 ] || fail "exit status 0"
  grep -q "Cannot load a file Splash.dxg." "$WORK/out" || fail "no message"
  [ -z "$(ls -A "$WORK/home")" ] || fail "left in the home folder: $(ls -A "$WORK/home")"
  check_temp_empty
  # The game's own archive missing, cut in half or empty: the program ends
  # before the menu (a click on Start waits for it in case it does not),
  # and the player's files stay as they were.
  cp "$BUILD/Data/Graphic/intro.shm" "$WORK/game/Data/Graphic/intro.shm"
  GAME_ARCHIVE="$WORK/game/Data/Game/default.shm"
  printf 'Tester\n' > "$WORK/home/Scores.dat"
  printf 'show_fps=0\r\nfull_screen=0\r\nsound=0\r\nmusic=0\r\nplayer_name=Tester\r\ncountry=\r\n' \
    > "$WORK/home/settings.cfg"
  printf '600 mouse move 570 218\n601 mouse down 570 218\n602 mouse up 570 218\n' \
    > "$WORK/script"
  for damage in missing half empty; do
    cp "$BUILD/Data/Game/default.shm" "$GAME_ARCHIVE"
    case $damage in
    missing) rm "$GAME_ARCHIVE" ;;
    half) head -c $(($(wc -c < "$BUILD/Data/Game/default.shm") / 2)) \
      "$BUILD/Data/Game/default.shm" > "$GAME_ARCHIVE" ;;
    empty) : > "$GAME_ARCHIVE" ;;
    esac
    timeout 120 "$ZENDRIK" --virtual-time --frames 2000 --trace --home "$WORK/home" \
      --data "$WORK/game" --script "$WORK/script" > "$WORK/out" 2>&1
    status=$?
    cat "$WORK/out"
    [ $status -eq 1 ] || fail "$damage game archive: exit status $status"
    grep -q "Weapons.dat\|Units.dat" "$WORK/out" || fail "$damage game archive: no message"
    grep -q "state gsMenu" "$WORK/out" && fail "$damage game archive: the menu came up"
    [ "$(cat "$WORK/home/Scores.dat")" = Tester ] || fail "$damage game archive: Scores.dat changed"
    [ "$(ls -A "$WORK/home" | tr '\n' ' ')" = "Scores.dat settings.cfg " ] ||
      fail "$damage game archive: the home folder changed: $(ls -A "$WORK/home")"
    check_temp_empty
  done
  ;;
signal)
  "$ZENDRIK" --virtual-time --trace --home "$WORK/home" --data "$BUILD" > "$WORK/trace" 2>&1 &
  pid=$!
  i=0
  while ! grep -q 'state gsMenu' "$WORK/trace" && [ $i -lt 600 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  kill -TERM $pid
  wait $pid
  status=$?
  cat "$WORK/trace"
  [ $status -eq 0 ] || fail "exit status $status"
  [ -s "$WORK/home/settings.cfg" ] || fail "no settings.cfg"
  [ -s "$WORK/home/Scores.dat" ] || fail "no Scores.dat"
  check_temp_empty
  ;;
*)
  fail "unknown case $CASE"
  ;;
esac
echo "1 passed, 0 failed"
