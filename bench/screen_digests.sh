#!/bin/sh
# Digests of the pictures of one scripted run, to hold a change of the
# drawing to the same pixels: the menu, the door, a busy stage (weapons
# upgraded, fire held, the ship steering) and the first boss. The cheat keys
# take the run past two stages. Run it on the builds before and after.
# Usage: bench/screen_digests.sh [BUILD_DIR] [OUT_DIR]   (default: build, a temporary folder)
set -eu
BUILD=$(cd "${1:-build}" && pwd)
OUT=${2:-$(mktemp -d)}
mkdir -p "$OUT/home"
cat > "$OUT/script" <<'SCRIPT'
600 mouse move 570 218
601 mouse down 570 218
602 mouse up 570 218
1300 key down Left Ctrl
1301 key down W
1302 key up W
1303 key down G
1304 key up G
1305 key up Left Ctrl
1310 key down Space
1400 key down Left
1600 key up Left
1600 key down Right
1900 key up Right
2000 key down Left Ctrl
2001 key down N
2002 key up N
2003 key up Left Ctrl
3200 key down Left Ctrl
3201 key down N
3202 key up N
3203 key up Left Ctrl
SCRIPT
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$BUILD/zendrik" allow_trainer --virtual-time \
  --seed 3 --frames 5000 --home "$OUT/home" --data "$BUILD" --script "$OUT/script" \
  --screenshot-at "560:$OUT/menu.png" --screenshot-at "700:$OUT/door.png" \
  --screenshot-at "1850:$OUT/busy-stage.png" --screenshot-at "4900:$OUT/boss.png" > /dev/null
cd "$OUT" && sha256sum menu.png door.png busy-stage.png boss.png
