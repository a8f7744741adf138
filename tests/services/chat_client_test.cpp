// The embedded chat clients of two devices sharing one backend: sign-in, friends and the
// chat service as the menu uses them, reports arriving in the delivery step.

#include <gtest/gtest.h>

#include "platform/clients/backend_client.h"
#include "platform/clients/chat_client.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "services/embedded_services.h"
#include "support/chat_recorder.h"
#include "support/test_device.h"

namespace brakmoor::test {
namespace {

// One device whose services live in a folder shared with the others.
struct Player {
  // Both players pass the same folder, which is how they come to share accounts and friends. The
  // raw strings close around the device's own version, giving {"Version": "<version>"}. A failed
  // wiring is reported with EXPECT because a fatal assertion cannot be used in a constructor.
  Player(const std::filesystem::path& shared, const std::string& name) : name(name) {
    EmbeddedServicesOptions o;
    o.dataDir = shared;
    o.remoteConfigJson = R"({"Version": ")" + t.device->app().version() + R"("})";
    std::string error;
    services = WireEmbeddedServices(*t.device, o, &error);
    EXPECT_TRUE(services) << error;
    owner = &t.world().CreateObject("ChatOwner");
  }
  BackendClient& backend() { return *t.device->FindSubsystem<BackendClient>(); }
  // The display name set here is what Befriend looks up and what the chat connects under, so this
  // must run before either. The callback writes to a local, and the frames run here are what let
  // it arrive before the check.
  void SignIn() {
    bool done = false;
    backend().SignInByCustomIdentifier("device-" + name, true, [&](const LoginResult&) { done = true; }, nullptr);
    t.Frames(1);
    backend().UpdateDisplayName(name, [&](const UpdateDisplayNameResult&) {}, nullptr);
    t.Frames(1);
    ASSERT_TRUE(done);
  }
  // Adds one direction only: a test that wants mutual friends calls it on both players, after the
  // other one has its name.
  void Befriend(const std::string& other) {
    backend().AddFriend({FriendIdKind::DisplayName, other}, nullptr, nullptr);
    t.Frames(1);
  }
  // Made on first use and kept, so repeated calls reach the same connection. Once a test resets
  // client, another call here would make a new one.
  ChatClient& Chat() {
    if (!client) client = t.device->FindSubsystem<ChatService>()->NewClient(recorder, *owner);
    return *client;
  }

  std::string name;
  TestDevice t;
  std::optional<EmbeddedServices> services;
  SceneObject* owner = nullptr;
  ChatRecorder recorder;
  // Declared last and so destroyed first, while the recorder it reports to and the device it came
  // from still exist.
  std::unique_ptr<ChatClient> client;
};

class EmbeddedChat : public ::testing::Test {
 protected:
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      a->t.Frames(1);
      b->t.Frames(1);
    }
  }
  // Scopes end in the order they began.
  ~EmbeddedChat() override {
    b.reset();
    a.reset();
  }

  // Declared before the players, so the folder is there when they are built and outlives them
  // both.
  TempDir shared;
  std::unique_ptr<Player> a = std::make_unique<Player>(shared.path(), "Alpha");
  std::unique_ptr<Player> b = std::make_unique<Player>(shared.path(), "Bravo");
};

TEST_F(EmbeddedChat, FriendsSeeEachOtherAndTheirMessagesInTheDeliveryStep) {
  a->SignIn();
  b->SignIn();
  a->Befriend("Bravo");
  b->Befriend("Alpha");

  for (Player* p : {a.get(), b.get()}) {
    p->Chat().Connect({"brakmoor", "1", p->name});
    p->Chat().Subscribe({"channelA", "channelB"});  // asked for while connecting: sent once connected
    EXPECT_EQ(p->Chat().State(), ChatClientState::Connecting);
  }
  Frames(3);
  EXPECT_EQ(a->Chat().State(), ChatClientState::Connected);
  EXPECT_EQ(a->recorder.Take(), (std::vector<std::string>{"connected", "subscribed 2"}));
  b->recorder.Take();

  // Alpha watches before Bravo is online, Bravo after Alpha is. Each side still gets exactly one
  // status line.
  a->Chat().AddFriends({"Bravo"});
  a->Chat().SetOnlineState(kPresenceOnline);
  b->Chat().AddFriends({"Alpha"});
  b->Chat().SetOnlineState(kPresenceOnline);
  a->Chat().SendPrivateMessage("Bravo", "hello");
  EXPECT_TRUE(b->recorder.lines.empty());  // never inside the call
  Frames(2);
  // The sender is told its own message too, so the same message line stands on both sides.
  EXPECT_EQ(a->recorder.Take(), (std::vector<std::string>{"status Bravo 2", "message Alpha hello"}));
  EXPECT_EQ(b->recorder.Take(), (std::vector<std::string>{"status Alpha 2", "message Alpha hello"}));

  b->client.reset();  // the client goes, and with it the connection
  Frames(2);
  EXPECT_EQ(a->recorder.Take(), std::vector<std::string>{"status Bravo 0"});
}

TEST_F(EmbeddedChat, AConnectionUnderAnotherNameOrWithoutSignInIsRefused) {
  a->SignIn();
  b->Chat().Connect({"brakmoor", "1", "Bravo"});  // b has not signed in
  a->Chat().Connect({"brakmoor", "1", "Bravo"});  // a's ticket is Alpha's
  // Sent while the connection is still being decided. The refusal ends it, and the message gets no
  // line of its own.
  a->Chat().SendPrivateMessage("Bravo", "as you");
  Frames(2);
  EXPECT_EQ(b->recorder.Take(), (std::vector<std::string>{"refused BadTicket", "disconnected Refused"}));
  EXPECT_EQ(a->recorder.Take(), (std::vector<std::string>{"refused WrongUser", "disconnected Refused"}));
  EXPECT_EQ(a->Chat().State(), ChatClientState::Disconnected);

  // With the connection ended a message is not kept for later but answered with a refusal.
  a->Chat().SendPrivateMessage("Bravo", "after");
  Frames(1);
  EXPECT_EQ(a->recorder.Take(), std::vector<std::string>{"refused NotConnected"});
}

}  // namespace
}  // namespace brakmoor::test
