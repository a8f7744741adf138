#pragma once
// The PROXY protocol's binary header (version 2), which a load balancer sends first on each
// connection it opens to a node, naming the client it carries. A node believes it only from
// the addresses it is told to trust; from any other peer the header is refused.

#include <boost/asio/ip/address.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace brakmoor::server {

// The header's fixed part is 16 bytes; the rest (addresses and extensions) may be at most
// this long. The balancer's own headers are far smaller; a longer one is refused unread.
inline constexpr std::size_t kMaxProxyHeaderBody = 1024;

struct ProxyHeader {
  enum class State {
    NotProxy,  // the bytes do not begin with the header's signature: plain HTTP or TLS
    NeedMore,  // a header so far, not yet whole
    Complete,
    Invalid,
  };
  State state = State::NeedMore;
  std::size_t size = 0;                               // bytes of the whole header, when complete
  std::optional<boost::asio::ip::address> client;     // none for the balancer's own checks (LOCAL)
  std::string error;                                  // why it is invalid
};

// Reads the header from the first bytes a connection sent (all of them so far).
ProxyHeader ParseProxyHeader(std::span<const std::uint8_t> bytes);

// An address and how many of its leading bits a peer must share with it.
struct AddressRange {
  boost::asio::ip::address address;
  unsigned prefix = 0;
  bool Contains(const boost::asio::ip::address& peer) const;
};

// "ADDR[/PREFIX],..." (IPv4 or IPv6, without a prefix the address alone); none (and why)
// when any part is not one.
std::optional<std::vector<AddressRange>> ParseAddressRanges(const std::string& text, std::string* error);
bool AnyContains(const std::vector<AddressRange>& ranges, const boost::asio::ip::address& peer);

}  // namespace brakmoor::server
