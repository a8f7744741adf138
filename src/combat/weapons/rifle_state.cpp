/*
 * Fills a rifle model's stats from the hub once, at creation, so a later change in the hub does
 * not reach a model that already has them. AddRifleState checks the index before attaching,
 * because the constructor takes any number.
 */
#include "combat/weapons/rifle_state.h"

#include "platform/scene_object.h"
#include "state/game_manager.h"
#include "state/rifle_catalogue.h"

namespace brakmoor {

std::string_view RifleState::name() const {
  const RifleRow* row = RifleRowOf(weaponIndex_);
  return row ? row->statComponent : std::string_view{};
}

void RifleState::OnCreate() {
  const GameManager* hub = GameManager::Instance();
  if (!hub || !RifleRowOf(weaponIndex_)) return;
  const RifleStats s = StatsOf(*hub, weaponIndex_);
  damage = s.damage;
  fireRate = s.fireRate;
  clipSize = s.clipSize;
}

RifleState* AddRifleState(SceneObject& model, int weaponIndex) {
  if (!RifleRowOf(weaponIndex)) return nullptr;
  return &model.Attach<RifleState>(weaponIndex);
}

}  // namespace brakmoor
