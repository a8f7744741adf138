#pragma once
// A device with the state hub, set up the way the main menu leaves it before a level launch,
// that loads a single-player level by its level name and returns once the level's manager
// has spawned the character and the enemies.

#include <string>

#include "combat/level/level_table.h"
#include "menu/player_inventory_ui.h"
#include "platform/device.h"
#include "platform/scene_loader.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "state/game_manager.h"
#include "support/test_device.h"

namespace brakmoor::test {

// What the level launch sets on the hub before the load: the chapter and its saved
// selection, the chapter's enemy strength, the level name.
inline void PrepareLaunch(GameManager& hub, int chapter, const std::string& level) {
  hub.CampChap = chapter;
  hub.SaveChapterSelection();
  hub.LoadChapterSelection();
  hub.SaveEnemyState();
  hub.LoadEnemyState();
  hub.level = level;
}

// Loads the scene the launch routes the level to, then runs the frames in which its manager
// spawns and the spawned start. Waits on the load itself: the scene may be the active one.
inline void LoadLevelScene(TestDevice& t, const std::string& level) {
  const auto load = t.device->scenes().LoadInBackground(LevelSceneName(level));
  while (load && !load->isDone) t.Frames(1);
  t.Frames(2);
}

struct LevelDevice {
  explicit LevelDevice(float step = 1.0f / 60.0f, std::uint64_t seed = 1) : t(GameCatalog(), step, 3, seed) {
    SceneObject& o = t.world().CreateObject("GameManager");
    hub = &o.Attach<GameManager>();
    SetCombatAssets(*hub);
    t.Frames(1);  // the hub's start step
    hub->GettingData = false;
  }

  void Launch(const std::string& level) {
    const auto id = ParseLevelName(level);
    PrepareLaunch(*hub, id ? id->chapter : 0, level);
    LoadLevelScene(t, level);
    player = t.world().FindTagged("Player");
  }

  World& world() { return t.world(); }
  void Frames(int n) { t.Frames(n); }

  TestDevice t;
  GameManager* hub = nullptr;
  SceneObject* player = nullptr;
};

}  // namespace brakmoor::test
