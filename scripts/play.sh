#!/usr/bin/env bash
# Sets up, builds (release) and starts the game. Extra arguments go to quendra (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target quendra
exec build/release/src/app/quendra "$@"
