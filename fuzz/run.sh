#!/usr/bin/env bash
# Builds and runs the fuzzers (the save-file decoder, the room service's packet decoder, the
# backend's request decoder, the chat service's packet decoder, the replay reader, the PROXY
# header parser), each for a bounded time; the request, chat, replay and PROXY header runs are short.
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
cmake --build "$build" --target brakmoor_nrbf_fuzz brakmoor_room_packet_fuzz brakmoor_backend_request_fuzz \
  brakmoor_chat_packet_fuzz brakmoor_replay_fuzz brakmoor_proxy_header_fuzz \
  -j "$(nproc)"

# New inputs go to a scratch corpus; the checked-in seeds stay untouched.
mkdir -p "$build/artifacts"
for target in nrbf:brakmoor_nrbf_fuzz:4096:$seconds rooms:brakmoor_room_packet_fuzz:2048:$seconds \
              backend_request:brakmoor_backend_request_fuzz:20000:$request_seconds \
              chat:brakmoor_chat_packet_fuzz:16384:$request_seconds \
              replay:brakmoor_replay_fuzz:16384:$request_seconds \
              proxy_header:brakmoor_proxy_header_fuzz:1200:$request_seconds; do
  IFS=: read -r name binary maxlen time <<<"$target"
  mkdir -p "$build/corpus/$name"
  "$build/$binary" \
    -max_total_time="$time" -timeout=5 -rss_limit_mb=2048 -max_len="$maxlen" \
    -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1 \
    "$build/corpus/$name" "$root/fuzz/corpus/$name"
done
