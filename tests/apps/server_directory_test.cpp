// brakmoor-server as one node of a fleet: the services it runs chosen at start, its entry in
// the directory, and the backend's answer of where rooms and chat are picked from the
// directory by load.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "service_options.h"
#include "services/backend/http_api.h"
#include "services/directory/redis_directory.h"
#include "support/http_probe.h"
#include "support/redis_fixture.h"
#include "support/server_child.h"
#include "support/test_server.h"

namespace brakmoor {
namespace {

using namespace std::chrono_literals;
using test::HttpProbe;
using test::RedisFixture;
using test::TempDir;
using test::TestServer;

std::optional<backend::api::ServiceAddresses> Locate(std::uint16_t port, int* status = nullptr) {
  HttpProbe p(port);
  const auto a = p.Post("/v1/services", "{}");
  if (status) *status = a.status;
  if (a.status != 200) return std::nullopt;
  return backend::api::DecodeServiceAddresses(a.body);
}

TEST(ServerNode, TheServiceListIsReadWhole) {
  struct Case {
    std::string text;
    bool ok;
    server::ServiceSet expect;
  } cases[] = {
      {"backend,rooms,chat", true, {true, true, true}},
      {"chat,rooms", true, {false, true, true}},
      {"backend", true, {true, false, false}},
      {"", false, {}},
      {"rooms,", false, {}},
      {"rooms,rooms", false, {}},
      {"rooms,lobby", false, {}},
      {"Rooms", false, {}},
  };
  for (const Case& c : cases) {
    server::ServiceSet got;
    std::string why;
    ASSERT_EQ(server::ParseServiceSet(c.text, &got, &why), c.ok) << c.text;
    if (!c.ok) {
      EXPECT_FALSE(why.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(std::tie(got.backend, got.rooms, got.chat), std::tie(c.expect.backend, c.expect.rooms, c.expect.chat));
  }
}

TEST(ServerNode, ANodeRunsOnlyTheServicesItIsGiven) {
  TestServer roomsOnly([](server::ServerSettings& s) { s.services = {false, true, false}; });
  EXPECT_EQ(roomsOnly.process->httpEndpoint().port(), 0);
  EXPECT_NE(roomsOnly.process->roomsPort(), 0);
  EXPECT_EQ(roomsOnly.process->chatPort(), 0);
  // A backend alone on one machine knows no room or chat node and says so.
  TestServer backendOnly([](server::ServerSettings& s) { s.services = {true, false, false}; });
  int status = 0;
  EXPECT_FALSE(Locate(backendOnly.port(), &status));
  EXPECT_EQ(status, 503);
  // All three (the default): the backend sends players to its own rooms and chat.
  TestServer all;
  const auto here = Locate(all.port());
  ASSERT_TRUE(here);
  EXPECT_EQ(here->rooms.port, all.process->roomsPort());
  EXPECT_EQ(here->chat.port, all.process->chatPort());
  EXPECT_EQ(here->rooms.host, "127.0.0.1");
}

TEST(ServerNode, SettingsANodeCannotServeAFleetWithAreRefused) {
  struct Case {
    std::string what;
    TestServer::Adjust adjust;
    std::string says;
  } cases[] = {
      {"every interface", [](server::ServerSettings& s) { s.directory = "redis://127.0.0.1:1"; s.chatListen = "0.0.0.0:0"; },
       "needs --public-address"},
      {"bad url", [](server::ServerSettings& s) { s.directory = "redis://h:99999"; }, "--directory"},
      {"bad id", [](server::ServerSettings& s) { s.nodeId = "a/b"; }, "--node-id"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    server::ServerSettings s;
    s.listen = s.roomsListen = s.chatListen = "127.0.0.1:0";
    s.dataDir = dir.path();
    s.logFile = (dir.path() / "server.log").string();
    c.adjust(s);
    server::ServerProcess process(s);
    std::string error;
    EXPECT_FALSE(process.Open(&error)) << c.what;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
  }
}

// Two room and chat nodes and a backend on one Redis: the backend shares its players between
// them, and a node that stops leaves its share to the other.
TEST(ServerNode, TheBackendSendsPlayersToTheNodesOfTheDirectory) {
  RedisFixture redis;
  BRAKMOOR_NEED_REDIS(redis);
  auto node = [&](const char* id, const char* publicAddress) {
    return std::make_unique<TestServer>([&](server::ServerSettings& s) {
      s.services = {false, true, true};
      s.directory = redis.url();
      s.publicAddress = publicAddress;
      s.nodeId = id;
    });
  };
  auto east = node("east", "east.test");
  auto west = node("west", "west.test");
  TestServer backend([&](server::ServerSettings& s) {
    s.services = {true, false, false};
    s.directory = redis.url();
  });
  std::map<std::string, int> rooms, chat;
  for (int i = 0; i < 6; ++i) {
    const auto at = Locate(backend.port());
    ASSERT_TRUE(at);
    ++rooms[at->rooms.host];
    ++chat[at->chat.host];
    const auto& n = at->rooms.host == "east.test" ? *east : *west;
    EXPECT_EQ(at->rooms.port, n.process->roomsPort());
  }
  EXPECT_EQ(rooms, (std::map<std::string, int>{{"east.test", 3}, {"west.test", 3}}));
  EXPECT_EQ(chat, (std::map<std::string, int>{{"east.test", 3}, {"west.test", 3}}));
  east->Stop();  // a clean stop leaves the directory at once; the backend reads it each second
  std::this_thread::sleep_for(1200ms);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Locate(backend.port())->rooms.host, "west.test");
  EXPECT_NE(backend.Log().find("directory: " + redis.url()), std::string::npos);
}

// Killed outright, a node is gone from the directory within the shipped 5 s.
TEST(ServerNode, AKilledNodeLeavesTheDirectoryByItself) {
  RedisFixture redis;
  BRAKMOOR_NEED_REDIS(redis);
  TempDir dir;
  test::ServerChild child(dir.path(), {"--directory", redis.url(), "--node-id", "doomed"});
  auto d = cluster::MakeRedisDirectory({*cluster::ParseRedisUrl(redis.url(), nullptr), 500});
  auto listed = [&] {
    const auto nodes = d->Nodes();
    return nodes && nodes->size() == 1 && nodes->front().id == "doomed";
  };
  const auto until = std::chrono::steady_clock::now() + 5s;
  while (!listed() && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(listed()) << child.Errors();
  child.Signal(SIGKILL);
  child.Wait();
  const auto killed = std::chrono::steady_clock::now();
  while (listed() && std::chrono::steady_clock::now() < killed + 6s) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(listed());
  EXPECT_LE(std::chrono::steady_clock::now() - killed, 5300ms);  // its last refresh lived 5 s; a poll late
}

}  // namespace
}  // namespace brakmoor
