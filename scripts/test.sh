#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
# Tests and benchmarks on whatever an earlier configure (scripts/play.sh's, say) chose.
scripts/build.sh release -DBRAKMOOR_TESTS=ON -DBRAKMOOR_BENCH=ON
ctest --test-dir build/release --output-on-failure --no-tests=error --parallel "$(nproc)" --timeout 600
