#!/usr/bin/env bash
# Installs what is missing, builds, and plays. On a machine with a display, and without
# arguments, the game opens its window at the sign-in screen for a person to play. Without a
# display the built-in bot plays the next three Campaign levels of the profile in the default
# data folder (a second run goes on where the first stopped), headless, and prints one line
# per level. Arguments go to the game instead, e.g. scripts/play.sh --bot --bot-mode survival
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
scripts/build.sh release -DBRAKMOOR_TESTS=OFF -DBRAKMOOR_BENCH=OFF >/dev/null
args=("$@")
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
  [[ ${#args[@]} -eq 0 ]] && args=(--bot --bot-levels 3 -q)
  args=(--headless "${args[@]}")
fi
exec build/release/apps/brakmoor/brakmoor "${args[@]}"
