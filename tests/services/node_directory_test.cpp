// The fleet's directory: name claims, entries that expire with their node, a node registered
// again after Redis comes back empty, and placement by load; the same rules in memory and on
// a Redis of the test's own.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "services/directory/node_directory.h"
#include "services/directory/node_registration.h"
#include "services/directory/redis_directory.h"
#include "services/rooms/room_directory.h"
#include "support/redis_fixture.h"

namespace brakmoor::cluster {
namespace {

using namespace std::chrono_literals;
using test::RedisFixture;

NodeEntry Node(const std::string& id, std::int64_t members = 0, std::int64_t chatUsers = 0) {
  return NodeEntry{id, {"10.0.0.1", 7451}, {"10.0.0.1", 7452}, {1, members, chatUsers}};
}

// Waits (a few seconds at most) until `done` holds.
template <typename F>
bool Eventually(F done, std::chrono::milliseconds within = 5000ms) {
  const auto deadline = std::chrono::steady_clock::now() + within;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::vector<std::string> Ids(NodeDirectory& d) {
  std::vector<std::string> ids;
  for (const auto& n : d.Nodes().value_or(std::vector<NodeEntry>{})) ids.push_back(n.id);
  return ids;
}

class DirectoryRules : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!GetParam()) {
      directory = MakeMemoryDirectory();
      return;
    }
    redis = std::make_unique<RedisFixture>();
    BRAKMOOR_NEED_REDIS(*redis);
    directory = MakeRedisDirectory({*ParseRedisUrl(redis->url(), nullptr), 500});
  }
  std::unique_ptr<RedisFixture> redis;
  std::unique_ptr<NodeDirectory> directory;
};

TEST_P(DirectoryRules, NameClaimsHaveOneOwnerAndOnlyTheOwnerFreesThem) {
  NodeDirectory& d = *directory;
  // A name Redis would read as a pattern or a second command is still one name.
  const std::string odd = "Room* \r\nDEL x";
  struct Step {
    enum { Claim, Release } what;
    std::string name, node;
    ClaimResult expect;     // for a claim
    std::string ownerAfter;
  };
  const Step steps[] = {
      {Step::Claim, "Alpha", "n1", ClaimResult::Claimed, "n1"},
      {Step::Claim, "Alpha", "n2", ClaimResult::Taken, "n1"},
      {Step::Claim, "Alpha", "n1", ClaimResult::Claimed, "n1"},  // again: still the owner's
      {Step::Claim, "alpha", "n2", ClaimResult::Claimed, "n2"},  // names are exact
      {Step::Release, "Alpha", "n2", {}, "n1"},                  // not n2's to free
      {Step::Release, "Alpha", "n1", {}, ""},
      {Step::Claim, "Alpha", "n2", ClaimResult::Claimed, "n2"},
      {Step::Claim, odd, "n1", ClaimResult::Claimed, "n1"},
      {Step::Claim, "Room", "n2", ClaimResult::Claimed, "n2"},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name + " by " + s.node);
    if (s.what == Step::Claim)
      EXPECT_EQ(d.ClaimName(s.name, s.node, 10000), s.expect);
    else
      d.ReleaseName(s.name, s.node);
    EXPECT_EQ(d.NameOwner(s.name), s.ownerAfter);
  }
  if (redis) {
    EXPECT_EQ(redis->Command({"EXISTS", "x"}), "0");
  }
}

TEST_P(DirectoryRules, OfManyNodesClaimingOneNameAtOnceExactlyOneGetsIt) {
  std::vector<std::unique_ptr<NodeDirectory>> own;  // a connection each, as separate nodes have
  for (int i = 0; i < 8; ++i)
    own.push_back(redis ? MakeRedisDirectory({*ParseRedisUrl(redis->url(), nullptr), 500}) : nullptr);
  std::atomic<int> won{0};
  std::vector<std::thread> nodes;
  for (int i = 0; i < 8; ++i)
    nodes.emplace_back([&, i] {
      NodeDirectory& d = own[static_cast<std::size_t>(i)] ? *own[static_cast<std::size_t>(i)] : *directory;
      if (d.ClaimName("Contested", "n" + std::to_string(i), 10000) == ClaimResult::Claimed) ++won;
    });
  for (auto& t : nodes) t.join();
  EXPECT_EQ(won, 1);
}

TEST_P(DirectoryRules, AnEntryOrNameNotRenewedLeavesByItself) {
  NodeDirectory& d = *directory;
  ASSERT_TRUE(d.Publish(Node("live"), 10000));
  ASSERT_TRUE(d.Publish(Node("dying"), 300));
  ASSERT_EQ(d.ClaimName("Kept", "live", 300), ClaimResult::Claimed);
  ASSERT_EQ(d.ClaimName("Lost", "dying", 300), ClaimResult::Claimed);
  EXPECT_EQ(Ids(d), (std::vector<std::string>{"dying", "live"}));
  std::this_thread::sleep_for(150ms);
  // The live node renews its claims; one another node took meanwhile is reported back.
  ASSERT_EQ(d.ClaimName("Stolen", "other", 10000), ClaimResult::Claimed);
  EXPECT_EQ(d.RenewNames({"Kept", "Stolen"}, "live", 10000), (std::vector<std::string>{"Stolen"}));
  EXPECT_TRUE(Eventually([&] { return Ids(d) == std::vector<std::string>{"live"}; }, 2000ms));
  EXPECT_TRUE(Eventually([&] { return d.NameOwner("Lost") == ""; }, 2000ms));
  EXPECT_EQ(d.NameOwner("Kept"), "live");
  EXPECT_EQ(d.NameOwner("Stolen"), "other");
  // A clean stop takes the entry out at once.
  d.Withdraw("live");
  EXPECT_TRUE(Ids(d).empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, DirectoryRules, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Redis" : "Memory"; });

TEST(NodeDirectory, PlacementGoesToTheLeastLoadedNodeRunningTheService) {
  NodeEntry roomsOnly = Node("c", 1, 0);
  roomsOnly.chat = {};
  const std::vector<NodeEntry> nodes{Node("a", 5, 9), Node("b", 5, 3), roomsOnly};
  struct Case {
    std::vector<NodeEntry> nodes;
    NodeService service;
    std::string expect;  // empty: none
  } cases[] = {
      {nodes, NodeService::Rooms, "c"},
      {nodes, NodeService::Chat, "b"},  // c runs no chat though it holds no users
      {{Node("b", 5), Node("a", 5)}, NodeService::Rooms, "a"},  // a tie goes to the smaller id
      {{NodeEntry{"x", {"h", 1}, {}, {9, 4, 0}}, NodeEntry{"y", {"h", 2}, {}, {1, 4, 0}}}, NodeService::Rooms, "y"},
      {{roomsOnly}, NodeService::Chat, ""},
      {{}, NodeService::Rooms, ""},
  };
  for (const Case& c : cases) {
    const NodeEntry* got = LeastLoaded(c.nodes, c.service);
    EXPECT_EQ(got ? got->id : "", c.expect);
  }
}

TEST(NodeDirectory, PlayersSentBetweenTwoReadsSpreadOverTheNodes) {
  auto d = MakeMemoryDirectory();
  d->Publish(NodeEntry{"a", {"a", 1}, {}, {0, 10, 0}}, 10000);
  d->Publish(NodeEntry{"b", {"b", 1}, {}, {0, 12, 0}}, 10000);
  NodeRegistration backendOnly(*d, NodeEntry{"backend", {}, {}, {}}, {});
  backendOnly.Refresh();
  std::vector<std::string> order;
  for (int i = 0; i < 6; ++i) order.push_back(backendOnly.Place(NodeService::Rooms)->host);
  // a (10) takes players until it is as loaded as b (12), then they share.
  EXPECT_EQ(order, (std::vector<std::string>{"a", "a", "a", "b", "a", "b"}));
  EXPECT_FALSE(backendOnly.Place(NodeService::Chat));  // neither runs chat
  // A fresh read replaces the counting with the nodes' own load.
  d->Publish(NodeEntry{"b", {"b", 1}, {}, {0, 9, 0}}, 10000);
  backendOnly.Refresh();
  EXPECT_EQ(backendOnly.Place(NodeService::Rooms)->host, "b");
}

// What a room node publishes as its load: its rooms over every core and their members.
TEST(NodeDirectory, ARoomNodesLoadIsItsRoomsAndTheirMembers) {
  rooms::RoomDirectory rooms;
  auto listing = [](std::size_t core, std::int32_t members) {
    rooms::RoomDirectory::Listing l;
    l.core = core;
    l.entry.memberCount = members;
    return l;
  };
  ASSERT_EQ(rooms.ClaimRoom("a", 0, 10), rooms::RoomDirectory::Claim::Made);
  ASSERT_EQ(rooms.ClaimRoom("b", 1, 10), rooms::RoomDirectory::Claim::Made);
  rooms.Update("a", listing(0, 3));
  rooms.Update("b", listing(1, 2));
  EXPECT_EQ(rooms.load().rooms, 2);
  EXPECT_EQ(rooms.load().members, 5);
  rooms.Update("a", listing(0, 1));
  rooms.Remove("b");
  EXPECT_EQ(rooms.load().rooms, 1);
  EXPECT_EQ(rooms.load().members, 1);
}

TEST(NodeDirectory, RedisAddressesAreReadWhole) {
  struct Case {
    std::string url;
    bool ok;
    std::string host;
    std::uint16_t port;
    int db;
  } cases[] = {
      {"redis://127.0.0.1:6400", true, "127.0.0.1", 6400, 0},
      {"redis://cache.internal:6400/3", true, "cache.internal", 6400, 3},
      {"redis://[::1]:6401", true, "::1", 6401, 0},
      {"redis://redis", true, "redis", 6379, 0},
      {"http://127.0.0.1:6379", false, "", 0, 0},
      {"redis://:6379", false, "", 0, 0},
      {"redis://h:0", false, "", 0, 0},
      {"redis://h:70000", false, "", 0, 0},
      {"redis://h:6379/16", false, "", 0, 0},
      {"redis://h:6379/x", false, "", 0, 0},
      {"redis://user:pw@h:6379", false, "", 0, 0},
      {"redis://h:", false, "", 0, 0},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto at = ParseRedisUrl(c.url, &why);
    ASSERT_EQ(at.has_value(), c.ok) << c.url << ": " << why;
    if (!at) continue;
    EXPECT_EQ(at->host, c.host) << c.url;
    EXPECT_EQ(at->port, c.port) << c.url;
    EXPECT_EQ(at->database, c.db) << c.url;
  }
}

TEST(NodeDirectory, EntriesWrittenByAnythingElseAreNotBelieved) {
  EXPECT_EQ(DecodeNodeEntry(EncodeNodeEntry(Node("n-1", 3, 4))), Node("n-1", 3, 4));
  for (const std::string bad :
       {"", "{", "[]", R"({"id":"n","rooms":{"host":"h","port":1},"chat":{"host":"h","port":1}})",
        R"({"id":"a b","rooms":{"host":"h","port":1},"chat":{"host":"h","port":1},"load":{"rooms":0,"members":0,"chatUsers":0}})",
        R"({"id":"n","rooms":{"host":"h/x","port":1},"chat":{"host":"h","port":1},"load":{"rooms":0,"members":0,"chatUsers":0}})",
        R"({"id":"n","rooms":{"host":"h","port":70000},"chat":{"host":"h","port":1},"load":{"rooms":0,"members":0,"chatUsers":0}})",
        R"({"id":"n","rooms":{"host":"h","port":1},"chat":{"host":"h","port":1},"load":{"rooms":-1,"members":0,"chatUsers":0}})"})
    EXPECT_FALSE(DecodeNodeEntry(bad)) << bad;
}

// A Redis that restarts empty: the node registers again and takes its room names back, and
// says so in its log.
TEST(NodeRegistration, ANodeRegistersAgainAfterRedisComesBackEmpty) {
  RedisFixture redis;
  BRAKMOOR_NEED_REDIS(redis);
  const RedisOptions at{*ParseRedisUrl(redis.url(), nullptr), 200};
  auto nodeSide = MakeRedisDirectory(at);
  auto readerSide = MakeRedisDirectory(at);
  std::mutex logMutex;
  std::vector<std::string> log;
  RegistrationOptions options;
  options.refreshMs = 100;
  options.lifetimeMs = 500;
  options.load = [] { return NodeLoad{2, 7, 0}; };
  options.log = [&](const std::string& line) {
    std::lock_guard lock(logMutex);
    log.push_back(line);
  };
  NodeRegistration node(*nodeSide, NodeEntry{"n1", {"10.0.0.1", 7451}, {}, {}}, options);
  node.Start();
  ASSERT_EQ(node.ClaimName("Base"), ClaimResult::Claimed);
  ASSERT_EQ(readerSide->Nodes()->size(), 1u);
  EXPECT_EQ(readerSide->Nodes()->front().load, (NodeLoad{2, 7, 0}));

  redis.Kill();
  std::this_thread::sleep_for(300ms);  // a refresh or two fail
  redis.Restart();
  ASSERT_TRUE(redis.ready());
  EXPECT_TRUE(Eventually([&] { return Ids(*readerSide) == std::vector<std::string>{"n1"}; }));
  EXPECT_TRUE(Eventually([&] { return readerSide->NameOwner("Base") == "n1"; }));
  {
    std::lock_guard lock(logMutex);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("not answering"), std::string::npos) << log[0];
    EXPECT_NE(log[1].find("answering again"), std::string::npos) << log[1];
  }
  // Stopped cleanly, the node leaves at once and frees its names.
  node.Stop();
  EXPECT_TRUE(Ids(*readerSide).empty());
  EXPECT_EQ(readerSide->NameOwner("Base"), "");
}

// With the shipped timing, an entry and a name live 5 s and are renewed every second.
TEST(NodeRegistration, ShippedTimingRenewsEverySecondForFiveSeconds) {
  RedisFixture redis;
  BRAKMOOR_NEED_REDIS(redis);
  auto d = MakeRedisDirectory({*ParseRedisUrl(redis.url(), nullptr), 500});
  NodeRegistration node(*d, NodeEntry{"n1", {}, {"10.0.0.1", 7452}, {}}, {});
  node.Start();
  ASSERT_EQ(node.ClaimName("Base"), ClaimResult::Claimed);
  auto lifeLeft = [&](const std::string& key) { return std::stoll("0" + redis.Command({"PTTL", key})); };
  EXPECT_GT(lifeLeft("brakmoor:node:n1"), 4000);
  EXPECT_LE(lifeLeft("brakmoor:node:n1"), 5000);
  std::this_thread::sleep_for(600ms);
  const auto before = lifeLeft("brakmoor:room-name:Base");
  EXPECT_LT(before, 4500);
  EXPECT_TRUE(Eventually([&] { return lifeLeft("brakmoor:room-name:Base") > before; }, 1500ms));
  EXPECT_TRUE(Eventually([&] { return lifeLeft("brakmoor:node:n1") > 4500; }, 1500ms));
}

}  // namespace
}  // namespace brakmoor::cluster
