#!/usr/bin/env bash
# Builds and runs the fuzzers for a bounded time: the save-file decoder for the given
# seconds, then the backend's request decoder for a short run of its own.
#   usage: fuzz/run.sh [seconds] [request-seconds]     (default 60 and 30)
# Needs Debian packages: clang libclang-rt-14-dev llvm cmake
# Exits non-zero if the fuzzer finds a crash, leak, sanitizer report or
# round-trip mismatch; the failing input is left in $BUILD/artifacts/.
set -euo pipefail

seconds="${1:-60}"
request_seconds="${2:-30}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BRAKMOOR_FUZZ_BUILD_DIR:-$root/build/fuzz}"

cmake -S "$root/fuzz" -B "$build" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DBRAKMOOR_FUZZ=ON -DBRAKMOOR_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target brakmoor_nrbf_fuzz brakmoor_backend_request_fuzz -j "$(nproc)"

# New inputs go to a scratch corpus; the checked-in seeds stay untouched.
corpus="$build/corpus/nrbf"
mkdir -p "$corpus" "$build/artifacts"

"$build/brakmoor_nrbf_fuzz" \
  -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -max_len=4096 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
  "$corpus" "$root/fuzz/corpus/nrbf"

corpus="$build/corpus/backend_request"
mkdir -p "$corpus"
"$build/brakmoor_backend_request_fuzz" \
  -max_total_time="$request_seconds" -timeout=5 -rss_limit_mb=2048 -max_len=20000 \
  -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
  "$corpus" "$root/fuzz/corpus/backend_request"
