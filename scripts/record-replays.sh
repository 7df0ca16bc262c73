#!/usr/bin/env bash
# Records the kept replays (tests/game/replay/replays/*.replay) again: the
# built-in player plays each file's level with the file's seed, from fresh
# saved data, and the new recording replaces the file. Run it after a change
# that alters the simulation or the levels on purpose, then commit the files.
#
#   scripts/record-replays.sh [BUILD_DIR]        (default: build/dev, built first)
#   scripts/record-replays.sh [BUILD_DIR] 04 12  (also records new replays of levels 04 and 12)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
shift || true
if [[ "$build" == build/dev && ! -d build/dev ]]; then cmake --preset dev >/dev/null; fi
cmake --build "$build" --target quendra >/dev/null
game="$build/src/app/quendra"
dir=tests/game/replay/replays
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

record() {  # record LEVEL SEED FILE
  rm -rf "$scratch/save"
  QUENDRA_SAVE_DIR="$scratch/save" SDL_AUDIODRIVER=dummy \
    "$game" --headless --autoplay --level "$1" --seed "$2" --record "$3" --frames 20000 >"$scratch/log" 2>&1 ||
    { cat "$scratch/log" >&2; echo "record-replays: level $1 could not be recorded" >&2; exit 1; }
  echo "$3: $(tail -n 1 "$3")"
}

for file in "$dir"/*.replay; do
  [[ -e "$file" ]] || continue
  level=$(awk '$1 == "level" { print $2; exit }' "$file")
  seed=$(awk '$1 == "seed" { print $2; exit }' "$file")
  record "$level" "$seed" "$file"
done
for level in "$@"; do
  record "$level" 1 "$dir/level_$level.replay"
done
