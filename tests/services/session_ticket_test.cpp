// Session tickets carry their player and expiry under the backend's session key: any backend
// holding the key takes them, whether or not it saw the sign-in, and a restart keeps them;
// a ticket under another key, changed, expired or dropped past the cap is refused.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "services/backend/backend_core.h"
#include "support/http_probe.h"
#include "support/server_child.h"
#include "support/test_device.h"
#include "support/test_server.h"

namespace brakmoor {
namespace {

struct TwoNodes : ::testing::Test {
  test::TempDir dir;
  std::int64_t now = 1'700'000'000'000;

  std::shared_ptr<backend::Backend> Node(std::uint8_t keyFill) {
    backend::BackendOptions o;
    o.databasePath = dir.path() / "backend.sqlite3";
    o.sessionKey = signin::SigningKey{std::vector<std::uint8_t>(32, keyFill)};
    o.clock = [this] { return now; };
    o.maxSessionsPerPlayer = 2;
    std::string error;
    auto core = backend::Backend::Open(std::move(o), &error);
    EXPECT_TRUE(core) << error;
    return core;
  }
};

TEST_F(TwoNodes, ATicketOfOneIsTakenByAnotherWithTheKeyUntilItExpires) {
  auto a = Node(1), b = Node(1), stranger = Node(2);
  auto in = a->SignInByCustomIdentifier("walker", true);
  ASSERT_TRUE(in.ok());
  const std::string ticket = in.value().sessionTicket;
  const auto who = b->WhoIs(ticket);
  ASSERT_TRUE(who.ok()) << who.error().report;
  EXPECT_EQ(who.value().playerId, in.value().login.playerId);
  EXPECT_EQ(b->PlayerOfTicket(ticket), in.value().login.playerId);
  EXPECT_TRUE(b->ReadPlayerStatistics(ticket).ok());

  std::string changed = ticket;
  changed[changed.size() / 2] = changed[changed.size() / 2] == '1' ? '2' : '1';
  const std::pair<const char*, std::string> refused[] = {
      {"another key", ticket}, {"changed", changed}, {"cut short", ticket.substr(0, ticket.size() - 2)}};
  for (const auto& [kind, t] : refused) {
    auto& node = std::string(kind) == "another key" ? stranger : b;
    EXPECT_FALSE(node->WhoIs(t).ok()) << kind;
    EXPECT_FALSE(node->PlayerOfTicket(t)) << kind;
  }
  now += backend::BackendOptions{}.sessionLifetimeMs;
  EXPECT_FALSE(b->WhoIs(ticket).ok()) << "expired";
}

TEST_F(TwoNodes, PastTheCapTheIssuingNodeDropsThePlayersOldestTicket) {
  auto a = Node(1);
  std::vector<std::string> tickets;
  for (int i = 0; i < 3; ++i) tickets.push_back(a->SignInByCustomIdentifier("walker", true).value().sessionTicket);
  EXPECT_FALSE(a->WhoIs(tickets[0]).ok());
  EXPECT_TRUE(a->WhoIs(tickets[1]).ok());
  EXPECT_TRUE(a->WhoIs(tickets[2]).ok());
}

TEST(SessionKey, ARestartedServerKeepsItsPlayersSignedIn) {
  test::TestServer s;
  test::HttpProbe p(s.port());
  const auto in = p.Post("/v1/login/custom", R"({"customId":"stays","createAccount":true})");
  ASSERT_EQ(in.status, 200);
  const std::string ticket = nlohmann::json::parse(in.body)["sessionTicket"];
  s.Restart();
  test::HttpProbe q(s.port());
  EXPECT_EQ(q.Post("/v1/statistics", "{}", ticket).status, 200);
}

TEST(SessionKey, AClusterKeyFileThatOthersMayReadOrThatIsShortOrMissingIsRefused) {
  test::TempDir dir;
  const auto key = dir.path() / "cluster.key";
  std::filesystem::create_directories(dir.path() / "data");
  const struct {
    const char* text;  // nullptr: no file
    mode_t mode;
    const char* why;
  } cases[] = {
      {nullptr, 0600, "no such file"},
      {"00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff\n", 0644, "read or written by others"},
      {"00112233445566778899aabbccddeeff\n", 0600, "shorter than 32 bytes"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(key);
    if (c.text) {
      std::ofstream(key) << c.text;
      ::chmod(key.c_str(), c.mode);
    }
    test::ServerChild server(dir.path() / "data", {"--cluster-key", key.string()});
    EXPECT_EQ(server.port(), 0) << c.why;
    server.Wait();
    EXPECT_NE(server.Errors().find(c.why), std::string::npos) << server.Errors();
    if (c.text) {
      EXPECT_EQ(server.Errors().find(std::string(c.text, 16)), std::string::npos) << "the key is never told";
    }
  }
}

}  // namespace
}  // namespace brakmoor
