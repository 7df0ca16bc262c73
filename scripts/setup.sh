#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Quendra need.
# Idempotent: packages already present are left alone. Runs as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libglm-dev libfmt-dev libspdlog-dev nlohmann-json3-dev libtomlplusplus-dev
  libsqlite3-dev libcurl4-openssl-dev libssl-dev openssl libcpp-httplib-dev
  libbullet-dev libtweeny-dev libstb-dev libimgui-dev libfreetype-dev fonts-dejavu-core
  libsdl2-dev libsdl2-mixer-dev libepoxy-dev libgl-dev libegl-dev libgl1-mesa-dri
  libgtest-dev libgmock-dev libbenchmark-dev rapidjson-dev
  chromium
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: run as root or install sudo" >&2; exit 1; }
  sudo="sudo"
fi
echo "setup: installing ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
