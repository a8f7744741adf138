// The embedded client: results arrive in a later frame's delivery step (after the latency,
// on unscaled time), injected failures refuse calls without changing anything, and devices
// of one process share one backend.

#include <gtest/gtest.h>

#include "platform/world.h"
#include "services/backend/embedded_client.h"
#include "services/backend_fixture.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

struct ClientFixture : ::testing::Test {
  test::BackendFixture f;
  test::TestDevice d;  // 60 frames a second
  // Declared after the core and the device, so it is destroyed before them.
  std::unique_ptr<EmbeddedBackendClient> client;
  std::vector<std::string> seen;  // what was delivered, in order

  void SetUp() override { client = std::make_unique<EmbeddedBackendClient>(*d.device, f.core); }

  BackendErrorHandler Err(std::string tag) {
    return [this, tag](const BackendError& e) { seen.push_back(tag + " error " + e.report); };
  }
  void SignIn(const std::string& id = "device") {
    client->SignInByCustomIdentifier(
        id, true, [this](const LoginResult&) { seen.push_back("signed in"); }, Err("login"));
    // One frame is enough only while no latency is set, so tests call SignIn before SetLatency.
    d.Frames(1);
    ASSERT_EQ(seen.back(), "signed in");
    seen.clear();
  }
  void Update(const std::string& function, const std::string& member, int value) {
    // The inner braces make a JSON object with one member, such as {"goldAmount": 30}.
    ServerFunctionCall r{function, {{member, value}}, true};
    client->CallServerFunction(
        r, [this, function](const ServerFunctionResult&) { seen.push_back(function + " ok"); }, Err(function));
  }
  void ReadStats() {
    client->ReadPlayerStatistics(
        [this](const StatisticsResult& r) {
          std::string s = "stats";
          for (const auto& v : r.statistics) s += " " + v.statisticName + "=" + std::to_string(v.value);
          seen.push_back(s);
        },
        Err("stats"));
  }
};

TEST_F(ClientFixture, ResultsArriveInTheNextDeliveryStepNeverInsideTheCall) {
  client->SignInByCustomIdentifier(
      "device", true, [this](const LoginResult& r) { seen.push_back("id " + r.playerId); }, Err("login"));
  // The core runs in the same process, yet neither the handler nor the signed-in state may change
  // before the next frame.
  EXPECT_TRUE(seen.empty());
  EXPECT_FALSE(client->IsSignedIn());
  d.Frames(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "id " + client->playerId());
  EXPECT_TRUE(client->IsSignedIn());

  seen.clear();
  Update("UpdateGoldAmount", "goldAmount", 30);
  ReadStats();
  EXPECT_TRUE(seen.empty());
  d.Frames(1);
  // Both calls were made in one frame. They take effect and are delivered in call order, so the
  // read already sees the 30.
  EXPECT_EQ(seen, (std::vector<std::string>{"UpdateGoldAmount ok", "stats Gold=30"}));
}

TEST_F(ClientFixture, ACallMadeBeforeTheSignInResultArrivedHasNoTicket) {
  // Null handlers are allowed. The sign-in still takes effect on delivery, which is why the second
  // read below succeeds.
  client->SignInByCustomIdentifier("device", true, nullptr, nullptr);
  ReadStats();
  d.Frames(1);
  // Only the read left an entry, as the sign-in had no handlers to record one.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("NotSignedIn"), std::string::npos) << seen[0];
  ReadStats();
  d.Frames(1);
  EXPECT_EQ(seen.back(), "stats");
}

TEST_F(ClientFixture, LatencyHoldsResultsOnUnscaledTimeEvenWhenGameTimeIsFrozen) {
  SignIn();
  client->SetLatency(0.5);
  d.device->time().timeScale = 0;
  Update("UpdateDiamondAmount", "diamondAmount", 3);
  // 29 frames are about 0.483 s, just short of the 0.5 s latency. Two more make about 0.517 s, so
  // the test does not depend on how frame 30, right on the limit, is rounded.
  d.Frames(29);  // 29/60 s
  EXPECT_TRUE(seen.empty());
  d.Frames(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"UpdateDiamondAmount ok"}));
}

TEST_F(ClientFixture, FailingTheNextCallsOfAFunctionRefusesThemAndAppliesNothing) {
  SignIn();
  Update("UpdateGoldAmount", "goldAmount", 1);
  d.Frames(1);
  // The values 2 and 3 use up the two failures and 4 goes through, so the read at the end gives
  // Gold=4.
  client->FailNextCalls("UpdateGoldAmount", 2);
  seen.clear();
  for (int v : {2, 3, 4}) Update("UpdateGoldAmount", "goldAmount", v);
  Update("UpdateKnifeAmount", "knifeAmount", 9);  // other functions are untouched
  ReadStats();
  d.Frames(1);
  // Three gold answers, the knife and the read, in call order, with refusals keeping their place
  // among the successes.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_NE(seen[0].find("UpdateGoldAmount error UpdateGoldAmount failed (ServiceUnavailable)"), std::string::npos);
  EXPECT_NE(seen[1].find("error"), std::string::npos);
  EXPECT_EQ(seen[2], "UpdateGoldAmount ok");
  EXPECT_EQ(seen[3], "UpdateKnifeAmount ok");
  EXPECT_EQ(seen[4], "stats Gold=4 Knife=9");
}

TEST_F(ClientFixture, StatisticsReadsAndSignInsCanBeMadeToFail) {
  client->RefuseSignIns(1);
  client->SignInByCustomIdentifier("device", true, nullptr, Err("login"));
  d.Frames(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_NE(seen[0].find("SignInByCustomIdentifier failed (ServiceUnavailable)"), std::string::npos);
  EXPECT_FALSE(client->IsSignedIn());
  // The single refusal was spent on the attempt above, so the same device now gets in.
  SignIn();

  // Unlike a number, kAlways is not used up: reads go on failing until ClearFailures.
  client->FailStatisticsReads(EmbeddedBackendClient::kAlways);
  for (int i = 0; i < 3; ++i) ReadStats();
  d.Frames(1);
  ASSERT_EQ(seen.size(), 3u);
  for (const auto& s : seen) EXPECT_NE(s.find("stats error"), std::string::npos);
  client->ClearFailures();
  seen.clear();
  ReadStats();
  d.Frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"stats"}));
}

TEST_F(ClientFixture, ResultsForADestroyedOwnerAreDropped) {
  SignIn();
  client->SetLatency(0.05);  // a few frames: the object is gone by then
  SceneObject& panel = d.world().CreateObject("Panel");
  // The panel is passed as the call's owner, and it is destroyed while the answer is still held
  // back by the latency.
  client->ReadPlayerStatistics([this](const StatisticsResult&) { seen.push_back("delivered"); }, Err("stats"),
                              &panel);
  d.world().Destroy(panel);
  // Six frames are 0.1 s, twice the latency, so an empty list means that the answer was dropped
  // and is not merely late.
  d.Frames(6);
  EXPECT_TRUE(seen.empty());
  // The same call without an owner is delivered.
  client->ReadPlayerStatistics([this](const StatisticsResult&) { seen.push_back("delivered"); }, Err("stats"));
  d.Frames(6);
  EXPECT_EQ(seen, (std::vector<std::string>{"delivered"}));
}

TEST(EmbeddedBackend, DevicesOfOneProcessShareTheBackendOfAPath) {
  test::TempDir data;
  std::string error;
  auto one = OpenSharedBackend(data.path(), &error);
  ASSERT_TRUE(one) << error;
  // Another spelling of the same folder. It must lead to the same backend object, so the match
  // cannot rest on the path's raw text.
  auto two = OpenSharedBackend(data.path() / ".", &error);
  EXPECT_EQ(one.get(), two.get());

  test::TestDevice a, b;
  EmbeddedBackendClient ca(*a.device, one), cb(*b.device, two);
  ca.SignInByCustomIdentifier("phone-a", true, nullptr, nullptr);
  cb.SignInByCustomIdentifier("phone-b", true, nullptr, nullptr);
  a.Frames(1);
  // Each device delivers only in its own frames, and both clients need their sign-in delivered
  // before their next call has a ticket.
  b.Frames(1);
  cb.UpdateDisplayName("PhoneB", nullptr, nullptr);
  b.Frames(1);
  bool added = false;
  // The name was set through the other client, so finding it proves that the data is shared.
  // "phoneb" also shows that case is ignored.
  ca.AddFriend(
      {FriendIdKind::Username, "phoneb"}, [&](const AddFriendResult&) { added = true; }, nullptr);
  a.Frames(1);
  EXPECT_TRUE(added);

  // The sign-in key was made in the data folder, owner-only, on first use.
  EXPECT_TRUE(std::filesystem::exists(data.path() / "backend" / "signin.key"));
}

}  // namespace
}  // namespace brakmoor
