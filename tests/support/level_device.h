#pragma once
// A device with the state hub, set up the way the main menu leaves it before a level launch,
// that loads a single-player level by its level name and returns once the level's manager
// has spawned the character and the enemies.

#include <string>

#include "combat/level_table.h"
#include "menu/player_inventory_ui.h"
#include "platform/device.h"
#include "platform/scene_loader.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "state/game_manager.h"
#include "support/test_device.h"

namespace brakmoor::test {

struct LevelDevice {
  explicit LevelDevice(float step = 1.0f / 60.0f) : t(GameCatalog(), step) {
    GameObject& o = t.world().CreateObject("GameManager");
    hub = &o.AddComponent<GameManager>();
    SetCombatAssets(*hub);
    t.Frames(1);  // the hub's start step
    hub->GettingData = false;
  }

  // What the level launch does: the chapter's enemy strength, the level name, the scene of
  // the routing; then the frames until the manager and what it spawned have started.
  void Launch(const std::string& level) {
    const auto id = ParseLevelName(level);
    hub->CampChap = id ? id->chapter : 0;
    hub->SaveEnemyState();
    hub->LoadEnemyState();
    hub->level = level;
    const std::string scene = LevelSceneName(level);
    // Waits on the load itself: the scene may already be the active one.
    const auto load = t.device->scenes().LoadInBackground(scene);
    while (load && !load->isDone) t.Frames(1);
    t.Frames(2);
    player = t.world().FindWithTag("Player");
  }

  World& world() { return t.world(); }
  void Frames(int n) { t.Frames(n); }

  TestDevice t;
  GameManager* hub = nullptr;
  GameObject* player = nullptr;
};

}  // namespace brakmoor::test
