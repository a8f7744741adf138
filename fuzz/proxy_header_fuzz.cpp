// Feeds arbitrary first bytes of a connection to the PROXY header parser. Besides the
// sanitizers' checks: a whole header never claims more bytes than it was given or than a
// header may have, and every shorter prefix of it waits for more rather than deciding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "services/net/proxy_header.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using brakmoor::server::ParseProxyHeader;
  using State = brakmoor::server::ProxyHeader::State;
  const std::span<const std::uint8_t> bytes(data, size);
  const auto header = ParseProxyHeader(bytes);
  if (header.state != State::Complete) return 0;
  if (header.size < 16 || header.size > size || header.size > 16 + brakmoor::server::kMaxProxyHeaderBody) {
    std::fprintf(stderr, "proxy fuzz: a header of %zu bytes from %zu\n", header.size, size);
    std::abort();
  }
  for (std::size_t n = 0; n < header.size; ++n)
    if (ParseProxyHeader(bytes.first(n)).state != State::NeedMore) {
      std::fprintf(stderr, "proxy fuzz: a prefix of %zu bytes decided\n", n);
      std::abort();
    }
  return 0;
}
