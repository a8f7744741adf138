#!/usr/bin/env bash
# Configures and builds into build/<name>, warnings as errors (our development and CI builds).
# Usage: scripts/build.sh NAME [cmake options...]
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1; shift
cmake -S . -B "build/$name" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAKMOOR_WERROR=ON "$@" >/dev/null
cmake --build "build/$name" --parallel "$(nproc)"
