// The pre-match lobby with several devices in one process: every member spawns its own
// avatar at its spawn point and sees the others', the room host's countdown reaches every
// label and ends in the match scene, the host can hold it, and leaving goes back to the menu
// once the room is left.

#include <cmath>
#include <cstdio>

#include "multiplayer/lobby_player.h"
#include "multiplayer/player_lobby_manager.h"
#include "multiplayer/player_room_manager.h"
#include "platform/camera.h"
#include "platform/ui/joystick.h"
#include "support/menu_phones.h"

namespace brakmoor::test {
namespace {

TEST(SpawnPoints, MembersOneToTwentyHaveTheirOwnPointAndLaterOnesShareTheLast) {
  const std::pair<std::int32_t, std::size_t> cases[] = {{1, 0}, {2, 1}, {20, 19}, {21, 20}, {22, 20}, {0, 20}};
  for (auto [member, point] : cases) EXPECT_EQ(SpawnPointOf(member), point) << member;
  EXPECT_EQ(AvatarTemplateOf({}, 4), 0u);
  EXPECT_EQ(AvatarTemplateOf({{"Player", std::int32_t{2}}}, 4), 2u);
  EXPECT_EQ(AvatarTemplateOf({{"Player", std::int32_t{9}}}, 4), 0u);  // names no template
}

class Lobby : public MenuPhones {
 protected:
  // Two phones meet in a default room and reach the lobby.
  void Meet(Phone& a, Phone& b) {
    for (Phone* p : {&a, &b}) {
      OpenMultiplayer(*p);
      p->Tap("QuickMatchButton");
      ASSERT_TRUE(Until([&] { return p->client().InRoom(); }));
    }
    ASSERT_TRUE(Until([&] { return a.Scene() == "PlayersLobby" && b.Scene() == "PlayersLobby"; }));
    ASSERT_TRUE(Until([&] { return Avatars(a).size() == 2 && Avatars(b).size() == 2; }));
  }
  static std::vector<LobbyPlayerController*> Avatars(Phone& p) {
    return p.world().FindAllInWorld<LobbyPlayerController>(true);
  }
  static LobbyPlayerController* Own(Phone& p) {
    for (LobbyPlayerController* c : Avatars(p))
      if (auto info = p.client().InfoOf(c->sceneObject()); info && info->ownedHere) return c;
    return nullptr;
  }
  static SceneObject& Control(Phone& p, const std::string& name) {
    return Own(p)->sceneObject().transform().Find("GamePlay UI/" + name)->sceneObject();
  }
  static std::size_t MatchAvatars(Phone& p) {
    std::size_t n = 0;
    for (SceneObject* o : p.world().RootObjects())
      for (const char* name : kMatchAvatarTemplates)
        if (o->name() == name) ++n;
    return n;
  }
  static std::string Countdown(Phone& p) { return p.Text("CountDownText"); }
};

TEST_F(Lobby, AvatarsSpawnAtTheirPointsAndTheHostsCountdownEndsInTheMatch) {
  Phone& host = AddPhone();
  Phone& guest = AddPhone();
  Meet(host, guest);
  for (Phone* p : {&host, &guest}) {
    LobbyPlayerController* own = Own(*p);
    ASSERT_NE(own, nullptr);
    const std::size_t point = SpawnPointOf(p->client().LocalMemberNumber());
    DeviceScope scope(*p->t->device);
    const Vector3 expected = PlayerLobbyManager::Instance()->PlayerPosition[point]->transform().position();
    EXPECT_LT((own->transform().position() - expected).magnitude(), 0.01f);
    EXPECT_TRUE(own->GamePlayUI->activeFlag());
    for (LobbyPlayerController* other : Avatars(*p)) {
      if (other == own) continue;
      EXPECT_FALSE(other->GamePlayUI->activeFlag()) << "another member's controls are hidden";
    }
    EXPECT_FALSE(own->PlayerTeamText->sceneObject().activeFlag());  // a default room shows no names
  }

  Frames(30);
  // Both labels follow the host's count, one decimal digit.
  const std::string shown = Countdown(guest);
  ASSERT_FALSE(shown.empty());
  const float left = std::stof(shown);
  EXPECT_LT(left, 20.0f);
  EXPECT_GT(left, 18.0f);
  char digits[16];
  std::snprintf(digits, sizeof digits, "%.1f", static_cast<double>(left));
  EXPECT_EQ(shown, digits);

  // The host holds the count: every label stops; pressing again lets it run on.
  host.Tap(Control(host, "PauseCountButton"));
  Frames(3);
  const std::string held = Countdown(guest);
  Frames(30);
  EXPECT_EQ(Countdown(guest), held);
  EXPECT_EQ(Countdown(host), held);
  guest.Tap(Control(guest, "PauseCountButton"));  // not the host: nothing changes
  Frames(30);
  EXPECT_EQ(Countdown(guest), held);
  host.Tap(Control(host, "PauseCountButton"));
  Frames(30);
  EXPECT_LT(std::stof(Countdown(guest)), std::stof(held));

  ASSERT_TRUE(Until([&] { return host.Scene() == "PlayerRoom" && guest.Scene() == "PlayerRoom"; }, 60 * 21));
  EXPECT_TRUE(host.Logged("CallingPlayeRoom"));
  EXPECT_FALSE(guest.Logged("CallingPlayeRoom"));

  // The match: the room is closed and hidden, each device counts both members and shows
  // both avatars, its own at its spawn point.
  ASSERT_TRUE(Until([&] { return MatchAvatars(host) == 2 && MatchAvatars(guest) == 2; }));
  EXPECT_FALSE(host.client().ThisRoom()->open);
  EXPECT_FALSE(guest.client().ThisRoom()->listed);
  for (Phone* p : {&host, &guest}) {
    DeviceScope scope(*p->t->device);
    PlayerRoomManager& manager = *PlayerRoomManager::Instance();
    EXPECT_EQ(manager.TotalPlayer, 2);
    EXPECT_EQ(manager.RankingPlayer, 2);
    ASSERT_TRUE(manager.MiniMapCamera && manager.MaxMapCamera);
    EXPECT_FALSE(manager.MaxMapCamera->sceneObject().activeFlag());
  }

  // A member whose connection ends goes back to the menu; the other's match goes on.
  guest.client().Disconnect();
  ASSERT_TRUE(Until([&] { return guest.Scene() == "MainMenu"; }));
  EXPECT_FALSE(guest.Logged("Room service: LeaveRoom refused in state Disconnected"))
      << "a lost connection has left the room already";
  EXPECT_EQ(host.Scene(), "PlayerRoom");
  EXPECT_TRUE(Until([&] { return MatchAvatars(host) == 1; }));
}

// The avatars of the other members follow their owners' stream; when the host leaves, the
// next member takes over the countdown from 20 s and its count ends in the match.
TEST_F(Lobby, OthersSeeEachAvatarWalkAndANewHostCountsAgainFromTwenty) {
  Phone& host = AddPhone();
  Phone& guest = AddPhone();
  Meet(host, guest);
  Phone& late = AddPhone();
  OpenMultiplayer(late);
  late.Tap("QuickMatchButton");
  ASSERT_TRUE(Until([&] { return late.Scene() == "PlayersLobby" && Avatars(late).size() == 3; }));
  LobbyPlayerController* walker = Own(guest);
  {
    DeviceScope scope(*guest.t->device);
    guest.t->device->Subsystem<Input>().HoldJoystick(*walker->joystick, {0, 1});
  }
  Frames(60 * 5);
  {
    DeviceScope scope(*guest.t->device);
    guest.t->device->Subsystem<Input>().HoldJoystick(*walker->joystick, {0, 0});
  }
  Frames(20);
  const Vector3 there = walker->transform().position();
  for (Phone* viewer : {&host, &late}) {
    bool seen = false;
    for (LobbyPlayerController* c : Avatars(*viewer))
      if (auto info = viewer->client().InfoOf(c->sceneObject());
          info && info->ownerNumber == guest.client().LocalMemberNumber()) {
        seen = true;
        const Vector3 shown = c->transform().position();
        EXPECT_LT(std::hypot(shown.x - there.x, shown.z - there.z), 0.05f);
      }
    EXPECT_TRUE(seen);
  }
  const float before = std::stof(Countdown(guest));
  EXPECT_LT(before, 15.0f);

  host.Tap(Control(host, "LeaveLobbyButton"));
  ASSERT_TRUE(Until([&] { return guest.client().IsHost(); }));
  Frames(10);
  EXPECT_GT(std::stof(Countdown(guest)), 19.0f) << "the new host starts again";
  EXPECT_GT(std::stof(Countdown(late)), 19.0f);
  ASSERT_TRUE(Until([&] { return guest.Scene() == "PlayerRoom" && late.Scene() == "PlayerRoom"; }, 60 * 21));
  EXPECT_TRUE(guest.Logged("CallingPlayeRoom"));
  EXPECT_TRUE(guest.Logged("UnexpectedMethodCall"));
}

// While the host holds the count no new "Counting" goes out: a member who arrives then has
// only the room cache, replayed in the order it was sent, and so shows the held value.
TEST_F(Lobby, AMemberArrivingWhileTheCountIsHeldShowsTheHeldValue) {
  Phone& host = AddPhone();
  Phone& guest = AddPhone();
  Meet(host, guest);
  ASSERT_TRUE(host.client().IsHost());
  Frames(30);
  host.Tap(Control(host, "PauseCountButton"));
  Frames(3);
  const std::string held = Countdown(host);
  ASSERT_LT(std::stof(held), 19.5f);
  Phone& late = AddPhone();
  OpenMultiplayer(late);
  late.Tap("QuickMatchButton");
  ASSERT_TRUE(Until([&] { return late.Scene() == "PlayersLobby" && Avatars(late).size() == 3; }));
  Frames(2);
  EXPECT_EQ(Countdown(late), held);
  EXPECT_EQ(Countdown(guest), held);
}

TEST_F(Lobby, LeavingGoesBackToTheMenuOnceTheRoomIsLeftAndTheHostLeftAloneWaits) {
  Phone& host = AddPhone();
  Phone& guest = AddPhone();
  Meet(host, guest);
  Frames(30);
  guest.Tap(Control(guest, "LeaveLobbyButton"));
  Frames(1);
  EXPECT_TRUE(guest.Logged("LeavingRoom"));
  EXPECT_EQ(guest.Scene(), "PlayersLobby");
  ASSERT_TRUE(Until([&] { return guest.Scene() == "MainMenu" && !guest.client().InRoom(); }));
  // The host stays; the guest's avatar is gone from its lobby.
  EXPECT_EQ(host.Scene(), "PlayersLobby");
  EXPECT_TRUE(Until([&] { return Avatars(host).size() == 1; }));
  // Alone, the host's count waits where it stood: no match of one is started.
  const std::string held = Countdown(host);
  Frames(60 * 22);
  EXPECT_EQ(host.Scene(), "PlayersLobby");
  EXPECT_EQ(Countdown(host), held);
  EXPECT_FALSE(host.Logged("CallingPlayeRoom"));
  // Someone joins: the count runs on from there and ends in the match.
  OpenMultiplayer(guest);
  guest.Tap("QuickMatchButton");
  ASSERT_TRUE(Until([&] { return guest.Scene() == "PlayersLobby"; }));
  Frames(60);
  EXPECT_LT(std::stof(Countdown(guest)), std::stof(held));
  EXPECT_TRUE(Until([&] { return host.Scene() == "PlayerRoom" && guest.Scene() == "PlayerRoom"; }, 60 * 21));
}

// A fast display (the frame rate uncapped) sends no more than a slow one: the lobby at 1,000
// frames a second keeps every member connected and ends in the match.
TEST_F(Lobby, AtAThousandFramesASecondTheCountdownStaysWithinTheServicesRate) {
  frameStep = 1.0f / 1000;
  Phone& host = AddPhone();
  Phone& guest = AddPhone();
  Meet(host, guest);
  ASSERT_TRUE(Until([&] { return host.Scene() == "PlayerRoom" && guest.Scene() == "PlayerRoom"; }, 1000 * 21));
  for (Phone* p : {&host, &guest}) {
    EXPECT_TRUE(p->client().InRoom());
    EXPECT_FALSE(p->Logged("Too many invalid messages"));
  }
}

}  // namespace
}  // namespace brakmoor::test
