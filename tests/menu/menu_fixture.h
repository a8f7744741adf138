#pragma once
// The real start: first scene, sign-in and the main menu, on the embedded services, with the
// game's own level scenes to launch.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "combat/level/level_table.h"
#include "menu/player_inventory_sfx.h"
#include "menu/player_inventory_ui.h"
#include "multiplayer/room_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/script/script_runner.h"
#include "platform/ui/binding.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/slider.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "scenes/ui_builder.h"
#include "services/backend/embedded_client.h"
#include "services/rooms/embedded_room_client.h"
#include "state/game_manager.h"
#include "support/embedded_game.h"
#include "support/test_device.h"

namespace brakmoor::test {

struct MenuFixture : ::testing::Test {
  std::unique_ptr<TestDevice> t = std::make_unique<TestDevice>(GameCatalog(), 1.0f / 60, 3);
  std::shared_ptr<EmbeddedBackendClient> backend;
  std::shared_ptr<EmbeddedRoomClient> rooms;

  Device& device() { return *t->device; }
  World& world() { return t->world(); }
  void Frames(int n) { t->Frames(n); }

  // The services the start runs on; a fixture may put the backend elsewhere.
  virtual std::optional<EmbeddedServices> WireServices(std::string* error) { return WireTestServices(*t, error); }
  void Wire() {
    std::string error;
    auto s = WireServices(&error);
    ASSERT_TRUE(s) << error;
    backend = s->backend;
    rooms = s->rooms;
  }
  // Boots and waits until the menu has its statistics and its room connection.
  void ReachMenu() {
    Wire();
    device().Boot();
    WaitForMenu();
  }
  void WaitForMenu() {
    for (int i = 0; i < 120 && !MenuReady(); ++i) Frames(1);
    ASSERT_TRUE(MenuReady());
    Frames(1);
  }
  bool MenuReady() {
    return device().scenes().activeBuildIndex() == 1 && !device().scenes().loading() && Hub() && !Hub()->GettingData &&
           device().FindSubsystem<RoomClient>() && device().FindSubsystem<RoomClient>()->IsReady();
  }

  GameManager* Hub() { return GameManager::Instance(); }
  PlayerInventoryUI& Ui() { return *world().FindFirstInWorld<PlayerInventoryUI>(); }
  RoomController& Rooms() { return *world().FindFirstInWorld<RoomController>(); }
  SoundSource& UiSound() { return *world().Find("MainMenu")->FindComponent<SoundSource>(); }
  // By name, or by a path whose first name is found anywhere.
  SceneObject& Object(const std::string& path) {
    SceneObject* o = world().FindAny(path);
    if (const auto slash = path.find('/'); !o && slash != std::string::npos)
      if (SceneObject* first = world().FindAny(path.substr(0, slash)))
        if (Transform* rest = first->transform().Find(path.substr(slash + 1))) o = &rest->sceneObject();
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  bool Active(const std::string& path) { return Object(path).activeInScene(); }
  std::string Text(const std::string& path) { return TextOf(Object(path)).value_or("<none>"); }
  // Taps a widget as a player would; the tap lands in the next frame.
  void Tap(const std::string& path) {
    std::string why;
    ASSERT_TRUE(device().Subsystem<Input>().Tap(Object(path), &why)) << path << ": " << why;
    Frames(1);
  }
  // Sets a statistic on the backend through the hub and waits for its read-back.
  void Give(Stat stat, std::int32_t amount) {
    Hub()->SendStatistic(stat, amount);
    Frames(3);
    ASSERT_EQ(Hub()->*FamilyOf(stat).mirror, amount);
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
    Frames(1);
    return v;
  }
  // The clips the menu's own sound source started since the last call.
  std::vector<std::string> SoundsPlayed() {
    std::vector<std::string> out;
    for (const auto& p : UiSound().history()) out.push_back(p.clip);
    UiSound().ClearHistory();
    return out;
  }
};

}  // namespace brakmoor::test
