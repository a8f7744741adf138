// Five players online, the first of them drawn in the window as its client draws it: the
// custom room's panel with its five members, the match with its controls, a kill notice, the
// first player's death and its results; and five players in a default room's lobby.
//
// BRAKMOOR_TEST_SHOTS=FOLDER writes a screenshot of each step there (match-01-room.png, ...),
// as the single-player playthrough does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "multiplayer/lobby_player.h"
#include "multiplayer/match/multi_player_health.h"
#include "multiplayer/match/multi_player_movement.h"
#include "platform/render/rendering.h"
#include "platform/text/fonts.h"
#include "platform/ui/interface_writer.h"
#include "scenes/sprite_art.h"
#include "support/menu_phones.h"
#include "window/gl_window.h"

namespace brakmoor::test {
namespace {

constexpr const char* kNames[] = {"Ranger", "Hawk", "Viper", "Nomad", "Falcon"};

class DrawnPhones : public MenuPhones {
 protected:
  std::unique_ptr<InterfaceWriter> writer;
  Phone* drawn = nullptr;
  int shots = 0;

  void SetUp() override { BRAKMOOR_NEED_WINDOW(); }
  void TearDown() override {
    while (!phones.empty()) phones.pop_back();  // the devices (and their drawing) before the writer
    writer.reset();
  }

  // Five phones at the menu, the first drawn in the window.
  void FivePhones() {
    for (const char* name : kNames) {
      Phone& p = AddPhone(name);
      if (drawn) continue;
      drawn = &p;
      GlWindow::Get().Attach(*p.t->device);
      std::string error;
      auto fonts = Fonts::Open(Fonts::kDefaultFolder, &error);
      ASSERT_TRUE(fonts) << error;
      writer = std::make_unique<InterfaceWriter>(std::move(fonts), &GameSpriteArt);
      writer->Install(*p.t->device);
    }
  }
  // The first phone's screen as it is now, when screenshots are asked for; no missing image
  // on the way.
  void Shot(const std::string& name) {
    Rendering& r = drawn->t->device->Subsystem<Rendering>();
    const char* folder = std::getenv("BRAKMOOR_TEST_SHOTS");
    Picture picture;
    std::string why;
    if (!folder) {
      EXPECT_TRUE(r.Capture(&picture, &why)) << why;
    } else {
      char number[24];
      std::snprintf(number, sizeof number, "match-%02d-", ++shots);
      EXPECT_TRUE(r.Screenshot(std::string(folder) + "/" + number + name + ".png", &why)) << why;
    }
    for (const LogLine& line : drawn->t->log().lines())
      EXPECT_FALSE(line.text.starts_with("No image for the sprite")) << name << ": " << line.text;
  }
  bool AllIn(const std::string& scene) {
    for (auto& p : phones)
      if (p->Scene() != scene) return false;
    return true;
  }
  static MultiPlayerHealth* HealthOf(Phone& viewer, Phone& owner) {
    const std::int32_t number = owner.client().LocalMemberNumber();
    for (MultiPlayerHealth* h : viewer.world().FindAllInWorld<MultiPlayerHealth>(true))
      if (auto info = viewer.client().InfoOf(h->sceneObject()); info && info->ownerNumber == number) return h;
    return nullptr;
  }
  // Hits from `attacker`'s device on `victim`'s avatar, as a bullet's judge sends them.
  void Hit(Phone& attacker, Phone& victim, float damage) {
    DeviceScope scope(*attacker.t->device);
    MultiPlayerHealth* target = HealthOf(attacker, victim);
    ASSERT_TRUE(target);
    attacker.client().RemoteCall(target->sceneObject(), "TakeDamage", CallTarget::OneMember,
                                 {damage, std::string("non-headshot"), attacker.client().LocalMemberNumber()},
                                 victim.client().LocalMemberNumber());
  }
};

TEST_F(DrawnPhones, ACustomRoomOfFivePlaysItsMatchToADeathAndTheResults) {
  FivePhones();
  Phone& a = *phones[0];
  CreateCustomRoom(a, "Five Friends");
  for (std::size_t i = 1; i < phones.size(); ++i) {
    JoinFromList(*phones[i], "Five Friends");
    ASSERT_TRUE(Until([&] { return phones[i]->client().InRoom(); }));
  }
  ASSERT_TRUE(Until([&] { return Members(a) == 5 && a.Active("StartButton"); }));
  Frames(5);
  EXPECT_EQ(a.Text("RoomPlayer"), "PLAYERS: 5 / 5");
  Shot("room");

  a.Tap("StartButton");
  ASSERT_TRUE(Until([&] {
    if (!AllIn("PlayerRoom")) return false;
    for (auto& p : phones)
      if (p->world().FindAllInWorld<MultiPlayerHealth>(true).size() != phones.size()) return false;
    return true;
  }, 600));
  Frames(30);
  Shot("hud");

  // One player kills another: the notice reaches every screen.
  Phone& b = *phones[1];
  Phone& c = *phones[2];
  for (int i = 0; i < 5; ++i) Hit(b, c, 20);
  ASSERT_TRUE(Until([&] { return a.Active("PlayerStatusText"); }, 60));
  EXPECT_EQ(a.Text("PlayerStatusText"), std::string(kNames[1]) + " Killed To " + kNames[2]);
  Frames(10);
  Shot("kill-notice");

  // The drawn player dies: it falls, then leaves for its results.
  for (int i = 0; i < 5; ++i) Hit(b, a, 20);
  ASSERT_TRUE(Until([&] { return HealthOf(a, a) && HealthOf(a, a)->playerDied; }, 60));
  Frames(20);
  Shot("death");
  ASSERT_TRUE(Until([&] { return a.Scene() == "PlayerGameplayCollection"; }, 60 * 6));
  Frames(30);
  Shot("results");
}

TEST_F(DrawnPhones, FivePlayersMeetInADefaultRoomsLobby) {
  FivePhones();
  for (auto& p : phones) {
    OpenMultiplayer(*p);
    p->Tap("QuickMatchButton");
    ASSERT_TRUE(Until([&] { return p->client().InRoom(); }));
  }
  ASSERT_TRUE(Until([&] {
    if (!AllIn("PlayersLobby")) return false;
    for (auto& p : phones)
      if (p->world().FindAllInWorld<LobbyPlayerController>(true).size() != phones.size()) return false;
    return true;
  }, 600));
  Frames(60);
  Shot("lobby");
}

}  // namespace
}  // namespace brakmoor::test
