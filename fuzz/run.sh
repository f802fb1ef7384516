#!/bin/sh
# Runs the fuzz targets one after another, each for FUZZ_SECONDS seconds
# (default 60), or until FUZZ_RUNS inputs when that comes first, on a
# scratch copy of its seed corpus under the build folder,
# with the limits of a finding: a crash or sanitizer report, 10 s for one
# input, 2 GB of memory. Targets are named on the command line (default:
# all). Ends non-zero when any target had a finding; the input that caused
# it is left in BUILD/fuzz-artifacts/TARGET/.
#
#   FUZZ_BUILD_DIR  the clang build folder (default build-fuzz)
#   FUZZ_RUNS       stop a target after this many inputs (default: no cap)
#   GAMEFILES       the normal build's game files, whose larger files join
#                   the scratch corpora when present (default build/gamefiles)
#   DATA_DIR        the normal build's archives (default build/Data)
#   FUZZ_TMPDIR     where the targets write their input files (default: a
#                   folder in /dev/shm where there is one: on a disk the
#                   file targets run several times slower)
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
case $BUILD in /*) ;; *) BUILD=$ROOT/$BUILD ;; esac
SECONDS_EACH=${FUZZ_SECONDS:-60}
RUNS_CAP=${FUZZ_RUNS:--1}
GAMEFILES=${GAMEFILES:-$ROOT/build/gamefiles}
DATA_DIR=${DATA_DIR:-$ROOT/build/Data}
ALL="level_script units_dat weapons_dat scores_dat replay score_reply settings_cfg region image_list wave_list archive score_service replay_upload"
TARGETS=${*:-$ALL}
SUMMARY=$BUILD/fuzz-summary.txt
if [ -z "${FUZZ_TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  FUZZ_TMPDIR=/dev/shm
fi
SCRATCH_ROOT=${FUZZ_TMPDIR:-$BUILD}

# Built game files too large to commit as seeds, by target.
built_inputs() {
  case $1 in
    units_dat) echo "$GAMEFILES/Units.dat" ;;
    weapons_dat) echo "$GAMEFILES/Weapons.dat" ;;
    image_list) echo "$GAMEFILES/Dlg.dxg $GAMEFILES/bonuses.dxg $GAMEFILES/units.dxg" ;;
    wave_list) echo "$GAMEFILES/Main.dxw" ;;
    archive) echo "$DATA_DIR/Game/first.shm" ;;
  esac
}

: > "$SUMMARY"
failed=""
for target in $TARGETS; do
  binary=$BUILD/fuzz/${target}_fuzz
  seeds=$ROOT/fuzz/corpus/$target
  if [ ! -x "$binary" ] || [ ! -d "$seeds" ]; then
    echo "run.sh: no target $target (build $BUILD first)" >&2
    exit 2
  fi
  corpus=$BUILD/fuzz-corpus/$target
  artifacts=$BUILD/fuzz-artifacts/$target
  scratch=$(mktemp -d "$SCRATCH_ROOT/zendrik-fuzz-$target-XXXXXX")
  log=$BUILD/fuzz-logs/$target.log
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  cp "$seeds"/* "$corpus"/
  if [ "$target" = replay_upload ]; then
    # A whole upload: its query line, then a replay the game wrote.
    { printf 'prg=Zendrik&p=0123456789abcdef0123456789abcdef\n'
      cat "$ROOT/fuzz/corpus/replay/left-game_built.zrp"; } > "$corpus/built_upload"
  fi
  for file in $(built_inputs "$target"); do
    if [ -f "$file" ]; then cp "$file" "$corpus/built_$(basename "$file")"; fi
  done

  echo "== $target: ${SECONDS_EACH}s"
  status=0
  TMPDIR=$scratch nice -n 19 "$binary" -max_total_time="$SECONDS_EACH" -runs="$RUNS_CAP" -rss_limit_mb=2048 \
    -timeout=10 -print_final_stats=1 -artifact_prefix="$artifacts/" "$corpus" \
    > "$log" 2>&1 || status=$?
  rm -rf "$scratch"

  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  time=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1)
  line="$target: ${runs:-?} runs in ${time:-?} s, ${cov:-no coverage line}"
  if [ "$status" -ne 0 ]; then
    line="$line, FINDING (exit $status, see $log)"
    failed="$failed $target"
    tail -n 40 "$log"
  fi
  echo "$line" | tee -a "$SUMMARY"
done

if [ -n "$failed" ]; then
  echo "run.sh: findings in:$failed" >&2
  exit 1
fi
