#!/bin/sh
# A long unattended run: the real program headless in virtual time, a
# seeded random player playing game after game, first with the cheat keys
# off, then on. It passes when the program ends normally, nothing reports
# an error (no sanitizer report, no debug log), and the resident memory
# sampled every ten game-seconds stays within 5 % of what it was after the first
# game.
# Usage: Soak.sh ZENDRIK BUILD_DIR MINUTES [SEED]
set -u
ZENDRIK=$1
BUILD=$2
MINUTES=$3
SEED=${4:-1}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
# A small quarantine: the sanitizer's own cache of freed memory would
# otherwise grow for the first few hundred megabytes and hide a real leak.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=2"
WORK=$(mktemp -d "${TEST_TMPDIR:-/tmp/}soak-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

fail() {
  echo "FAILED: $*"
  exit 1
}

# Half of the game-minutes each way; 6000 frames make one.
FRAMES=$((MINUTES * 3000))
for mode in plain allow_trainer; do
  mkdir -p "$WORK/$mode"
  trainer=""
  [ "$mode" = allow_trainer ] && trainer=allow_trainer
  # shellcheck disable=SC2086
  "$ZENDRIK" $trainer --virtual-time --random-player "$SEED" --seed "$SEED" --frames "$FRAMES" \
    --trace --home "$WORK/$mode" --data "$BUILD" > "$WORK/$mode.out" 2>&1
  status=$?
  [ $status -eq 0 ] || { tail -30 "$WORK/$mode.out"; fail "$mode: exit status $status"; }
  if grep -q -E 'Sanitizer|runtime error:' "$WORK/$mode.out"; then
    grep -A30 -E 'Sanitizer|runtime error:' "$WORK/$mode.out" | head -60
    fail "$mode: a sanitizer report"
  fi
  [ ! -e "$WORK/$mode/Debug.txt" ] || fail "$mode: errors logged: $(cat "$WORK/$mode/Debug.txt")"
  games=$(grep -c 'state gsGameEnded' "$WORK/$mode.out")
  # The memory after the first game is the base; every later sample stays
  # within 5 % of it. A run too short for a whole game is still warming up:
  # its figures are shown, not judged.
  awk -v mode="$mode" -v games="$games" '
    /state gsGameEnded/ { ended = 1 }
    / resident / {
      kb = $4
      if (first == 0) first = kb
      if (base == 0 && ended) { base = kb; next }
      if (base > 0 && kb > peak) peak = kb
      if (kb > rawpeak) rawpeak = kb
    }
    END {
      if (base == 0) {
        printf "%s: no whole game; resident %d kB at first, peak %d kB (not judged)\n",
               mode, first, rawpeak
        exit 0
      }
      if (peak == 0) peak = base
      growth = (peak - base) * 100 / base
      printf "%s: %d games, resident %d kB after the first game, peak %d kB (%+.1f %%)\n",
             mode, games, base, peak, growth
      exit growth >= 5
    }' "$WORK/$mode.out" || fail "$mode: the resident memory grew by 5 % or more"
done
echo "1 passed, 0 failed"
