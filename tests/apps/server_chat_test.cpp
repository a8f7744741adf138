// Chat through the brakmoor-server executable: two players' devices in this process, the
// server in its own, over loopback. The server lets a player chat only under its own name,
// cuts a flood at the rate limit, and keeps a message for an offline friend until it connects.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "platform/clients/backend_client.h"
#include "platform/clients/chat_client.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "services/embedded_services.h"
#include "support/chat_recorder.h"
#include "support/server_child.h"
#include "support/test_device.h"

namespace brakmoor::test {
namespace {

// A player's device on the server: backend over HTTP, chat over UDP.
struct Player {
  Player(const ServerChild& server, std::string name) : name(std::move(name)) {
    EmbeddedServicesOptions o;
    o.dataDir = t.dir.path();
    o.remoteConfigJson = R"({"Version": ")" + t.device->app().version() + R"("})";
    o.server = NetworkBackendOptions{};
    o.server->port = server.port();
    o.server->answerEachFrame = true;
    std::string error;
    services = WireEmbeddedServices(*t.device, o, &error);
    EXPECT_TRUE(services) << error;
    owner = &t.world().CreateObject("ChatOwner");
  }
  BackendClient& backend() { return *t.device->FindSubsystem<BackendClient>(); }
  // Runs frames until `done`, for at most a few seconds of wall time.
  bool Until(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end) {
      t.Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
  }
  void SignIn() {
    int answers = 0;
    backend().SignInByCustomIdentifier("device-" + name, true, [&](const LoginResult&) { ++answers; }, nullptr);
    ASSERT_TRUE(Until([&] { return answers == 1; }));
    backend().UpdateDisplayName(name, [&](const UpdateDisplayNameResult&) { ++answers; }, nullptr);
    ASSERT_TRUE(Until([&] { return answers == 2; }));
  }
  void Befriend(const std::string& other) {
    bool done = false;
    backend().AddFriend({FriendIdKind::DisplayName, other}, [&](const AddFriendResult&) { done = true; }, nullptr);
    ASSERT_TRUE(Until([&] { return done; }));
  }
  ChatClient& Chat() {
    if (!client) client = t.device->FindSubsystem<ChatService>()->NewClient(recorder, *owner);
    return *client;
  }
  // Connects under `as`; true once connected, false when refused. What was heard before is forgotten.
  bool Connect(const std::string& as) {
    recorder.lines.clear();
    Chat().Connect({"brakmoor", t.device->app().version(), as});
    return Until([&] { return recorder.Saw("connected") || recorder.Saw("disconnected Refused"); }) &&
           recorder.Saw("connected");
  }

  std::string name;
  TestDevice t;
  std::optional<EmbeddedServices> services;
  SceneObject* owner = nullptr;
  ChatRecorder recorder;
  std::unique_ptr<ChatClient> client;
};

class ServerChat : public ::testing::Test {
 protected:
  TempDir data;
  // A burst of five messages, then one a second: a test can reach it.
  ServerChild server{data.path(), {"--chat-message-burst", "5", "--chat-message-rate", "1"}};
  std::unique_ptr<Player> alpha, bravo;

  void SetUp() override {
    ASSERT_NE(server.port(), 0) << server.Log();
    ASSERT_NE(server.chatPort(), 0) << server.Log();
    alpha = std::make_unique<Player>(server, "Alpha");
    bravo = std::make_unique<Player>(server, "Bravo");
    alpha->SignIn();
    bravo->SignIn();
    alpha->Befriend("Bravo");
    bravo->Befriend("Alpha");
  }
  // Frames on both devices until `done`.
  bool Both(const std::function<bool()>& done) {
    return alpha->Until([&] {
      bravo->t.Frames(1);
      return done();
    });
  }
};

TEST_F(ServerChat, NobodyChatsUnderAnothersName) {
  ASSERT_TRUE(bravo->Connect("Bravo"));
  EXPECT_FALSE(alpha->Connect("Bravo"));  // Alpha's ticket, Bravo's name
  EXPECT_EQ(alpha->recorder.lines, (std::vector<std::string>{"refused WrongUser", "disconnected Refused"}));
  EXPECT_EQ(alpha->Chat().State(), ChatClientState::Disconnected);
  // Bravo's session is untouched by the attempt.
  bravo->Chat().AddFriends({"Alpha"});
  ASSERT_TRUE(alpha->Connect("Alpha"));
  alpha->Chat().SendPrivateMessage("Bravo", "still there?");
  EXPECT_TRUE(Both([&] { return bravo->recorder.Saw("message Alpha still there?"); }));
  EXPECT_FALSE(bravo->recorder.Saw("disconnected Replaced"));
}

TEST_F(ServerChat, FriendsSeeEachOtherComeAndGoAndAFloodIsCutAtTheRateLimit) {
  ASSERT_TRUE(alpha->Connect("Alpha"));
  ASSERT_TRUE(bravo->Connect("Bravo"));
  alpha->Chat().AddFriends({"Bravo"});
  alpha->Chat().SetOnlineState(kPresenceOnline);
  bravo->Chat().SetOnlineState(kPresenceOnline);
  ASSERT_TRUE(Both([&] { return alpha->recorder.Saw("status Bravo 2"); }));

  for (int i = 0; i < 20; ++i) alpha->Chat().SendPrivateMessage("Bravo", "spam " + std::to_string(i));
  std::size_t got = 0;
  ASSERT_TRUE(Both([&] {
    got = 0;
    for (const auto& line : bravo->recorder.lines) got += line.starts_with("message Alpha spam");
    return got + alpha->recorder.Count("refused RateLimited") == 20;
  }));
  // The burst arrives (and perhaps one more as the bucket refills); the sender is told of the rest.
  EXPECT_GE(got, 5u);
  EXPECT_LE(got, 6u);
  EXPECT_EQ(got + alpha->recorder.Count("refused RateLimited"), 20u);
  EXPECT_TRUE(bravo->recorder.Saw("message Alpha spam 0"));

  bravo->Chat().Disconnect();
  EXPECT_TRUE(Both([&] { return alpha->recorder.Saw("status Bravo 0"); }));
}

TEST_F(ServerChat, AMessageToAnOfflineFriendIsDeliveredWhenItConnects) {
  ASSERT_TRUE(alpha->Connect("Alpha"));
  alpha->Chat().SendPrivateMessage("Bravo", "while you were out");
  ASSERT_TRUE(alpha->Until([&] { return alpha->recorder.Saw("message Alpha while you were out"); }));
  ASSERT_TRUE(bravo->Connect("Bravo"));
  EXPECT_TRUE(Both([&] { return bravo->recorder.Saw("message Alpha while you were out"); }));
}

}  // namespace
}  // namespace brakmoor::test
