# Sourced by the end-to-end scripts: check_replay FILE RESULT verifies the
# replay FILE, expecting RESULT (a pattern) and "verified", then watches it
# headless in virtual time, which must reach the same line. Needs ZENDRIK,
# BUILD, WORK and fail.
check_replay() {
  "$ZENDRIK" --data "$BUILD" --home "$WORK/home" --verify-replay "$1" > "$WORK/verified" 2>&1 ||
    fail "$1 does not verify: $(cat "$WORK/verified")"
  grep -q "^$2: verified\$" "$WORK/verified" || fail "$1: $(cat "$WORK/verified")"
  SDL_VIDEODRIVER=offscreen "$ZENDRIK" --virtual-time --data "$BUILD" --home "$WORK/home" \
    --replay "$1" > "$WORK/watched" 2>&1 || fail "watching $1: $(cat "$WORK/watched")"
  cmp -s "$WORK/verified" "$WORK/watched" ||
    fail "$1 watched: $(cat "$WORK/watched"), verified: $(cat "$WORK/verified")"
  echo "$1: $(cat "$WORK/verified")"
}
