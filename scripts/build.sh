#!/usr/bin/env bash
# Configures and builds into build/<name>, warnings as errors (our development and CI builds).
# Usage: scripts/build.sh NAME [cmake options...]
# Compiles run one per core, but no more than the free memory holds (about 1.5 GB each for the
# sanitizer builds of the larger test files), so a busy machine builds slower instead of failing.
set -euo pipefail
cd "$(dirname "$0")/.."
name=$1; shift
jobs=$(nproc)
avail_mb=$(awk '/^MemAvailable:/ {print int($2 / 1024)}' /proc/meminfo 2>/dev/null || echo 0)
if [ "${avail_mb:-0}" -gt 0 ]; then
  fit=$((avail_mb / 1536))
  [ "$fit" -lt 1 ] && fit=1
  [ "$fit" -lt "$jobs" ] && jobs=$fit
fi
cmake -S . -B "build/$name" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRAKMOOR_WERROR=ON "$@" >/dev/null
cmake --build "build/$name" --parallel "$jobs"
