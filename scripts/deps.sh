#!/usr/bin/env bash
# Installs the Debian packages the project needs, if any are missing.
# Usage: scripts/deps.sh [--fuzz]   (--fuzz adds clang and its fuzzer runtime)
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libcli11-dev nlohmann-json3-dev libsqlite3-dev libpq-dev postgresql haproxy libbullet-dev librecast-dev
  libssl-dev openssl libboost-dev libenet-dev libhiredis-dev redis-server prometheus-cpp-dev prometheus
  libsdl2-dev libsdl2-ttf-dev libepoxy-dev libpng-dev fonts-dejavu-core
  xvfb xauth libgl1-mesa-dri
  systemd  # systemd-analyze verifies the units in deploy/
)
if [[ "${1:-}" == "--fuzz" ]]; then
  packages+=(clang libclang-rt-14-dev llvm)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}" >&2
sudo=()
if [[ $(id -u) -ne 0 ]]; then
  command -v sudo >/dev/null || { echo "need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
