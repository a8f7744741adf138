// Every picture a shipped scene names exists: the menu with each of its panels open, every
// level, the lobby, the match and the results. The interface is written as a window writes it
// (a missing sprite is a "No image" line and a placeholder); and every image of the scene,
// shown or hidden, names a sprite the game draws or a camera's view.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "bot/launch.h"
#include "menu/menu_fixture.h"
#include "multiplayer/match/multi_player_health.h"
#include "multiplayer/player_room_manager.h"
#include "platform/camera.h"
#include "platform/ui/interface_writer.h"
#include "platform/render/rendering.h"
#include "platform/text/text_layout.h"
#include "platform/ui/ui_rect.h"
#include "platform/text/fonts.h"
#include "platform/ui/graphic.h"
#include "scenes/sprite_art.h"
#include "support/menu_phones.h"

namespace brakmoor::test {
namespace {

// Writes the device's interface at every Present, as the client's window does.
std::unique_ptr<InterfaceWriter> DrawInterface(Device& device) {
  std::string error;
  auto fonts = Fonts::Open(Fonts::kDefaultFolder, &error);
  EXPECT_TRUE(fonts) << error;
  if (!fonts) return nullptr;
  device.Subsystem<Rendering>().SetRenderer(std::make_shared<NullRenderer>());
  auto writer = std::make_unique<InterfaceWriter>(std::move(fonts), &GameSpriteArt);
  writer->Install(device);
  return writer;
}

// Draws the frame, then: no image was missing so far, and every image of the world names one
// there is.
void ExpectEveryImage(Device& device, const std::string& where) {
  SCOPED_TRACE(where);
  DeviceScope scope(device);
  device.Subsystem<Rendering>().Present();
  for (const LogLine& line : device.log().lines())
    EXPECT_FALSE(line.text.starts_with("No image for the sprite")) << line.text;
  std::set<std::string> views;
  for (Camera* camera : device.world().FindAllInWorld<Camera>(true)) views.insert(camera->targetTexture);
  static std::set<std::string> drawn;  // the sprites known to have art (each is painted once)
  for (Image* image : device.world().FindAllInWorld<Image>(true)) {
    const std::string& sprite = image->sprite;
    if (sprite.empty() || views.contains(sprite) || drawn.contains(sprite)) continue;
    if (GameSpriteArt(sprite))
      drawn.insert(sprite);
    else
      ADD_FAILURE() << image->sceneObject().name() << " names the sprite \"" << sprite << "\"";
  }
}

struct MenuImages : MenuFixture {};

TEST_F(MenuImages, TheMenuAndEachOfItsPanelsDrawOnlyImagesThereAre) {
  auto writer = DrawInterface(device());
  ReachMenu();
  ExpectEveryImage(device(), "the menu");
  for (const char* tab : {"StoreTab", "WeaponTab", "ConsumableTab", "CharacterTab", "MissionTab", "LeaderboardTab",
                          "FriendTab", "MessageTab", "SettingTab", "PlayerProfileTab", "CampaignButton", "SurvivalButton"}) {
    Tap(tab);
    Frames(3);
    ExpectEveryImage(device(), tab);
    Ui().AllTabClose();
    Frames(1);
  }
}

TEST(LevelImages, EveryLevelDrawsOnlyImagesThereAre) {
  for (bool survival : {false, true})
    for (int chapter = 1; chapter <= 6; ++chapter)
      for (int level = 1; level <= 6; ++level) {
        const std::string name = LevelName({chapter, level, survival});
        TestDevice t(GameCatalog());
        auto writer = DrawInterface(*t.device);
        LaunchFresh(t, name);
        t.Frames(2);
        ExpectEveryImage(*t.device, name);
      }
}

using OnlineImages = MenuPhones;

TEST_F(OnlineImages, TheLobbyTheMatchAndTheResultsDrawOnlyImagesThereAre) {
  Phone& a = AddPhone("Ranger");
  Phone& b = AddPhone("Hawk");
  std::vector<std::unique_ptr<InterfaceWriter>> writers;
  for (Phone* p : {&a, &b}) writers.push_back(DrawInterface(*p->t->device));
  for (Phone* p : {&a, &b}) {
    OpenMultiplayer(*p);
    p->Tap("QuickMatchButton");
    ASSERT_TRUE(Until([&] { return p->client().InRoom(); }));
  }
  ASSERT_TRUE(Until([&] { return a.Scene() == "PlayersLobby" && b.Scene() == "PlayersLobby"; }));
  Frames(10);
  for (Phone* p : {&a, &b}) ExpectEveryImage(*p->t->device, "the lobby");

  ASSERT_TRUE(Until([&] { return a.Scene() == "PlayerRoom" && b.Scene() == "PlayerRoom"; }, 60 * 25));
  ASSERT_TRUE(Until([&] { return b.world().FindAllInWorld<MultiPlayerHealth>(true).size() == 2; }));
  Frames(10);
  for (Phone* p : {&a, &b}) ExpectEveryImage(*p->t->device, "the match");
  {
    // The kill notice: two names of twenty letters read on its one line, inside its band, on
    // the screen and clear of the minimap.
    DeviceScope scope(*a.t->device);
    const Label& notice = *a.Object("PlayerStatusText").FindComponent<Label>();
    ScreenRect band, map, screen = CanvasOf(notice.sceneObject())->screenRect();
    ASSERT_TRUE(ScreenRectOf(notice.sceneObject(), &band));
    ASSERT_TRUE(ScreenRectOf(a.Object("MiniMap"), &map));
    const TextLayout line = LayOutText(writers[0]->atlas(), "Staff Sergeant Kowal Killed To Lieutenant Marisol",
                                       InterfaceWriter::StyleOf(notice, 1), {band.width(), band.height()});
    EXPECT_EQ(line.lines, 1);
    EXPECT_LE(line.width, band.width() - 20);
    EXPECT_TRUE(band.xMin >= screen.xMin && band.xMax <= screen.xMax && band.yMax <= screen.yMax);
    EXPECT_TRUE(band.xMin >= map.xMax || band.yMax <= map.yMin) << "the minimap is drawn over what it overlaps";
  }

  // b leaves for its results.
  {
    DeviceScope scope(*b.t->device);
    PlayerRoomManager::Instance()->LeaveRoomForResults();
  }
  ASSERT_TRUE(Until([&] { return b.Scene() == "PlayerGameplayCollection"; }, 60 * 10));
  Frames(10);
  ExpectEveryImage(*b.t->device, "the results");
}

}  // namespace
}  // namespace brakmoor::test
