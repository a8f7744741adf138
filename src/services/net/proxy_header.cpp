/*
 * Decodes the binary header that names a connection's client, and tests addresses against a
 * configured list of ranges. ParseProxyHeader keeps nothing between calls: while it answers
 * NeedMore, the caller gathers more bytes and passes them all again from the first.
 * ParseAddressRanges turns the list's text into ranges for AnyContains to search. The parser does
 * not know who sent the bytes, so checking the sender against the ranges is up to the caller. Both
 * halves reduce IPv4-mapped IPv6 addresses to IPv4, so one host compares equal in either form.
 */
#include "services/net/proxy_header.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace brakmoor::server {
namespace {

namespace ip = boost::asio::ip;

constexpr std::array<std::uint8_t, 12> kSignature = {0x0D, 0x0A, 0x0D, 0x0A, 0x00, 0x0D,
                                                     0x0A, 0x51, 0x55, 0x49, 0x54, 0x0A};
constexpr std::size_t kFixed = 16;
constexpr std::uint8_t kLocal = 0x0, kProxy = 0x1;
constexpr std::uint8_t kInet = 0x1, kInet6 = 0x2;
constexpr std::uint8_t kStream = 0x1;

// Starts from a fresh header, so a refusal found late carries neither a size nor a client.
ProxyHeader Invalid(std::string why) {
  ProxyHeader h;
  h.state = ProxyHeader::State::Invalid;
  h.error = std::move(why);
  return h;
}

// An IPv4 address mapped into IPv6 is the IPv4 address.
ip::address Plain(const ip::address& a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped()) return ip::make_address_v4(ip::v4_mapped, a.to_v6());
  return a;
}

}  // namespace

ProxyHeader ParseProxyHeader(std::span<const std::uint8_t> bytes) {
  // Compares only as much of the signature as has arrived: one wrong byte settles NotProxy at
  // once, while 5 matching bytes, or none at all, go on to NeedMore.
  const std::size_t have = std::min(bytes.size(), kSignature.size());
  if (!std::equal(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(have), kSignature.begin())) {
    ProxyHeader h;
    h.state = ProxyHeader::State::NotProxy;
    return h;
  }
  if (bytes.size() < kFixed) return {};
  // Each byte holds two values of four bits: 0x21 is version 2 with command 1.
  const std::uint8_t version = bytes[12] >> 4, command = bytes[12] & 0x0F;
  const std::uint8_t family = bytes[13] >> 4, protocol = bytes[13] & 0x0F;
  // The high byte comes first: 0x01 0x04 is 260.
  const std::size_t length = (std::size_t{bytes[14]} << 8) | bytes[15];
  if (version != 2) return Invalid("version " + std::to_string(version) + " (only 2 is spoken)");
  if (command != kLocal && command != kProxy) return Invalid("unknown command " + std::to_string(command));
  // Checked before waiting for the body, so the caller never gathers up to 65535 bytes for a
  // header that will be refused.
  if (length > kMaxProxyHeaderBody)
    return Invalid("a header of " + std::to_string(length) + " bytes (at most " +
                   std::to_string(kMaxProxyHeaderBody) + ")");
  if (bytes.size() < kFixed + length) return {};

  ProxyHeader h;
  h.state = ProxyHeader::State::Complete;
  // Tells the caller where the connection's own data begins. It covers extensions after the
  // addresses too; an IPv4 header without them is 16 + 12 = 28 bytes.
  h.size = kFixed + length;
  // The balancer's own connections (health checks) carry no client: whatever follows is ignored.
  if (command == kLocal) return h;
  if (protocol != kStream) return Invalid("protocol " + std::to_string(protocol) + " (only TCP is served)");
  const std::uint8_t* body = bytes.data() + kFixed;
  if (family == kInet) {
    // Two addresses of 4 bytes and two ports of 2 make 12. The client is the first address; the
    // rest is not read.
    if (length < 12) return Invalid("an IPv4 header of " + std::to_string(length) + " bytes (needs 12)");
    ip::address_v4::bytes_type a;
    std::copy_n(body, a.size(), a.begin());
    h.client = ip::address_v4(a);
  } else if (family == kInet6) {
    // Two addresses of 16 bytes and two ports of 2 make 36.
    if (length < 36) return Invalid("an IPv6 header of " + std::to_string(length) + " bytes (needs 36)");
    ip::address_v6::bytes_type a;
    std::copy_n(body, a.size(), a.begin());
    h.client = Plain(ip::address_v6(a));
  } else {
    return Invalid("address family " + std::to_string(family) + " (only IPv4 and IPv6 name a client)");
  }
  return h;
}

bool AddressRange::Contains(const ip::address& peer) const {
  const ip::address p = Plain(peer);
  // A range of one family holds no address of the other. Only the peer is reduced here, so a range
  // made without ParseAddressRanges must already hold its address in plain form.
  if (p.is_v4() != address.is_v4()) return false;
  auto compare = [&](const auto& x, const auto& y) {
    unsigned bits = prefix;
    for (std::size_t i = 0; i < x.size() && bits > 0; ++i, bits = bits >= 8 ? bits - 8 : 0) {
      const std::uint8_t mask = bits >= 8 ? 0xFF : static_cast<std::uint8_t>(0xFF << (8 - bits));
      if ((x[i] & mask) != (y[i] & mask)) return false;
    }
    return true;
  };
  return p.is_v4() ? compare(p.to_v4().to_bytes(), address.to_v4().to_bytes())
                   : compare(p.to_v6().to_bytes(), address.to_v6().to_bytes());
}

std::optional<std::vector<AddressRange>> ParseAddressRanges(const std::string& text, std::string* error) {
  std::vector<AddressRange> ranges;
  std::size_t start = 0;
  // The end itself counts as a start, so empty text or a trailing comma gives an empty part, which
  // is refused as no address.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string part = text.substr(start, comma - start);
    auto fail = [&](const std::string& why) -> std::optional<std::vector<AddressRange>> {
      if (error) *error = "\"" + part + "\": " + why;
      return std::nullopt;
    };
    const std::size_t slash = part.find('/');
    boost::system::error_code bad;
    const ip::address address = Plain(ip::make_address(part.substr(0, slash), bad));
    if (bad) return fail("not a numeric IP address");
    const unsigned bits = address.is_v4() ? 32 : 128;
    unsigned prefix = bits;
    if (slash != std::string::npos) {
      const std::string digits = part.substr(slash + 1);
      const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), prefix);
      // from_chars stops at the first character that is not a digit, so "8x" is caught by where it
      // ended; "-1" and numbers too large for the type come back as errors.
      if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || prefix > bits)
        return fail("the prefix must be 0 to " + std::to_string(bits));
    }
    ranges.push_back({address, prefix});
    start = comma + 1;
  }
  return ranges;
}

// An empty list contains no one.
bool AnyContains(const std::vector<AddressRange>& ranges, const ip::address& peer) {
  return std::any_of(ranges.begin(), ranges.end(), [&](const AddressRange& r) { return r.Contains(peer); });
}

}  // namespace brakmoor::server
