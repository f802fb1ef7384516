#!/bin/sh
# A long unattended run: the real program headless in virtual time, a
# seeded random player playing game after game, first with the cheat keys
# off, then on. It passes when the program ends normally, nothing reports
# an error (no sanitizer report, no debug log), and the resident memory
# sampled every ten game-seconds stays flat after the first game.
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
  # After the first game the memory must stay flat: the mean of the last
  # quarter of the samples within 5 % of the mean of the first quarter
  # (busy and quiet stages make single samples swing either way). A run too
  # short for a whole game is still warming up: its figures are shown, not
  # judged.
  awk -v mode="$mode" -v games="$games" '
    / resident / {
      kb = $4
      if (kb > peak) peak = kb
      if (ended) kept[++n] = kb
    }
    /state gsGameEnded/ { ended = 1 }
    END {
      if (n < 4) {
        printf "%s: %d games, too short to judge; resident peak %d kB\n", mode, games, peak
        exit 0
      }
      q = int(n / 4)
      for (i = 1; i <= q; i++) { early += kept[i]; late += kept[n - q + i] }
      early /= q
      late /= q
      growth = (late - early) * 100 / early
      printf "%s: %d games, %d samples after the first; mean resident %d kB early, %d kB late (%+.1f %%), peak %d kB\n",
             mode, games, n, early, late, growth, peak
      exit growth >= 5
    }' "$WORK/$mode.out" || fail "$mode: the resident memory grew by 5 % or more"
done
echo "1 passed, 0 failed"
