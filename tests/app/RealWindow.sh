#!/bin/sh
# The program in a real X window: Xvfb is started here, the menu comes up and
# a stage is played (virtual time keeps it short). Skipped, with a message,
# where Xvfb is not installed.
# Usage: RealWindow.sh ZENDRIK BUILD_DIR
set -u
ZENDRIK=$1
BUILD=$2
if ! command -v Xvfb > /dev/null; then
  echo "SKIPPED: Xvfb is not installed"
  exit 77
fi
WORK=$(mktemp -d "${TEST_TMPDIR:-/tmp/}xvfb-XXXXXX")
# A display number of our own: the first free one from 90.
DISPLAY_NUMBER=90
while [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] || [ -e "/tmp/.X$DISPLAY_NUMBER-lock" ]; do
  DISPLAY_NUMBER=$((DISPLAY_NUMBER + 1))
done
Xvfb ":$DISPLAY_NUMBER" -screen 0 1024x768x24 -nolisten tcp > "$WORK/xvfb.log" 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null; wait $XVFB 2>/dev/null; rm -rf "$WORK"' EXIT
i=0
while [ ! -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && [ $i -lt 100 ]; do
  sleep 0.1
  i=$((i + 1))
done
export DISPLAY=":$DISPLAY_NUMBER" SDL_AUDIODRIVER=dummy
unset SDL_VIDEODRIVER
mkdir -p "$WORK/home" "$BUILD/screenshots"
cat > "$WORK/script" <<'SCRIPT'
600 mouse move 570 218
601 mouse down 570 218
602 mouse up 570 218
1300 key down Space
1500 key up Space
SCRIPT
"$ZENDRIK" --virtual-time --seed 2 --frames 1600 --trace --home "$WORK/home" --data "$BUILD" \
  --script "$WORK/script" --screenshot-at 590:"$BUILD/screenshots/xvfb-menu.png" \
  --screenshot-at 1550:"$BUILD/screenshots/xvfb-play.png" > "$WORK/trace" 2>&1
status=$?
cat "$WORK/trace"
[ $status -eq 0 ] || { echo "FAILED: exit status $status"; exit 1; }
grep -q 'state gsMenu' "$WORK/trace" || { echo "FAILED: no menu"; exit 1; }
grep -q 'state gsPlaying' "$WORK/trace" || { echo "FAILED: no play"; exit 1; }
echo "1 passed, 0 failed"
