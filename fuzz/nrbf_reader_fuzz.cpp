// Feeds arbitrary bytes to the save-file decoder. Besides the sanitizers'
// checks, any record that decodes must re-encode into a stream that decodes
// to the same record, and re-encoding must be stable.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "platform/nrbf/nrbf.h"

namespace {

[[noreturn]] void Die(const char* what, const std::string& detail) {
  std::fprintf(stderr, "nrbf fuzz: %s %s\n", what, detail.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace brakmoor::nrbf;
  const DecodeResult first = Decode(std::span(data, size));
  if (!first.record) {
    if (first.error.empty()) Die("rejected input without a reason", "");
    return 0;
  }
  if (!first.error.empty()) Die("record returned with an error:", first.error);

  const auto encoded = Encode(*first.record);
  const DecodeResult second = Decode(encoded);
  if (!second.record) Die("re-encoded record does not decode:", second.error);
  if (!Identical(*first.record, *second.record)) Die("round trip changed the record", "");
  if (Encode(*second.record) != encoded) Die("re-encoding is not stable", "");
  return 0;
}
