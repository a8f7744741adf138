// The load balancer's PROXY header (version 2): what the parser makes of whole, partial and
// malformed headers, which peers are trusted, and what the backend's listener then counts
// a connection under.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "services/net/proxy_header.h"
#include "support/http_probe.h"
#include "support/test_server.h"

namespace brakmoor {
namespace {

namespace ip = boost::asio::ip;
using server::ParseProxyHeader;
using State = server::ProxyHeader::State;

const std::string kSignature("\r\n\r\n\0\r\nQUIT\n", 12);

// A header: version/command byte, family/protocol byte, then `body` with its length.
std::string Header(std::uint8_t versionCommand, std::uint8_t familyProtocol, const std::string& body) {
  std::string h = kSignature;
  h += static_cast<char>(versionCommand);
  h += static_cast<char>(familyProtocol);
  h += static_cast<char>(body.size() >> 8);
  h += static_cast<char>(body.size() & 0xFF);
  return h + body;
}

std::string Bytes(const ip::address& a) {
  if (a.is_v4()) {
    const auto b = a.to_v4().to_bytes();
    return std::string(b.begin(), b.end());
  }
  const auto b = a.to_v6().to_bytes();
  return std::string(b.begin(), b.end());
}

// What a balancer sends for a TCP client at `client` (IPv4 or IPv6), to a node on loopback.
std::string ProxyFor(const std::string& client, const std::string& extensions = {}) {
  const auto a = ip::make_address(client);
  const std::string ports = "\x1f\x90\x1d\x1a";  // 8080 -> 7450
  if (a.is_v4()) return Header(0x21, 0x11, Bytes(a) + Bytes(ip::make_address("127.0.0.1")) + ports + extensions);
  return Header(0x21, 0x21, Bytes(a) + Bytes(ip::make_address("::1")) + ports + extensions);
}

server::ProxyHeader Parse(const std::string& bytes) {
  return ParseProxyHeader({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

TEST(ProxyHeader, WholeHeadersNameTheClientAndTheirSize) {
  const struct {
    std::string bytes;
    const char* client;  // nullptr: none (the balancer's own connection)
  } cases[] = {
      {ProxyFor("203.0.113.7"), "203.0.113.7"},
      {ProxyFor("2001:db8::7"), "2001:db8::7"},
      {ProxyFor("::ffff:203.0.113.9"), "203.0.113.9"},
      {ProxyFor("203.0.113.7", std::string("\x04\x00\x02xy", 5)), "203.0.113.7"},  // an extension is skipped
      {Header(0x20, 0x00, ""), nullptr},                                             // LOCAL: a health check
      {Header(0x20, 0x11, std::string(12, '\0')), nullptr},                          // LOCAL ignores its addresses
  };
  for (const auto& c : cases) {
    const auto h = Parse(c.bytes + "GET /health HTTP/1.1\r\n");
    ASSERT_EQ(h.state, State::Complete) << h.error;
    EXPECT_EQ(h.size, c.bytes.size());
    if (c.client) {
      ASSERT_TRUE(h.client);
      EXPECT_EQ(h.client->to_string(), c.client);
    } else {
      EXPECT_FALSE(h.client);
    }
  }
}

TEST(ProxyHeader, PartialHeadersWaitAndOtherFirstBytesAreNotOne) {
  const std::string whole = ProxyFor("203.0.113.7");
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{11}, std::size_t{15}, whole.size() - 1})
    EXPECT_EQ(Parse(whole.substr(0, n)).state, State::NeedMore) << n << " bytes";
  for (const char* first : {"GET /health HTTP/1.1\r\n", "\x16\x03\x01", "\r\n\r\nX", "PROXY TCP4 1.2.3.4"})
    EXPECT_EQ(Parse(first).state, State::NotProxy) << first;
}

TEST(ProxyHeader, MalformedHeadersAreRefusedWithWhy) {
  const std::string v4 = Bytes(ip::make_address("203.0.113.7")) + std::string(8, '\0');
  const struct {
    std::string bytes;
    const char* why;
  } cases[] = {
      {Header(0x11, 0x11, v4), "version 1"},
      {Header(0x22, 0x11, v4), "unknown command 2"},
      {Header(0x21, 0x12, v4), "protocol 2"},                      // UDP
      {Header(0x21, 0x31, std::string(216, '\0')), "family 3"},    // a Unix socket names no client
      {Header(0x21, 0x01, ""), "family 0"},                        // PROXY with no address
      {Header(0x21, 0x11, v4.substr(0, 11)), "IPv4 header of 11 bytes"},
      {Header(0x21, 0x21, std::string(35, '\0')), "IPv6 header of 35 bytes"},
      {Header(0x21, 0x11, std::string(1025, '\0')), "1025 bytes"},  // refused before it is all in
  };
  for (const auto& c : cases) {
    const auto h = Parse(c.bytes);
    EXPECT_EQ(h.state, State::Invalid) << c.why;
    EXPECT_NE(h.error.find(c.why), std::string::npos) << h.error;
  }
}

TEST(ProxyHeader, TrustedRangesMatchByPrefix) {
  std::string error;
  const auto ranges = server::ParseAddressRanges("10.0.0.0/8,192.0.2.1,2001:db8::/32", &error);
  ASSERT_TRUE(ranges) << error;
  const struct {
    const char* peer;
    bool trusted;
  } cases[] = {
      {"10.1.2.3", true},         {"11.0.0.1", false},   {"192.0.2.1", true},   {"192.0.2.2", false},
      {"::ffff:10.9.9.9", true},  {"2001:db8:5::1", true}, {"2001:db9::1", false},
  };
  for (const auto& c : cases) EXPECT_EQ(server::AnyContains(*ranges, ip::make_address(c.peer)), c.trusted) << c.peer;
  for (const char* bad : {"10.0.0.0/33", "::/129", "host.example", "10.0.0.1/", "10.0.0.1,", "10.0.0.0/x"})
    EXPECT_FALSE(server::ParseAddressRanges(bad, &error)) << bad;
}

// The listener behind a balancer on 127.0.0.1 (the probes connect from it).
struct BehindBalancer : ::testing::Test {
  static server::Limits Small() {
    auto l = test::TestServerLimits();
    l.accountsPerAddressPerHour = 1;
    l.maxConnectionsPerAddress = 2;
    l.requestLineTimeoutSeconds = 0.5;
    return l;
  }
  explicit BehindBalancer(const char* trusted = "127.0.0.0/8") : s(Small(), {}, {}, trusted) {}

  // A sign-in making an account, sent through the balancer for `client`.
  test::HttpAnswer SignInAs(const std::string& client, const std::string& id) {
    test::HttpProbe p(s.port());
    p.Send(ProxyFor(client) + test::HttpProbe::Request("POST", "/v1/login/custom",
                                                        R"({"customId":")" + id + R"(","createAccount":true})"));
    return p.Read();
  }
  test::TestServer s;
};

TEST_F(BehindBalancer, TheLimitsCountTheClientsTheHeadersName) {
  EXPECT_EQ(SignInAs("203.0.113.7", "first").status, 200);
  const auto second = SignInAs("203.0.113.7", "second");
  EXPECT_EQ(second.status, 429) << second.body;
  EXPECT_EQ(SignInAs("203.0.113.8", "third").status, 200);  // another player behind the same balancer
  EXPECT_NE(s.Log().find("account limit (429) (from 203.0.113.7)"), std::string::npos) << s.Log();

  // Connections per address: the balancer's own address is not capped, its clients are.
  std::vector<std::unique_ptr<test::HttpProbe>> kept;
  for (int i = 0; i < 3; ++i) {
    kept.push_back(std::make_unique<test::HttpProbe>(s.port()));
    kept.back()->Send(ProxyFor("198.51.100.1"));
  }
  EXPECT_EQ(kept.back()->Read().status, 503);
  test::HttpProbe other(s.port());
  other.Send(ProxyFor("198.51.100.2") + test::HttpProbe::Request("GET", "/health", ""));
  EXPECT_EQ(other.Read().status, 200);
  // The balancer's health checks (LOCAL) and a connection without a header are served as they come.
  test::HttpProbe check(s.port());
  check.Send(Header(0x20, 0x00, "") + test::HttpProbe::Request("GET", "/health", ""));
  EXPECT_EQ(check.Read().status, 200);
  test::HttpProbe direct(s.port());
  direct.Send(test::HttpProbe::Request("GET", "/health", ""));
  EXPECT_EQ(direct.Read().status, 200);
}

TEST_F(BehindBalancer, AHeaderCutShortOrMalformedClosesTheConnection) {
  const std::string whole = ProxyFor("203.0.113.7");
  test::HttpProbe cut(s.port(), 3);
  cut.Send(whole.substr(0, 20));  // then nothing: the request-line timeout ends it
  EXPECT_TRUE(cut.ClosedByServer());
  test::HttpProbe bad(s.port());
  bad.Send(Header(0x21, 0x11, "short") + test::HttpProbe::Request("GET", "/health", ""));
  EXPECT_TRUE(bad.ClosedByServer());
  EXPECT_EQ(bad.Read().status, 0);
  const std::string log = s.Log();
  EXPECT_NE(log.find("no request line in time"), std::string::npos) << log;
  EXPECT_NE(log.find("malformed PROXY header"), std::string::npos) << log;
}

struct NotBehindThisBalancer : BehindBalancer {
  NotBehindThisBalancer() : BehindBalancer("192.0.2.1") {}
};

TEST_F(NotBehindThisBalancer, AHeaderFromAnUntrustedPeerClosesTheConnectionAndIsCounted) {
  for (int i = 0; i < 2; ++i) {
    const auto a = SignInAs("203.0.113.7", "forged" + std::to_string(i));
    EXPECT_EQ(a.status, 0);
  }
  EXPECT_FALSE(s.core().SignInByCustomIdentifier("forged0", false).ok());
  EXPECT_NE(s.Log().find("refused a request: PROXY header from an untrusted address (from 127.0.0.1)"),
            std::string::npos)
      << s.Log();
}

}  // namespace
}  // namespace brakmoor
