// Feeds arbitrary bytes to the replay reader. Besides the sanitizers' checks: a replay that
// reads must write out to bytes that read back to the same replay (written again, the same
// bytes).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "brakmoor/replay_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace replay = brakmoor::replay;
  std::string error;
  const auto r = replay::Decode(std::string(reinterpret_cast<const char*>(data), size), &error);
  if (!r) {
    if (error.empty()) {
      std::fprintf(stderr, "replay fuzz: a refused file without a reason\n");
      std::abort();
    }
    return 0;
  }
  const std::string once = replay::Encode(*r);
  const auto again = replay::Decode(once, &error);
  if (!again || replay::Encode(*again) != once) {
    std::fprintf(stderr, "replay fuzz: a replay that reads does not write out and read back the same: %s\n", error.c_str());
    std::abort();
  }
  return 0;
}
