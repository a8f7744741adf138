#!/usr/bin/env bash
# Installs what is missing, builds, and plays. Without a display the game runs headless.
# Extra arguments go to the game, e.g. scripts/play.sh --seconds 10
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh release -DBRAKMOOR_TESTS=OFF -DBRAKMOOR_BENCH=OFF >/dev/null
args=("$@")
[[ ${#args[@]} -eq 0 ]] && args=(--seconds 3)
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then args=(--headless "${args[@]}"); fi
exec build/release/apps/brakmoor/brakmoor "${args[@]}"
