#!/bin/sh
# The installed game, as a player gets it:
#   run        installs into a temporary prefix and runs the installed
#              program headless from an empty folder: it finds the installed
#              data, keeps its files in the per-user folder and leaves the
#              current folder alone; beside a Data folder it keeps them there;
#              the installed score service finds the installed game
#   validate   the desktop entry, the AppStream metadata and the manual pages
#              pass their validators
# Usage: Install.sh BUILD_DIR CASE
set -u
BUILD=$1
CASE=$2
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
WORK=$(mktemp -d "${TEST_TMPDIR:-/tmp/}install-$CASE-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
PREFIX=$WORK/prefix
mkdir -p "$WORK/tmp" "$WORK/cwd" "$WORK/home"
export TMPDIR="$WORK/tmp"

fail() {
  echo "FAILED: $*"
  exit 1
}

cmake --install "$BUILD" --prefix "$PREFIX" > "$WORK/install.log" 2>&1 ||
  fail "cmake --install: $(cat "$WORK/install.log")"

case "$CASE" in
run)
  for file in bin/zendrik bin/zendrik-scores \
      share/games/zendrik/Data/Graphic/intro.shm share/games/zendrik/Data/Graphic/defaultg.shm \
      share/games/zendrik/Data/Sound/mus.shm share/games/zendrik/Data/Sound/defaultw.shm \
      share/games/zendrik/Data/Game/first.shm share/games/zendrik/Data/Game/default.shm \
      share/icons/hicolor/48x48/apps/zendrik.png share/icons/hicolor/128x128/apps/zendrik.png \
      share/icons/hicolor/256x256/apps/zendrik.png share/man/man6/zendrik.6.gz \
      lib/systemd/system/zendrik-scores.service share/doc/zendrik/copyright \
      share/doc/zendrik-scores/changelog.gz share/doc/zendrik-scores/examples/nginx-site.conf; do
    [ -s "$PREFIX/$file" ] || fail "not installed: $file"
  done
  # Started with the rest of the environment as a player's: HOME always,
  # XDG_DATA_HOME when the case sets it. Past the splash (500 frames) the
  # game has loaded its settings and saves them on leaving.
  play() {
    (cd "$1" && env HOME="$WORK/home" "$PREFIX/bin/zendrik" --virtual-time --seed 1 \
      --frames 700 > "$WORK/out" 2>&1)
    status=$?
    cat "$WORK/out"
    [ $status -eq 0 ] || fail "exit status $status from $1"
  }
  XDG_DATA_HOME=$WORK/xdg
  export XDG_DATA_HOME
  play "$WORK/cwd"
  [ -z "$(ls -A "$WORK/cwd")" ] || fail "left in the current folder: $(ls -A "$WORK/cwd")"
  [ -s "$WORK/xdg/zendrik/settings.cfg" ] || fail "no settings.cfg in \$XDG_DATA_HOME/zendrik"
  [ "$(stat -c %a "$WORK/xdg/zendrik")" = 700 ] || fail "the per-user folder is open to others"
  [ -z "$(ls -A "$WORK/home")" ] || fail "HOME used although XDG_DATA_HOME is set"

  unset XDG_DATA_HOME
  play "$WORK/cwd"
  [ -s "$WORK/home/.local/share/zendrik/settings.cfg" ] ||
    fail "no settings.cfg in ~/.local/share/zendrik"
  [ -z "$(ls -A "$WORK/cwd")" ] || fail "left in the current folder: $(ls -A "$WORK/cwd")"

  # A folder with Data in it is a game of its own.
  rm -rf "$WORK/home/.local"
  mkdir "$WORK/game"
  ln -s "$PREFIX/share/games/zendrik/Data" "$WORK/game/Data"
  play "$WORK/game"
  [ -s "$WORK/game/settings.cfg" ] || fail "no settings.cfg beside Data"
  [ -z "$(ls -A "$WORK/home")" ] || fail "the per-user folder used beside Data"

  # The installed service finds the game installed with it, whose verifier
  # proves the replays sent to it.
  "$PREFIX/bin/zendrik-scores" --port 0 --db "$WORK/scores.sqlite" > "$WORK/service.out" \
    2> "$WORK/service.err" &
  service=$!
  i=0
  while ! grep -q '^listening on' "$WORK/service.out" && [ $i -lt 100 ]; do
    sleep 0.1
    i=$((i + 1))
  done
  kill $service
  wait $service
  grep -qxF "zendrik-scores: replays are checked by $PREFIX/bin/zendrik on $PREFIX/share/games/zendrik" \
    "$WORK/service.err" || fail "the service's verifier: $(cat "$WORK/service.err")"
  [ -z "$(ls -A "$WORK/tmp")" ] || fail "left in the temporary folder: $(ls -A "$WORK/tmp")"
  ;;
validate)
  set -- "$PREFIX"/share/applications/*.desktop
  [ $# -eq 1 ] && [ -f "$1" ] || fail "not one desktop entry: $*"
  desktop-file-validate "$1" || fail "desktop-file-validate $1"
  grep -qx 'Categories=Game;ArcadeGame;' "$1" || fail "not in the arcade games"
  set -- "$PREFIX"/share/metainfo/*.metainfo.xml
  [ $# -eq 1 ] && [ -f "$1" ] || fail "not one metainfo file: $*"
  appstreamcli validate --no-net "$1" || fail "appstreamcli validate $1"
  # The pages render, and groff has nothing to say about them.
  for page in man6/zendrik.6.gz man1/zendrik-scores.1.gz; do
    MANWIDTH=80 man --warnings -l "$PREFIX/share/man/$page" > "$WORK/page" \
      2> "$WORK/warnings" || fail "man -l $page: $(cat "$WORK/warnings")"
    [ ! -s "$WORK/warnings" ] || fail "man -l $page warns: $(cat "$WORK/warnings")"
    grep -q 'OPTIONS' "$WORK/page" || fail "$page lacks its options"
  done
  MANWIDTH=80 man -l "$PREFIX/share/man/man6/zendrik.6.gz" | grep -q 'XDG_DATA_HOME' ||
    fail "zendrik(6) lacks its FILES section"
  ;;
*)
  fail "unknown case $CASE"
  ;;
esac
echo "passed: $CASE"
