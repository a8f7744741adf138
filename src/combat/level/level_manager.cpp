/*
 * Picks the manager object to keep from the level name in the GameManager, with one list for
 * Campaign and one for Survival.
 */
#include "combat/level/level_manager.h"

#include "combat/level/level_table.h"
#include "platform/log.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {

void LevelManager::OnCreate() {
  const GameManager* hub = GameManager::Instance();
  const auto id = ParseLevelName(hub ? hub->level : std::string());
  if (id && id->chapter == 1 && !id->survival) {
    // Levels count from 1 and the lists from 0: Campaign level 3 gives index 2, while
    // survivalLevel stays -1.
    campaignLevel = id->level - 1;
  } else {
    log().Info("unexpectd error occur");
  }
  if (id && id->chapter == 1 && id->survival) {
    survivalLevel = id->level - 1;
  } else {
    log().Info("unexpectd error occur!");
  }
  // An index of -1 matches no entry, so every manager in that list is destroyed. This is how the
  // mode not being played is cleared out.
  auto keepOne = [this](auto& items, auto member, std::int32_t keep) {
    for (std::size_t k = 0; k < items.size(); ++k) {
      SceneObject* o = (items[k].*member).get();
      if (!o) continue;
      if (static_cast<std::int32_t>(k) == keep) {
        o->SetActive(true);
      } else {
        world().Destroy(*o);
      }
    }
  };
  keepOne(_campaignManagerItems.Item, &CampaignManagerItems::CampaignManager, campaignLevel);
  keepOne(_surivalManagerItems.Item, &SurivalManagerItems::SurvivalManager, survivalLevel);
}

}  // namespace brakmoor
