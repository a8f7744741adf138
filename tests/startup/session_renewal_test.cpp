// Signing in again when the backend no longer knows the session: the same account, without
// asking, and the room service connected again; a sign-in that cannot be made stops and the
// multiplayer page says why.
#include "menu/menu_fixture.h"
#include "startup/session_renewal.h"

namespace brakmoor {
namespace {

struct Renewal : test::MenuFixture {
  // Ends the menu's session as an expiry does: the backend keeps a player's newest sessions only.
  void EndSession() {
    backend::Backend& core = backend->core();
    const std::string id = device().app().deviceUniqueIdentifier();
    for (std::size_t i = 0; i < backend::BackendOptions{}.maxSessionsPerPlayer; ++i)
      ASSERT_TRUE(core.SignInByCustomIdentifier(id, false).ok());
  }
  SessionRenewal& Kept() { return *SessionRenewal::Instance(); }
};

TEST_F(Renewal, ARefusedSessionSignsTheSameGuestInAgainAndTheRoomsReconnect) {
  ReachMenu();
  const std::string player = backend->playerId();
  const std::string ticket = backend->sessionTicket();
  ASSERT_EQ(Kept().way(), SessionRenewal::Way::Guest);
  EndSession();
  rooms->DropConnection();
  EXPECT_EQ(BackendStat("GameCounter"), -1) << "refused: the session is over";
  Frames(5);
  EXPECT_EQ(Kept().renewals(), 1);
  EXPECT_EQ(backend->playerId(), player);
  EXPECT_NE(backend->sessionTicket(), ticket);
  EXPECT_GE(BackendStat("GameCounter"), 1) << "the new session is the same player's";
  Frames(30);
  EXPECT_TRUE(rooms->IsReady());
  EXPECT_TRUE(device().log().Contains("Signed in again as " + player));
}

TEST_F(Renewal, ABackendOutOfReachIsTriedAgainAfterGrowingWaits) {
  ReachMenu();
  EndSession();
  backend->RefuseSignIns(2);  // the backend cannot be reached twice
  EXPECT_EQ(BackendStat("GameCounter"), -1);
  const auto start = std::chrono::steady_clock::now();
  while (Kept().renewals() == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) Frames(1);
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(Kept().renewals(), 1);
  EXPECT_GT(waited, SessionRenewal::kFirstWaitSeconds * 3 - 0.2) << "0.5 s, then 1 s";
  EXPECT_TRUE(Kept().refusal().empty());
}

// A player who signed in with Facebook and has since logged out of it there: the game cannot
// sign in again without asking, so it stops, and the multiplayer page says why.
TEST_F(Renewal, ASignInThatCannotBeMadeStopsAndTheMultiplayerPageSaysWhy) {
  ReachMenu();
  SessionRenewal::Keep(Hub()->sceneObject(), SessionRenewal::Way::Facebook);
  EndSession();
  EXPECT_EQ(BackendStat("GameCounter"), -1);
  Frames(5);
  EXPECT_FALSE(Kept().renewing());
  EXPECT_EQ(Kept().refusal(), "The Facebook login was cancelled");
  EXPECT_TRUE(device().log().Contains("Signing in again was refused, online play stops: the Facebook login was cancelled"));
  Tap("MultiplayerButton");
  EXPECT_TRUE(Active("ServiceNotice"));
  EXPECT_EQ(Text("ServiceNotice"), "SIGNING IN AGAIN WAS REFUSED: The Facebook login was cancelled");
  // Nothing more is tried: a lost room connection stays lost rather than being refused again.
  rooms->DropConnection();
  Frames(120);
  EXPECT_FALSE(rooms->IsReady());
  EXPECT_EQ(Kept().renewals(), 0);
}

}  // namespace
}  // namespace brakmoor
