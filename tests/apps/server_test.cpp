// brakmoor-server at its edge: what a hostile or broken client sends is refused with the
// right status and changes nothing while the server goes on serving; the limits (rates,
// connections, accounts, slow and idle connections) hold; TLS; and what the network client
// makes of a server that is gone or silent.

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <fstream>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sqlite3.h>
#include <thread>

#include "services/backend/network_client.h"
#include "services/backend/server/http_listener.h"
#include "services/chat/chat_wire.h"
#include "services/rooms/enet_transport.h"
#include "support/http_probe.h"
#include "support/run_brakmoor.h"
#include "support/server_child.h"
#include "support/test_device.h"
#include "support/test_server.h"

namespace brakmoor {
namespace {

using test::HttpAnswer;
using test::HttpProbe;
using test::ServerChild;
using test::TestServer;

// Logs in over raw HTTP, making the account if needed, and returns its session ticket. Any status
// but 200 records a failure and gives an empty string, so an error body is not parsed for a
// ticket. The id is pasted into the JSON as it is, so it must need no escaping.
std::string SignIn(std::uint16_t port, const std::string& id) {
  HttpProbe p(port);
  const HttpAnswer a = p.Post("/v1/login/custom", R"({"customId":")" + id + R"(","createAccount":true})");
  EXPECT_EQ(a.status, 200) << a.body;
  return a.status == 200 ? nlohmann::json::parse(a.body)["sessionTicket"].get<std::string>() : std::string();
}

// Reads the server's core directly instead of going through HTTP. The value, "none" and an error
// report all come back as text, so a failed comparison shows which of the three it was.
std::string Gold(TestServer& s, const std::string& ticket) {
  auto r = s.core().ReadPlayerStatistics(ticket);
  if (!r.ok()) return r.error().report;
  for (const auto& v : r.value().statistics)
    if (v.statisticName == "Gold") return std::to_string(v.value);
  return "none";
}

TEST(ServerEdge, BadRequestsAreRefusedWithTheirStatusAndChangeNothing) {
  TestServer s;
  const std::string ticket = SignIn(s.port(), "edge");
  const std::string other = SignIn(s.port(), "other");
  {
    HttpProbe p(s.port());
    // Sets the baseline of 7. The refused requests built from `fn` ask for 1, so one that took
    // effect in spite of its error status would show in the final check.
    ASSERT_EQ(p.Post("/v1/function", R"({"functionName":"UpdateGoldAmount","argument":"{\"goldAmount\":7}"})", ticket)
                  .status,
              200);
  }
  // 20480 spaces, used once as a body and once as a header value: the same size has to give 413 in
  // one place and 431 in the other.
  const std::string big(20 * 1024, ' ');
  struct Case {
    const char* what;
    std::string request;
    int status;
    const char* code;  // in the error body; empty: no body expected
  };
  // A request that is valid in itself, so in the ticket cases only the authorization can be the
  // reason for the refusal. The argument is JSON carried inside a JSON string, hence the escaped
  // quotes.
  const std::string fn = R"({"functionName":"UpdateGoldAmount","argument":"{\"goldAmount\":1}"})";
  const Case cases[] = {
      {"malformed JSON", HttpProbe::Request("POST", "/v1/function", "{\"functionName\":", ticket), 400,
       "InvalidRequest"},
      {"a body that is no object", HttpProbe::Request("POST", "/v1/function", "[1,2]", ticket), 400, "InvalidRequest"},
      {"an unknown member", HttpProbe::Request("POST", "/v1/statistics", R"({"player":"X"})", ticket), 400,
       "InvalidRequest"},
      {"a duplicate member",
       HttpProbe::Request("POST", "/v1/function",
                          R"({"functionName":"UpdateGoldAmount","functionName":"UpdateGoldAmount","argument":"{}"})",
                          ticket),
       400, "InvalidRequest"},
      {"a member of the wrong type",
       HttpProbe::Request("POST", "/v1/leaderboard",
                          R"({"statisticName":"Gold","startPosition":"0","maxResultsCount":10})", ticket),
       400, "InvalidRequest"},
      {"deep nesting", HttpProbe::Request("POST", "/v1/statistics", std::string(5000, '[') + std::string(5000, ']'),
                                          ticket),
       400, "InvalidRequest"},
      {"an oversized body", HttpProbe::Request("POST", "/v1/function", big, ticket), 413, "RequestTooLarge"},
      {"an oversized header", "POST /v1/statistics HTTP/1.1\r\nX-Filler: " + big + "\r\n\r\n", 431, "RequestTooLarge"},
      {"no ticket", HttpProbe::Request("POST", "/v1/function", fn), 401, "NotSignedIn"},
      {"a forged ticket", HttpProbe::Request("POST", "/v1/function", fn, std::string(64, 'a')), 401, "NotSignedIn"},
      {"a ticket of the wrong scheme",
       "POST /v1/function HTTP/1.1\r\nAuthorization: Basic " + ticket + "\r\nContent-Length: " +
           std::to_string(fn.size()) + "\r\n\r\n" + fn,
       401, "NotSignedIn"},
      {"an unknown endpoint", HttpProbe::Request("POST", "/v1/admin/drop", "{}", ticket), 404, "InvalidRequest"},
      {"the wrong method", HttpProbe::Request("GET", "/v1/function", "", ticket), 405, "InvalidRequest"},
      {"no HTTP at all", "HELLO THERE\r\n\r\n", 400, "InvalidRequest"},
  };
  for (const Case& c : cases) {
    // Each case gets its own connection, so one that the server closes after a refusal cannot
    // spoil the next.
    HttpProbe p(s.port());
    ASSERT_TRUE(p.Send(c.request)) << c.what;
    const HttpAnswer a = p.Read();
    EXPECT_EQ(a.status, c.status) << c.what << ": " << a.headers << a.body;
    // With exceptions off, a body that is not JSON parses to a discarded value. It is no object,
    // so the code compared below is empty and the case fails with its name instead of throwing.
    const auto body = nlohmann::json::parse(a.body, nullptr, false);
    EXPECT_EQ(body.is_object() ? body.value("code", "") : "", c.code) << c.what << ": " << a.body;
  }
  // Nothing changed; another player's ticket acts on that player only.
  EXPECT_EQ(Gold(s, ticket), "7");
  {
    // The very request that was refused above succeeds with a valid ticket, and it moves only the
    // gold of the ticket's owner: 1 for "other", still 7 for "edge".
    HttpProbe p(s.port());
    EXPECT_EQ(p.Post("/v1/function", fn, other).status, 200);
  }
  EXPECT_EQ(Gold(s, ticket), "7");
  EXPECT_EQ(Gold(s, other), "1");
  HttpProbe health(s.port());
  // A failed send counts as status 0, so the check fails without trying to read an answer.
  EXPECT_EQ(health.Send("GET /health HTTP/1.1\r\nHost: x\r\n\r\n") ? health.Read().status : 0, 200);
  EXPECT_NE(s.Log().find("refused a request: body too large (413)"), std::string::npos) << s.Log();
}

TEST(ServerEdge, SlowAndIdleConnectionsAreCutOffWhileOthersAreServed) {
  auto limits = test::TestServerLimits();
  limits.requestTimeoutSeconds = 0.3;
  limits.requestLineTimeoutSeconds = 0.3;
  limits.idleTimeoutSeconds = 0.6;
  TestServer s(limits);
  // Slow-loris: requests begun and never finished; connections that never say what they want.
  std::vector<std::unique_ptr<HttpProbe>> slow;
  for (const char* begun : {"POST /v1/statistics HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n", "POST /v1/sta", ""}) {
    slow.push_back(std::make_unique<HttpProbe>(s.port()));
    slow.back()->Send(begun);
  }
  HttpProbe kept(s.port());  // served once, then quiet until the idle timeout
  EXPECT_EQ(kept.Send("GET /health HTTP/1.1\r\n\r\n") ? kept.Read().status : 0, 200);
  HttpProbe keptSlow(s.port());  // served once, then a request line that never ends
  EXPECT_EQ(keptSlow.Send("GET /health HTTP/1.1\r\n\r\n") ? keptSlow.Read().status : 0, 200);
  keptSlow.Send("GET /hea");
  HttpProbe served(s.port());
  EXPECT_EQ(served.Post("/v1/login/custom", R"({"customId":"busy"})").status, 404);  // AccountNotFound: served
  const auto start = std::chrono::steady_clock::now();
  for (auto& p : slow) EXPECT_TRUE(p->ClosedByServer());
  EXPECT_TRUE(keptSlow.ClosedByServer());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(550)) << "before the idle timeout";
  EXPECT_TRUE(kept.ClosedByServer());
  for (const char* line : {"refused a request: request timeout", "refused a request: no request line in time"})
    EXPECT_NE(s.Log().find(line), std::string::npos) << line << "\n" << s.Log();
  HttpProbe after(s.port());
  EXPECT_EQ(after.Send("GET /health HTTP/1.1\r\n\r\n") ? after.Read().status : 0, 200);
}

TEST(ServerEdge, RatesAllowABurstThenAnswer429WithRetryAfter) {
  struct Case {
    const char* what;
    bool perAddress;
  };
  for (const Case c : {Case{"address", true}, Case{"session", false}}) {
    auto limits = test::TestServerLimits();
    (c.perAddress ? limits.addressRate : limits.playerRate) = 0.01;  // one a hundred seconds
    (c.perAddress ? limits.addressBurst : limits.playerBurst) = 4;
    TestServer s(limits);
    const std::string ticket = c.perAddress ? std::string() : SignIn(s.port(), "rate");
    HttpProbe p(s.port());
    for (int i = 0; i < 4; ++i) EXPECT_NE(p.Post("/v1/statistics", "{}", ticket).status, 429) << c.what << " " << i;
    const HttpAnswer refused = p.Post("/v1/statistics", "{}", ticket);
    EXPECT_EQ(refused.status, 429) << c.what;
    EXPECT_GE(std::atoi(refused.Header("Retry-After").c_str()), 1) << c.what << refused.headers;
    EXPECT_NE(refused.body.find("LimitReached"), std::string::npos) << refused.body;
  }
}

TEST(ServerEdge, ThePlayersRateHoldsAcrossItsSessions) {
  auto limits = test::TestServerLimits();
  limits.playerRate = 0.01;
  limits.playerBurst = 4;
  TestServer s(limits);
  const std::string first = SignIn(s.port(), "rate"), again = SignIn(s.port(), "rate"), other = SignIn(s.port(), "else");
  HttpProbe p(s.port());
  for (const std::string* ticket : {&first, &again, &first, &again})
    EXPECT_NE(p.Post("/v1/statistics", "{}", *ticket).status, 429);
  EXPECT_EQ(p.Post("/v1/statistics", "{}", again).status, 429);
  EXPECT_EQ(p.Post("/v1/statistics", "{}", SignIn(s.port(), "rate")).status, 429) << "a fresh sign-in, no fresh bucket";
  EXPECT_EQ(p.Post("/v1/statistics", "{}", other).status, 200);  // another player's own
}

TEST(ServerEdge, AnAddressMakesOnlySoManyAccountsAnHourButSignsInToThemAll) {
  auto limits = test::TestServerLimits();
  limits.accountsPerAddressPerHour = 2;
  TestServer s(limits);
  SignIn(s.port(), "first");
  SignIn(s.port(), "second");
  HttpProbe p(s.port());
  const HttpAnswer third = p.Post("/v1/login/custom", R"({"customId":"third","createAccount":true})");
  EXPECT_EQ(third.status, 429);
  EXPECT_NE(third.body.find("too many accounts were made from this address"), std::string::npos) << third.body;
  EXPECT_FALSE(third.Header("Retry-After").empty());
  // Creation is allowed in the request but the account exists, so this is a plain sign-in and
  // passes although the allowance of 2 is spent.
  EXPECT_EQ(p.Post("/v1/login/custom", R"({"customId":"first","createAccount":true})").status, 200);
  EXPECT_EQ(s.core().SignInByCustomIdentifier("third", false).ok(), false);  // nothing was made
}

TEST(ServerEdge, AtTheCapANewConnectionTakesTheSlotOfOneWithoutASessionElse503) {
  auto limits = test::TestServerLimits();
  limits.maxConnections = 3;
  TestServer s(limits);
  const std::string ticket = SignIn(s.port(), "capped");
  std::vector<std::unique_ptr<HttpProbe>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<HttpProbe>(s.port()));
    // Each one served and kept; the last without a session.
    ASSERT_EQ(held.back()->Post("/v1/statistics", "{}", i < 2 ? ticket : "").status, i < 2 ? 200 : 401);
  }
  // The last answer may reach the test before the server has put its connection back to
  // waiting (until then it makes no room), so the newcomer may have to knock again.
  std::unique_ptr<HttpProbe> newcomer;
  int newcomerStatus = 0;
  for (int attempt = 0; attempt < 50 && newcomerStatus != 200; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    newcomer = std::make_unique<HttpProbe>(s.port());
    newcomerStatus = newcomer->Post("/v1/statistics", "{}", ticket).status;
  }
  EXPECT_EQ(newcomerStatus, 200);
  EXPECT_TRUE(held[2]->ClosedByServer()) << "the connection without a session made room";
  HttpProbe extra(s.port());  // every slot holds a session now
  const HttpAnswer refused = extra.Read();
  EXPECT_EQ(refused.status, 503);
  EXPECT_TRUE(refused.closed);
  EXPECT_EQ(held[0]->Post("/v1/statistics", "{}", ticket).status, 200);
  held.erase(held.begin() + 1, held.end());
  for (int attempt = 0; attempt < 100; ++attempt) {  // the server notices the close soon
    HttpProbe again(s.port());
    again.Send("GET /health HTTP/1.1\r\n\r\n");
    if (again.Read().status == 200) return;
  }
  ADD_FAILURE() << "a freed connection slot was never given again";
}

// Greets a UDP service of the server with `hello` and waits for the server to end the
// connection; true when it did.
bool GreetAndAwaitTheEnd(std::uint16_t port, const std::vector<std::uint8_t>& hello) {
  rooms::EnetLink link("127.0.0.1", port);
  link.Open();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < end) {
    std::vector<rooms::LinkEvent> events;
    link.Poll(events, 5);
    for (const auto& e : events) {
      if (e.kind == rooms::LinkEvent::Kind::Opened) link.Send(rooms::wire::Channel::Reliable, hello);
      if (e.kind == rooms::LinkEvent::Kind::Closed) return true;
    }
  }
  return false;
}

TEST(ServerEdge, RoomAndChatRefusalsAreLoggedOnceThenCounted) {
  TestServer s;
  const auto roomHello = rooms::wire::Encode(rooms::wire::Hello{rooms::wire::kVersion, "", "forged", "Rook"});
  const auto chatHello = chat::wire::Encode(chat::wire::Hello{chat::wire::kVersion, "", "forged", "Rook"});
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(GreetAndAwaitTheEnd(s.process->roomsPort(), roomHello));
    EXPECT_TRUE(GreetAndAwaitTheEnd(s.process->chatPort(), chatHello));
  }
  s.process->log().Summarise();
  const std::string log = s.Log();
  for (const char* line : {"refused a room player: bad ticket (from 127.0.0.1)",
                           "refused a chat player: bad ticket (from 127.0.0.1)", "rooms: bad ticket 1",
                           "chat: bad ticket 1"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("refused a room player"), log.rfind("refused a room player")) << "logged once: " << log;
}

// Silent connections opened from other loopback addresses and opened again every half second,
// as a flood that keeps its slots would, while a player signs in and reads its statistics
// over and over: every one of the player's requests is answered.
TEST(ServerEdge, APlayerIsServedThroughAFloodOfSilentConnections) {
  struct Case {
    const char* what;
    std::size_t maxConnections;  // 0: as shipped
    std::size_t perAddress;      // 0: as shipped
    int addresses, perAddressFlood;
    double seconds;
    const char* logged;
  } cases[] = {
      // One address, past the request-line timeout: its share, closed when the time is up.
      {"the shipped limits against one address", 0, 0, 1, 1100, 5.5, "no request line in time"},
      // Enough addresses to fill the server: the player's connections take flood slots.
      {"a small server filled from eight addresses", 24, 8, 8, 8, 2, "a waiting connection closed for a new one"},
  };
  for (const Case& c : cases) {
    server::Limits limits;  // the shipped limits, but for the case's
    if (c.maxConnections) limits.maxConnections = c.maxConnections;
    if (c.perAddress) limits.maxConnectionsPerAddress = c.perAddress;
    TestServer s(limits);
    std::vector<std::unique_ptr<HttpProbe>> flood;
    const auto reopen = [&] {
      flood.clear();
      for (int a = 0; a < c.addresses; ++a) {
        const std::string from = "127.0.0." + std::to_string(2 + a);
        for (int i = 0; i < c.perAddressFlood; ++i) flood.push_back(std::make_unique<HttpProbe>(s.port(), 0.1, from.c_str()));
      }
    };
    reopen();
    test::TestDevice t;
    NetworkBackendClient player(*t.device, s.ClientOptions());
    int asked = 0, answered = 0;
    std::vector<std::string> failures;
    const auto ask = [&](auto&& request) {
      ++asked;
      request([&](const auto&) { ++answered; }, [&](const BackendError& e) { failures.push_back(e.report); });
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
      while (answered + static_cast<int>(failures.size()) < asked && std::chrono::steady_clock::now() < until)
        t.Frames(1);
    };
    ask([&](auto ok, auto fail) { player.SignInByCustomIdentifier("flooded", true, ok, fail); });
    const auto start = std::chrono::steady_clock::now();
    auto nextFlood = start;
    while (std::chrono::steady_clock::now() - start < std::chrono::duration<double>(c.seconds)) {
      if (c.maxConnections && std::chrono::steady_clock::now() >= nextFlood) {
        reopen();
        nextFlood += std::chrono::milliseconds(500);
      }
      ask([&](auto ok, auto fail) { player.ReadPlayerStatistics(ok, fail); });
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(answered, asked) << c.what << ": " << (failures.empty() ? "" : failures.front());
    EXPECT_GT(asked, 10) << c.what;
    EXPECT_NE(s.Log().find(c.logged), std::string::npos) << c.what << "\n" << s.Log();
  }
}

TEST(ServerEdge, AnIpv6AddressCountsByItsSlash64) {
  namespace ip = boost::asio::ip;
  const struct {
    const char* address;
    const char* key;
  } cases[] = {
      {"203.0.113.7", "203.0.113.7"},
      {"::ffff:203.0.113.7", "203.0.113.7"},
      {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
      {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
      {"2001:db8:1:3::1", "2001:db8:1:3::/64"},
  };
  for (const auto& c : cases) EXPECT_EQ(server::AddressKey(ip::make_address(c.address)), c.key) << c.address;
}

// A client of a server that is gone, silent, or behind a certificate it does not trust.
struct ClientEdge : ::testing::Test {
  test::TestDevice t;
  // Holds what the callbacks of `Await` reported: "ok" or the error's report. It must be cleared
  // before another `Await`, whose loop ends at once when an entry is already there.
  std::vector<std::string> seen;
  // Starts one request and runs device frames until a callback has answered, for at most ten
  // seconds.
  void Await(BackendClient& c) {
    c.ReadPlayerStatistics([&](const StatisticsResult&) { seen.push_back("ok"); },
                          [&](const BackendError& e) { seen.push_back(e.report); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (seen.empty() && std::chrono::steady_clock::now() < deadline) t.Frames(1);
    ASSERT_FALSE(seen.empty());
  }
};

TEST_F(ClientEdge, AServerThatIsGoneOrSilentIsServiceUnavailableWithAClearReport) {
  // Nothing listens on a port taken and closed again.
  std::uint16_t closedPort;
  {
    TestServer gone;
    closedPort = gone.port();
  }
  NetworkBackendOptions o;
  o.port = closedPort;
  o.answerEachFrame = true;
  {
    NetworkBackendClient c(*t.device, o);
    Await(c);
    EXPECT_NE(seen[0].find("ReadPlayerStatistics failed (ServiceUnavailable): the game server at 127.0.0.1:"),
              std::string::npos)
        << seen[0];
    EXPECT_NE(seen[0].find("cannot be reached"), std::string::npos) << seen[0];
  }
  // A socket that takes the connection and never answers.
  int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  // The zeroed port makes bind choose a free one, which is read back with getsockname below.
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Once the socket listens, the system completes connections into its backlog without an accept.
  // The client therefore connects and then waits, which gives "did not answer" instead of "cannot
  // be reached".
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ::listen(silent, 4);
  socklen_t len = sizeof a;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len);
  o.port = ntohs(a.sin_port);
  // Well under the ten seconds of `Await`, so the client's own timeout is what ends the wait.
  o.requestTimeoutSeconds = 0.3;
  seen.clear();
  {
    NetworkBackendClient c(*t.device, o);
    Await(c);
    EXPECT_NE(seen[0].find("(ServiceUnavailable): the game server at 127.0.0.1:" + std::to_string(o.port) +
                           " did not answer within"),
              std::string::npos)
        << seen[0];
  }
  ::close(silent);
}

TEST_F(ClientEdge, AKeptConnectionTheServerClosedIsMadeAgainAndAStoppedServerIsUnavailable) {
  auto limits = test::TestServerLimits();
  limits.idleTimeoutSeconds = 0.2;
  auto s = std::make_unique<TestServer>(limits);
  NetworkBackendClient c(*t.device, s->ClientOptions());
  Await(c);
  // This client has not signed in, so NotSignedIn is the server's own answer and proves that the
  // round trip worked.
  EXPECT_NE(seen[0].find("NotSignedIn"), std::string::npos) << seen[0];
  std::this_thread::sleep_for(std::chrono::milliseconds(400));  // the server drops the idle connection
  seen.clear();
  Await(c);
  // The same answer as before, not ServiceUnavailable: the client replaced the dropped connection
  // without reporting an error.
  EXPECT_NE(seen[0].find("NotSignedIn"), std::string::npos) << seen[0];
  // Stops the server while the client lives on, so now connecting again fails too.
  s.reset();
  seen.clear();
  Await(c);
  EXPECT_NE(seen[0].find("(ServiceUnavailable)"), std::string::npos) << seen[0];
}

// The client is told only the backend's address; the sign-in learns where the rooms and chat
// are. An answer that names no usable address is refused rather than handed to the links.
TEST_F(ClientEdge, SignInLearnsWhereTheRoomsAndChatAre) {
  TestServer s;
  NetworkBackendClient c(*t.device, s.ClientOptions());
  EXPECT_EQ(c.roomsAddress().port, 7451);  // before any sign-in: the usual ports
  bool signedIn = false;
  c.SignInByCustomIdentifier("where-1", true, [&](const LoginResult&) { signedIn = true; }, nullptr);
  for (int i = 0; i < 200 && !signedIn; ++i) t.Frames(1);
  ASSERT_TRUE(signedIn);
  EXPECT_EQ(c.roomsAddress().host, "127.0.0.1");
  EXPECT_EQ(c.roomsAddress().port, s.process->roomsPort());
  EXPECT_EQ(c.chatAddress().port, s.process->chatPort());
  EXPECT_NE(s.process->roomsPort(), 7451);

  namespace api = backend::api;
  const auto ok = api::DecodeServiceAddresses(R"({"rooms":{"host":"","port":1},"chat":{"host":"a-1.b:7","port":65535}})");
  EXPECT_EQ(ok.chat.host, "a-1.b:7");
  for (const char* bad : {R"({"rooms":{"host":"","port":0},"chat":{"host":"","port":1}})",
                          R"({"rooms":{"host":"","port":65536},"chat":{"host":"","port":1}})",
                          R"({"rooms":{"host":"a b","port":1},"chat":{"host":"","port":1}})",
                          R"({"rooms":{"host":"a/../b","port":1},"chat":{"host":"","port":1}})",
                          R"({"rooms":{"host":"","port":1}})", "[]"})
    EXPECT_ANY_THROW(api::DecodeServiceAddresses(bad)) << bad;
}

TEST_F(ClientEdge, TlsServesAClientThatTrustsTheCertificateAndRefusesOneThatDoesNot) {
  test::TempDir certs;
  const auto cert = certs.path() / "cert.pem", key = certs.path() / "key.pem";
  const std::string make = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj "
                           "/CN=localhost -addext subjectAltName=IP:127.0.0.1 -keyout " +
                           key.string() + " -out " + cert.string() + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "the openssl command cannot make a test certificate";
  TestServer s(test::TestServerLimits(), cert.string(), key.string());
  auto o = s.ClientOptions();
  o.tls = true;
  o.caFile = cert.string();
  {
    NetworkBackendClient c(*t.device, o);
    Await(c);
    EXPECT_NE(seen[0].find("NotSignedIn"), std::string::npos) << seen[0];  // the server's answer
  }
  o.caFile.clear();  // the system's authorities do not know it
  seen.clear();
  {
    NetworkBackendClient c(*t.device, o);
    Await(c);
    EXPECT_NE(seen[0].find("no secure connection to the game server"), std::string::npos) << seen[0];
  }
  HttpProbe plain(s.port());  // plain HTTP to the TLS port hears why, then the close
  plain.Send("GET /health HTTP/1.1\r\n\r\n");
  const HttpAnswer refused = plain.Read();
  EXPECT_EQ(refused.status, 400);
  EXPECT_NE(refused.body.find("this port speaks HTTPS"), std::string::npos) << refused.body;
  EXPECT_TRUE(plain.ClosedByServer());
}

}  // namespace
}  // namespace brakmoor

namespace brakmoor {
namespace {

// A client run on a server's services that no person paces (headless, a script) still steps
// at the wall clock's pace, so it sends no faster than a player's phone.
TEST(ServerRun, AHeadlessClientOfTheServerKeepsTheWallClocksPace) {
  test::TempDir data, client;
  ServerChild server(data.path());
  ASSERT_NE(server.port(), 0) << server.Log();
  const auto run = test::RunBrakmoor("--headless -q --fps 60 --frames 90 --data " +
                                     test::ShellQuote(client.path().string()) + " --server 127.0.0.1:" +
                                     std::to_string(server.port()));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t at = run.out.find(" fps) in ");
  ASSERT_NE(at, std::string::npos) << run.out;
  EXPECT_GE(std::stod(run.out.substr(at + 9)), 1.4) << run.out;  // 90 frames at 60 a second: 1.5 s
}

TEST(ServerRun, SigtermStopsCleanlyWithTheWritesKept) {
  test::TempDir data;
  ServerChild server(data.path());
  ASSERT_NE(server.port(), 0) << server.Log();
  const std::string ticket = SignIn(server.port(), "calm");
  HttpProbe p(server.port());
  // A write is acknowledged before the signal, so the server stops with data behind it and not
  // with an untouched database.
  ASSERT_EQ(p.Post("/v1/function", R"({"functionName":"UpdateGoldAmount","argument":"{\"goldAmount\":42}"})", ticket)
                .status,
            200);
  server.Signal(SIGTERM);
  const int status = server.Wait();
  // The exit code has meaning only after a normal exit, so a process ended by the signal itself
  // fails here as well.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string log = server.Log();
  EXPECT_NE(log.find("stopping (SIGTERM)"), std::string::npos) << log;
  // SQLite removes its write-ahead log when the last connection closes cleanly, so the file check
  // below backs up what the log says.
  EXPECT_NE(log.find("the database is closed"), std::string::npos) << log;
  // Closed cleanly: no log left beside the database.
  EXPECT_FALSE(std::filesystem::exists(data.path() / "backend" / "backend.sqlite3-wal")) << log;
}

// One writer of a load: signs `id` in and sets its gold to 1, 2, 3 ... on a kept connection,
// noting each value the server acknowledged, until an answer is not 200 or `stop` is set.
void WriteGold(std::uint16_t port, const std::string& id, std::atomic<int>& acked, std::atomic<int>& total,
               const std::atomic<bool>* stop = nullptr) {
  const std::string ticket = SignIn(port, id);
  HttpProbe p(port, 2);
  for (int i = 1; !(stop && *stop); ++i) {
    const HttpAnswer a = p.Post(
        "/v1/function",
        R"({"functionName":"UpdateGoldAmount","recordEvent":true,"argument":"{\"goldAmount\":)" +
            std::to_string(i) + R"(}"})",
        ticket);
    if (a.status != 200) return;
    acked = i;
    ++total;
  }
}

// Writers hammer the server; it is killed outright; every write it acknowledged is there
// after the restart (and at most the one in flight beyond it).
TEST(ServerRun, AServerKilledUnderLoadLosesNoAcknowledgedWrite) {
  test::TempDir data;
  constexpr int kWriters = 8;
  std::vector<std::string> ids;
  std::vector<std::atomic<int>> acked(kWriters);
  {
    ServerChild server(data.path());
    ASSERT_NE(server.port(), 0) << server.Log();
    std::vector<std::thread> writers;
    std::atomic<int> total{0};
    for (int w = 0; w < kWriters; ++w) ids.push_back("writer-" + std::to_string(w));
    for (int w = 0; w < kWriters; ++w)
      writers.emplace_back([&, w] { WriteGold(server.port(), ids[w], acked[w], total); });
    while (total < 3000) std::this_thread::yield();
    server.Signal(SIGKILL);
    server.Wait();
    for (auto& t : writers) t.join();
  }
  ServerChild again(data.path());
  ASSERT_NE(again.port(), 0) << again.Log();
  for (int w = 0; w < kWriters; ++w) {
    HttpProbe p(again.port());
    const HttpAnswer login = p.Post("/v1/login/custom", R"({"customId":")" + ids[w] + R"("})");
    ASSERT_EQ(login.status, 200) << login.body;
    const auto ticket = nlohmann::json::parse(login.body)["sessionTicket"].get<std::string>();
    const auto stats = nlohmann::json::parse(p.Post("/v1/statistics", "{}", ticket).body);
    const int gold = stats["statistics"].at(0)["value"].get<int>();
    EXPECT_GE(gold, acked[w].load()) << ids[w];
    EXPECT_LE(gold, acked[w].load() + 1) << ids[w];
  }
}


// Writers keep the server busy while the operator backs it up: the copy is made in seconds,
// passes SQLite's check, and holds every write acknowledged before the backup began.
TEST(ServerRun, ABackupUnderWriteLoadHoldsEveryAcknowledgedWrite) {
  test::TempDir data, backups;
  constexpr int kWriters = 6;
  std::vector<std::atomic<int>> acked(kWriters);
  std::atomic<bool> stop{false};
  std::atomic<int> total{0};
  ServerChild server(data.path());
  ASSERT_NE(server.port(), 0) << server.Log();
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w)
    writers.emplace_back([&, w] { WriteGold(server.port(), "saver-" + std::to_string(w), acked[w], total, &stop); });
  while (total < 4000) std::this_thread::yield();
  std::vector<int> before(kWriters);
  for (int w = 0; w < kWriters; ++w) before[w] = acked[w];
  const int totalBefore = total;
  const auto dest = backups.path() / "backend-copy.sqlite3";
  const std::string command = std::string(BRAKMOOR_SERVER_EXE) + " backup " + dest.string() + " --data " +
                              data.path().string() + " > " + (backups.path() / "out.txt").string() + " 2>&1";
  const auto started = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const int totalAfter = total;
  stop = true;
  for (auto& t : writers) t.join();
  std::ifstream out(backups.path() / "out.txt");
  const std::string said(std::istreambuf_iterator<char>(out), {});
  ASSERT_EQ(status, 0) << said;
  EXPECT_LT(seconds, 10) << said;
  EXPECT_GT(totalAfter, totalBefore) << "the writers were held up by the backup";
  EXPECT_EQ(std::filesystem::status(dest).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(dest.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  auto first = [&](const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    std::string value = "(none)";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) return std::string(sqlite3_errmsg(db));
    if (sqlite3_step(s) == SQLITE_ROW) value = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return value;
  };
  EXPECT_EQ(first("PRAGMA integrity_check"), "ok");
  for (int w = 0; w < kWriters; ++w)
    EXPECT_GE(std::stoi(first("SELECT s.value FROM statistics s JOIN identities i ON i.player = s.player "
                              "WHERE i.subject = 'saver-" + std::to_string(w) + "' AND s.name = 'Gold'")),
              before[w])
        << w;
  EXPECT_GE(std::stoi(first("SELECT count(*) FROM events")), totalBefore);
  sqlite3_close(db);

  // Nothing to copy: a clear refusal, and DEST as it was.
  test::TempDir empty;
  const std::string none = std::string(BRAKMOOR_SERVER_EXE) + " backup " + dest.string() + " --data " +
                           empty.path().string() + " 2>/dev/null";
  const auto size = std::filesystem::file_size(dest);
  EXPECT_NE(std::system(none.c_str()), 0);
  EXPECT_EQ(std::filesystem::file_size(dest), size);
}


// The stand-in store's receipts: none from a server run with its defaults; with
// --stand-in-purchases, one for a signed-in player and a product the store sells, credited once.
TEST(ServerRun, StandInReceiptsComeOnlyFromAServerToldToGiveThem) {
  test::TempDir plainData, trialData;
  ServerChild plain(plainData.path());
  ASSERT_NE(plain.port(), 0) << plain.Log();
  HttpProbe p(plain.port());
  EXPECT_EQ(p.Post("/v1/stand-in/receipt", R"({"productId":"GoldPack0"})", SignIn(plain.port(), "buyer")).status, 403);

  ServerChild trial(trialData.path(), {"--stand-in-purchases"});
  ASSERT_NE(trial.port(), 0) << trial.Log();
  const std::string ticket = SignIn(trial.port(), "buyer");
  HttpProbe q(trial.port());
  EXPECT_EQ(q.Post("/v1/stand-in/receipt", R"({"productId":"GoldPack0"})").status, 401);
  EXPECT_EQ(q.Post("/v1/stand-in/receipt", R"({"productId":"GoldPack99"})", ticket).status, 400);
  const HttpAnswer issued = q.Post("/v1/stand-in/receipt", R"({"productId":"GoldPack1"})", ticket);
  ASSERT_EQ(issued.status, 200) << issued.body;
  const std::string receipt = nlohmann::json::parse(issued.body)["receipt"].get<std::string>();
  const std::string redeem = nlohmann::json{{"functionName", "RedeemGoldPack"},
                                            {"argument", nlohmann::json{{"receipt", receipt}}.dump()}}
                                 .dump();
  EXPECT_EQ(q.Post("/v1/function", redeem, ticket).status, 200);
  EXPECT_EQ(q.Post("/v1/function", redeem, ticket).status, 403);  // spent
  const auto stats = nlohmann::json::parse(q.Post("/v1/statistics", "{}", ticket).body);
  EXPECT_EQ(stats["statistics"].at(0)["value"].get<int>(), 100);
}

// Storage faults, met as an operator meets them: the server's data folder on a file system of
// its own mount namespace (a small one that fills up, a read-only one).
bool MountSpacesWork() { return std::system("unshare -m true 2>/dev/null") == 0; }

HttpAnswer Health(std::uint16_t port) {
  HttpProbe p(port);
  p.Send("GET /health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
  return p.Read();
}

std::size_t Count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST(ServerStorage, AFullDiskIsLoggedOnceAndHealthSaysTheDatabaseCannotBeWritten) {
  if (!MountSpacesWork()) GTEST_SKIP() << "no mount namespaces here (unshare -m)";
  test::TempDir dir;
  const auto data = dir.path() / "data";
  std::filesystem::create_directories(data);
  ServerChild server(data, {}, "mount -t tmpfs -o size=640k tmpfs '" + data.string() + "'", dir.path() / "server.log");
  ASSERT_NE(server.port(), 0) << server.Log() << server.Errors();
  EXPECT_EQ(Health(server.port()).status, 200);
  int refused = 0;
  HttpProbe p(server.port());
  for (int i = 0; i < 4000 && refused < 50; ++i) {
    const HttpAnswer a = p.Post("/v1/login/custom", R"({"customId":"filler-)" + std::to_string(i) +
                                                        R"(-xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx","createAccount":true})");
    if (a.status == 503) ++refused;
  }
  ASSERT_EQ(refused, 50) << server.Log();
  const HttpAnswer health = Health(server.port());
  EXPECT_EQ(health.status, 503);
  EXPECT_EQ(health.body, R"({"database":"SQLite","fault":"disk full","status":"the database cannot be written"})");
  const std::string log = server.Log();
  EXPECT_EQ(Count(log, "the database cannot be written (disk full)"), 1u) << log;
  EXPECT_EQ(Count(log, "can be written again"), 0u) << log;
}

TEST(ServerStorage, AReadOnlyDataFolderIsLoggedAndHealthSaysSoOrTheServerSaysWhyItCannotStart) {
  if (!MountSpacesWork()) GTEST_SKIP() << "no mount namespaces here (unshare -m)";
  test::TempDir dir;
  const auto data = dir.path() / "data";
  std::filesystem::create_directories(data);
  const std::string readOnly =
      "mount --bind '" + data.string() + "' '" + data.string() + "' && mount -o remount,bind,ro '" + data.string() + "'";
  {
    ServerChild first(data);  // stopped cleanly: the database alone, without its log files
    ASSERT_NE(first.port(), 0) << first.Log();
    SignIn(first.port(), "before");
    first.Signal(SIGTERM);
    first.Wait();
  }
  {
    ServerChild server(data, {}, readOnly, dir.path() / "refused.log");
    EXPECT_EQ(server.port(), 0);
    const int status = server.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_NE(server.Errors().find("cannot be written: Read-only file system"), std::string::npos) << server.Errors();
  }
  {
    ServerChild killed(data);  // killed: its log files stay, and SQLite can read through them
    ASSERT_NE(killed.port(), 0) << killed.Log();
    SignIn(killed.port(), "again");
  }
  ServerChild server(data, {}, readOnly, dir.path() / "server.log");
  ASSERT_NE(server.port(), 0) << server.Log() << server.Errors();
  HttpProbe p(server.port());
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(p.Post("/v1/login/custom", R"({"customId":"new-)" + std::to_string(i) + R"(","createAccount":true})")
                  .status,
              503);
  const HttpAnswer health = Health(server.port());
  EXPECT_EQ(health.status, 503);
  EXPECT_EQ(health.body, R"({"database":"SQLite","fault":"read-only","status":"the database cannot be written"})");
  EXPECT_EQ(Count(server.Log(), "the database cannot be written (read-only)"), 1u) << server.Log();
}

TEST(ServerStorage, ASecondServerOnTheSameDataFolderRefusesToStart) {
  test::TempDir data;
  ServerChild first(data.path());
  ASSERT_NE(first.port(), 0) << first.Log();
  ServerChild second(data.path(), {}, {}, data.path() / "second.log");
  EXPECT_EQ(second.port(), 0);
  const int status = second.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_NE(second.Errors().find("another brakmoor-server is using the data folder " + data.path().string()),
            std::string::npos)
      << second.Errors();
  EXPECT_EQ(Health(first.port()).status, 200);
  first.Signal(SIGTERM);
  first.Wait();
  ServerChild third(data.path());  // the folder is free once the first has stopped
  EXPECT_NE(third.port(), 0) << third.Errors();
}

}  // namespace
}  // namespace brakmoor
