#pragma once
// A single-player level launched as the main menu launches it, from a fresh profile: the
// starting rifle at level 1 as its record is first written, no consumables, the chapter's
// enemy strength, the level name on the hub, then the level's scene loaded.

#include <string>

#include "combat/level/level_table.h"
#include "menu/player_inventory_ui.h"
#include "platform/device.h"
#include "platform/scene_loader.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "state/game_manager.h"
#include "support/level_device.h"
#include "support/test_device.h"

namespace brakmoor::test {

inline GameManager& FreshHub(TestDevice& t, int chapter, const std::string& level) {
  GameManager& hub = t.world().CreateObject("GameManager").Attach<GameManager>();
  SetCombatAssets(hub);
  t.Frames(1);
  hub.GettingData = false;
  hub.LoadWeaponAk101Data();
  PrepareLaunch(hub, chapter, level);
  return hub;
}

inline bool HasLevelScene(const std::string& level) {
  static const Catalog catalog = GameCatalog();
  return catalog.FindScene(LevelSceneName(level)) != nullptr;
}

// The hub, the scene, and the frames in which its manager spawns and the spawned start.
inline GameManager& LaunchFresh(TestDevice& t, const std::string& level) {
  const auto id = ParseLevelName(level);
  GameManager& hub = FreshHub(t, id ? id->chapter : 1, level);
  LoadLevelScene(t, level);
  return hub;
}

}  // namespace brakmoor::test
