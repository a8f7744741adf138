// Feeds arbitrary bytes to the chat service's packet decoder. Besides the sanitizers' checks:
// a packet that decodes must encode back to the same bytes (a packet has one encoding).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "services/chat/chat_wire.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace wire = brakmoor::chat::wire;
  const std::span<const std::uint8_t> bytes(data, size);
  const auto packet = wire::Decode(bytes);
  if (!packet) return 0;
  const auto again = wire::Encode(*packet);
  if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
    std::fprintf(stderr, "chat fuzz: a decoded packet encodes to other bytes\n");
    std::abort();
  }
  return 0;
}
