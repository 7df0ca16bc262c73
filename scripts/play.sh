#!/usr/bin/env bash
# Sets up, builds (release) and starts the game, with the GM development server
# started beside it on a free loopback port and stopped when the game ends, so
# a first run shows a player id, remote settings and reports flowing.
# --offline (passed on to the game) or a build without the dev server plays
# offline. Extra arguments go to quendra (see --help); relative paths in them
# are taken from the folder this script was started in.
set -euo pipefail
here=$PWD
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target quendra

offline=0
for arg in "$@"; do
  [[ "$arg" == --offline || "$arg" == --help || "$arg" == --replay ]] && offline=1
done
server="$root/build/release/tools/gm-devserver/gm-devserver"
config="$root/tools/gm-devserver/devserver.toml"
if [[ $offline == 0 ]]; then
  cmake --build --preset release -j "$(nproc)" --target gm-devserver >/dev/null 2>&1 || true
fi
game="$root/build/release/src/app/quendra"
cd "$here"
if [[ $offline == 1 || ! -x "$server" ]]; then
  [[ $offline == 1 ]] || echo "play: this build has no GM dev server; playing offline" >&2
  exec "$game" "$@"
fi

# The development game of devserver.toml: its id and key (a development key, used by no release).
game_id=$(awk -F'=' '/^\[\[games\]\]/ { g = 1 } g && $1 ~ /^id[ \t]*$/ { gsub(/[ \t]|#.*/, "", $2); print $2; exit }' "$config")
secret=$(awk -F'"' 'g && /^secret_key/ { print $2; exit } /^\[\[games\]\]/ { g = 1 }' "$config")
data="$root/build/gm-devserver-data"
log=$(mktemp)
stdbuf -oL "$server" --config "$config" --port 0 --data "$data" >"$log" 2>&1 &
server_pid=$!
stop_server() {
  kill "$server_pid" 2>/dev/null || true
  wait "$server_pid" 2>/dev/null || true
  rm -f "$log"
}
trap stop_server EXIT
trap 'exit 130' INT TERM

url=""
for _ in $(seq 100); do
  url=$(sed -n 's/^gm-devserver: listening on //p' "$log")
  [[ -n "$url" ]] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
if [[ -z "$url" ]]; then
  cat "$log" >&2
  echo "play: the GM dev server did not start; playing offline" >&2
  stop_server
  trap - EXIT
  exec "$game" "$@"
fi
echo "play: GM dev server at $url (dashboard: ${url%/tracker}/dashboard), stopped with the game"
status=0
QUENDRA_GM_TRACKER_URL="$url" QUENDRA_GM_GAME_ID="$game_id" QUENDRA_GM_SECRET_KEY="$secret" \
  QUENDRA_GM_CA_FILE="$data/cert.pem" "$game" "$@" || status=$?
exit "$status"
