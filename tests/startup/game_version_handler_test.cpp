/*
 * Boots a simulated device with a chosen app version, remote configuration and network state,
 * steps it by frames and checks which screen the start scene shows. Boot puts the services in
 * place before it starts the device, and the tests then look at moments before and after the fetch
 * completes. Equal versions lead to sign-in, a different or missing version to an update offer,
 * and a failed fetch to an error message. The backend's database is read separately to see whether
 * an account was really made.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "services/backend/embedded_client.h"
#include "services/backend/storage.h"
#include "services/remote_config/embedded_remote_config.h"
#include "startup/game_version_handler.h"
#include "state/game_manager.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

// The defaults describe a start that succeeds: both versions are equal and the fetch works. A test
// overrides just the field it is about.
struct Start {
  std::string appVersion = "1.0.0";
  std::string config = R"({"Version": "1.0.0", "UpdateLink": "https://brakmoor.example/download",
                           "RateUsLink": "https://brakmoor.example/rate"})";
  bool offline = false;
  bool fetchFails = false;
  // With 3 frames, a test that runs one frame looks at the check in progress, and one that runs
  // six looks at its result.
  int fetchFrames = 3;
};

struct VersionCheck : ::testing::Test {
  std::unique_ptr<test::TestDevice> t;

  // May be called several times in one test, once per case; each call replaces the whole device.
  void Boot(const Start& s) {
    t.reset();  // one device at a time: its scope makes it current
    t = std::make_unique<test::TestDevice>(test::GameCatalog(), 1.0f / 60, 1);
    Device& d = *t->device;
    d.app().SetVersion(s.appVersion);
    if (s.offline) d.app().SetReachability(Reachability::NotReachable);
    d.Provide<RemoteConfig>(std::make_shared<EmbeddedRemoteConfig>(d, RemoteConfigOptions{s.config, s.fetchFrames, s.fetchFails}));
    std::filesystem::create_directories(t->dir.path() / "backend");
    std::ofstream(t->dir.path() / "backend" / "signin.json") << "{}";
    std::string error;
    auto core = OpenSharedBackend(t->dir.path(), &error);
    ASSERT_TRUE(core) << error;
    // Answers come late: a sign-in reaches the backend at once, the menu never loads here.
    d.Provide<BackendClient>(std::make_shared<EmbeddedBackendClient>(d, std::move(core), EmbeddedBackendOptions{30}));
    // Comes last, so that the start scene finds the configuration and backend set above, not their
    // absence.
    d.Boot();
  }
  // What the backend holds: accounts, and events recorded for any of them.
  std::pair<std::size_t, std::size_t> AccountsAndEvents() {
    // Opens the database by itself and does not ask the client, whose answers are delayed by 30
    // frames. An account therefore shows here before the device has heard of it.
    std::string error;
    auto storage = backend::Storage::Open({backend::BackendDatabasePath(t->dir.path()), true}, &error);
    if (!storage) return {0, 0};  // never made: nothing in it
    std::size_t events = 0;
    const auto players = storage->Players();
    for (const auto& p : players) events += storage->Events(p.row).size();
    return {players.size(), events};
  }
  bool Shown(const char* name) { return t->world().Find(name) != nullptr; }
  // Uses FindAny where Shown uses Find, because the text is also read when the screen it belongs
  // to is no longer shown.
  std::string Message() { return t->world().FindAny("Message")->FindComponent<Label>()->text; }
  GameManager& hub() { return *GameManager::Instance(); }
};

TEST_F(VersionCheck, OfflineShowsTheTwoLineMessageAndNeverSignIn) {
  Boot({.offline = true});
  // Looks after every frame, since a sign-in screen that appeared briefly would be missed by one
  // check at the end.
  for (int i = 0; i < 30; ++i) {
    t->Frames(1);
    ASSERT_FALSE(Shown("LoginScreen"));
  }
  EXPECT_TRUE(Shown("VersionCheckScreen"));
  EXPECT_FALSE(Shown("UpdateScreen"));
  EXPECT_EQ(Message(), "INTERNET CONNECTION NOT FOUND.\n\nCONNECT TO THE INTERNET AND RESTART GAME.");
  // Without a connection the check has not been made, so the flag stays false and a later visit
  // cannot take it as done.
  EXPECT_FALSE(hub().IsVersionChecked);
  EXPECT_EQ(AccountsAndEvents(), std::make_pair(std::size_t{0}, std::size_t{0}));
}

TEST_F(VersionCheck, OutcomeByVersionAndFetch) {
  struct Case {
    const char* name;
    Start start;
    bool signIn;
    const char* message;
  };
  const Case cases[] = {
      {"equal versions", {}, true, ""},
      {"1.0 against 1.0.0", {.config = R"({"Version": "1.0"})"}, false, GameVersionHandler::kUpdateFound},
      {"versions are compared exactly", {.config = R"({"Version": "1.0.0 "})"}, false, GameVersionHandler::kUpdateFound},
      {"failed fetch", {.fetchFails = true}, false, GameVersionHandler::kCheckingError},
      // A configuration that is not an object of strings is a failed fetch, even with the right Version.
      {"not an object", {.config = R"(["1.0.0"])"}, false, GameVersionHandler::kCheckingError},
      {"a value that is not a string",
       {.config = R"({"Version": "1.0.0", "RateUsLink": 3})"},
       false,
       GameVersionHandler::kCheckingError},
      {"not JSON", {.config = "Version=1.0.0"}, false, GameVersionHandler::kCheckingError},
      {"no Version key", {.config = R"({"UpdateLink": "x"})"}, false, GameVersionHandler::kUpdateFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Boot(c.start);
    // One frame of the three that the fetch takes, so the check is still running.
    t->Frames(1);
    EXPECT_TRUE(Shown("NewVersionCheck"));  // checking until the fetch completes
    EXPECT_FALSE(Shown("LoginScreen"));
    // Six frames in all, which is past the end of the fetch.
    t->Frames(5);
    EXPECT_EQ(Shown("LoginScreen"), c.signIn);
    EXPECT_EQ(Shown("LoginController"), c.signIn);
    EXPECT_EQ(Shown("UpdateScreen"), !c.signIn);
    EXPECT_FALSE(Shown("NewVersionCheck"));
    EXPECT_EQ(Message(), c.message);
    // True after a failed fetch as well: the flag says that the check has finished, not that the
    // version was right.
    EXPECT_TRUE(hub().IsVersionChecked);
    // Nobody is signed in behind an update offer.
    EXPECT_EQ(AccountsAndEvents().first, c.signIn ? 1u : 0u);
  }
}

TEST_F(VersionCheck, CopiesTheLinksAndLeavesMissingOnesAbsent) {
  Boot({});
  t->Frames(6);
  EXPECT_EQ(hub().UpdateLink, "https://brakmoor.example/download");
  EXPECT_EQ(hub().RateUsLink, "https://brakmoor.example/rate");
  // A key missing from the configuration leaves the link without a value, which is different from
  // an empty string; the update button treats the two differently.
  EXPECT_FALSE(hub().FacebookLink.has_value());
}

TEST_F(VersionCheck, TheUpdateButtonByLink) {
  struct Case {
    const char* config;
    bool opens;
    bool manual;
  };
  // The version differs in all three, so only the link decides. A filled link is opened, an empty
  // one switches to the manual message and hides the offer, and a missing one does nothing.
  const Case cases[] = {
      {R"({"Version": "2.0", "UpdateLink": "https://brakmoor.example/download"})", true, false},
      {R"({"Version": "2.0", "UpdateLink": ""})", false, true},
      {R"({"Version": "2.0"})", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.config);
    Boot({.config = c.config});
    t->Frames(6);
    ASSERT_TRUE(Shown("UpdateScreen"));
    ::setenv("BRAKMOOR_NO_OPENER", "1", 1);
    std::string why;
    // Tap reports in `why` what kept it from reaching the button, and the frame after it lets the
    // press take effect.
    ASSERT_TRUE(t->device->Subsystem<Input>().Tap(*t->world().Find("UpdateButton"), &why)) << why;
    t->Frames(1);
    EXPECT_EQ(t->device->app().openedUrls().size(), c.opens ? 1u : 0u);
    EXPECT_EQ(Message(), c.manual ? GameVersionHandler::kManualUpdate : GameVersionHandler::kUpdateFound);
    EXPECT_EQ(Shown("UpdateScreen"), !c.manual);
  }
}

TEST_F(VersionCheck, DecliningTheUpdateQuits) {
  Boot({.config = R"({"Version": "2.0"})"});
  t->Frames(6);
  t->device->Subsystem<Input>().Tap(*t->world().Find("DeclineButton"));
  // The quit request is looked for after a frame, once the tap has been handled.
  t->Frames(1);
  EXPECT_TRUE(t->device->quitRequested());
}

TEST_F(VersionCheck, StartsAreCountedUnlessTheRatePromptIsOff) {
  Boot({});
  t->Frames(1);
  EXPECT_EQ(t->device->prefs().ReadInt("RateCounter"), 1);
  EXPECT_EQ(t->device->prefs().ReadInt("RateType"), 0);
  // A value that the first start could not have left, so any further counting would show as 8. The
  // type of -1 is what turns the counting off.
  t->device->prefs().WriteInt("RateCounter", 7);
  t->device->prefs().WriteInt("RateType", -1);
  t->device->scenes().LoadInBackground(0);  // the first scene again: the check does not repeat
  t->Frames(4);
  EXPECT_EQ(t->device->prefs().ReadInt("RateCounter"), 7);
}

TEST_F(VersionCheck, ASecondVisitGoesStraightToSignIn) {
  Boot({});
  t->Frames(6);
  // Leaves the start scene and returns to it. The result of the first check is held by the game
  // manager, which outlasts the scene, so the handler can skip the fetch.
  t->device->scenes().LoadInBackground(1);
  t->Frames(3);
  t->device->scenes().LoadInBackground(0);
  t->Frames(4);  // the load, then the handler's start
  EXPECT_TRUE(Shown("LoginScreen"));
  EXPECT_FALSE(Shown("NewVersionCheck"));
}

TEST_F(VersionCheck, ACompletionAfterTheSceneIsGoneTouchesNothing) {
  Boot({.fetchFrames = 20});
  t->device->scenes().LoadInBackground(1);  // leaves before the fetch completes
  t->Frames(10);
  EXPECT_FALSE(hub().IsVersionChecked);
  EXPECT_EQ(t->device->scenes().activeBuildIndex(), 1);
}

TEST_F(VersionCheck, TheSpinnerTurnsTwelveDegreesAFrameAndWraps) {
  Boot({.config = R"({"Version": "1.0.0"})"});
  auto* handler = t->world().FindFirstInWorld<GameVersionHandler>();
  t->Frames(1);
  // Despite its name, the field holds the current angle: it starts at 0 and grows by 12 a frame.
  EXPECT_FLOAT_EQ(handler->speed, 12);
  // One step below a full turn: 348 + 12 is 360, which wraps to 0.
  handler->speed = 348;
  t->Frames(1);
  EXPECT_FLOAT_EQ(handler->speed, 0);
  t->Frames(5);  // sign-in shown: the spinner's panel is hidden
  // Two frames had run before these five, so the fetch completes in the next one and the hidden
  // spinner stops. One more turn would have left 12 here.
  EXPECT_FLOAT_EQ(handler->speed, 0);
}

}  // namespace
}  // namespace brakmoor
