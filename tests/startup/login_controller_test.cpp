// Sign-in in the first scene, on the embedded services.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/slider.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "services/backend/embedded_client.h"
#include "services/embedded_services.h"
#include "state/game_manager.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

struct SignIn : ::testing::Test {
  test::TestDevice t{test::GameCatalog(), 1.0f / 60, 3};
  std::shared_ptr<EmbeddedBackendClient> backend;

  // `settings`: the sign-in settings of the data folder (the local accounts).
  void Wire(const std::string& settings = "{}") {
    std::filesystem::create_directories(t.dir.path() / "backend");
    std::ofstream(t.dir.path() / "backend" / "signin.json") << settings;
    std::string error;
    EmbeddedServicesOptions o;
    o.dataDir = t.dir.path();
    o.remoteConfigJson = R"({"Version": ")" + t.device->app().version() + R"("})";
    auto s = WireEmbeddedServices(*t.device, o, &error);
    ASSERT_TRUE(s) << error;
    backend = s->backend;
  }
  std::string Status() { return t.world().FindAny("ErrorMessage")->FindComponent<Label>()->text; }
  // Frames until the menu is the active scene (or the limit).
  bool ReachMenu(int limit = 60) {
    for (int i = 0; i < limit && t.device->scenes().activeBuildIndex() != 1; ++i) t.Frames(1);
    return t.device->scenes().activeBuildIndex() == 1;
  }
  std::int32_t BackendStat(const char* name) {
    std::int32_t v = -1;
    backend->ReadPlayerStatistics(
        [&](const StatisticsResult& r) {
          v = 0;
          for (const auto& s : r.statistics)
            if (s.statisticName == name) v = s.value;
        },
        nullptr);
    t.Frames(1);
    return v;
  }
  void Tap(const char* name) {
    std::string why;
    ASSERT_TRUE(t.device->Subsystem<Input>().Tap(*t.world().Find(name), &why)) << name << ": " << why;
  }
};

TEST_F(SignIn, AGuestIsSignedInWithoutInputAndReachesTheMenu) {
  Wire();
  t.device->Boot();
  ASSERT_TRUE(ReachMenu());
  GameManager& hub = *GameManager::Instance();
  EXPECT_EQ(t.device->prefs().ReadInt("AuthType", -1), 2);
  EXPECT_EQ(hub.displayName, "");  // a new player has none; the menu asks for one
  t.Frames(3);
  EXPECT_FALSE(hub.GettingData);
  EXPECT_EQ(hub.GameCounter, 0);  // a new guest: counted on the backend only
  EXPECT_EQ(BackendStat("GameCounter"), 1);
  EXPECT_TRUE(t.log().Contains(backend->playerId()));
}

TEST_F(SignIn, TheSignInCounterAtItsLargestStaysThere) {
  Wire();
  // The guest's account, already counted as often as a count can go.
  auto guest = backend->core().SignInByCustomIdentifier(t.device->app().deviceUniqueIdentifier(), true);
  ASSERT_TRUE(guest.ok());
  ASSERT_TRUE(backend->core()
                  .CallServerFunction(guest.value().sessionTicket, "UpdateGameCounter", R"({"gameCounter":2147483647})", false)
                  .ok());
  t.device->Boot();
  ASSERT_TRUE(ReachMenu());
  t.Frames(3);
  EXPECT_EQ(GameManager::Instance()->GameCounter, 2147483647);
  EXPECT_EQ(BackendStat("GameCounter"), 2147483647);
  EXPECT_TRUE(t.log().Contains("GameCounter set to 2147483647"));
}

TEST_F(SignIn, TheStatusLineFollowsTheGuestSignIn) {
  Wire();
  backend->FailNextCalls("SignInByCustomIdentifier", 2);
  t.device->Boot();
  std::vector<std::string> seen;
  for (int i = 0; i < 40 && t.device->scenes().activeBuildIndex() != 1; ++i) {
    t.Frames(1);
    if (auto* o = t.world().Find("ErrorMessage"); o && (seen.empty() || seen.back() != Status()))
      seen.push_back(Status());
  }
  const std::vector<std::string> expected = {"GUEST: LOGIN INSTANTIATED",
                                             "GUEST: LOGIN FAILED, RETRY. The service is unavailable",
                                             "LOADING LEVEL"};
  EXPECT_EQ(seen, expected);
}

TEST_F(SignIn, TheSliderReachesOneWhenTheLoadIsReady) {
  Wire();
  t.device->Boot();
  Slider* slider = nullptr;
  for (int i = 0; i < 60 && t.device->scenes().activeBuildIndex() != 1; ++i) {
    if (auto* o = t.world().FindAny("LoadingSlider")) slider = o->FindComponent<Slider>();
    const float before = slider ? slider->value() : 0;
    t.Frames(1);
    if (t.device->scenes().activeBuildIndex() == 1) {
      EXPECT_FLOAT_EQ(before, 1.0f);
    }
  }
  EXPECT_EQ(t.device->scenes().activeBuildIndex(), 1);
}

TEST_F(SignIn, ACancelledFacebookDialogChangesNothingElse) {
  Wire();  // no Facebook account configured: the dialog is cancelled
  backend->SetLatency(10);  // the guest sign-in stays in flight meanwhile
  t.device->Boot();
  t.Frames(6);
  Tap("FacebookSignIn");
  t.Frames(1);  // the tap lands
  EXPECT_EQ(Status(), "END OF FACEBOOK");
  t.Frames(1);  // the dialog answers
  EXPECT_EQ(Status(), "FACEBOOK: LOGIN CANCELLED");
  t.Frames(3);
  EXPECT_FALSE(t.world().Find("LoginPanel"));
  EXPECT_TRUE(t.world().Find("Loggin"));  // the guest sign-in still waits
  EXPECT_FALSE(t.device->prefs().Has("AuthType"));
}

TEST_F(SignIn, GoogleWithAConfiguredAccount) {
  Wire(R"({"googleAccount": "rook@brakmoor.example"})");
  backend->FailNextCalls("SignInByCustomIdentifier", EmbeddedBackendClient::kAlways);  // the guest keeps failing
  t.device->Boot();
  t.Frames(6);
  Tap("GoogleSignIn");
  ASSERT_TRUE(ReachMenu());
  EXPECT_EQ(t.device->prefs().ReadInt("AuthType", -1), 0);
}

TEST_F(SignIn, WithoutAGoogleAccountTheChoicePanelOpens) {
  Wire();
  backend->SetLatency(0.2);
  t.device->Boot();
  t.Frames(6);
  Tap("GoogleSignIn");
  t.Frames(2);  // the tap lands, then the client answers
  EXPECT_EQ(Status(), "GOOGLE: LOGIN FAILED, RETRY");
  EXPECT_TRUE(t.world().Find("LoginPanel"));
}

TEST_F(SignIn, ABackendRefusalOfASocialSignInFallsBackToAGuest) {
  Wire(R"({"googleAccount": "rook@brakmoor.example"})");
  backend->SetLatency(10);  // the first guest sign-in stays in flight
  t.device->Boot();
  t.Frames(6);
  backend->SetLatency(0);
  backend->FailNextCalls("SignInByGoogle", 1);
  Tap("GoogleSignIn");
  t.Frames(3);  // tap, authentication, refusal
  EXPECT_EQ(Status(), "The service is unavailable");
  EXPECT_FALSE(t.world().Find("LoginPanel"));
  ASSERT_TRUE(ReachMenu());  // the new guest sign-in
  EXPECT_EQ(t.device->prefs().ReadInt("AuthType", -1), 2);
}

}  // namespace
}  // namespace brakmoor
