#include "combat/weapons/rifle_state.h"

#include <utility>

#include "combat/weapons/weapon_table.h"
#include "platform/game_object.h"
#include "state/game_manager.h"

namespace brakmoor {

void RifleState::OnCreate() {
  const GameManager* hub = GameManager::Instance();
  const RifleRow* row = RifleRowOf(weaponIndex_);
  if (!hub || !row) return;
  const RifleStats s = row->read(*hub);
  damage = s.damage;
  fireRate = s.fireRate;
  clipSize = s.clipSize;
}

namespace {

template <int... I>
RifleState* AddOf(GameObject& model, int weaponIndex, std::integer_sequence<int, I...>) {
  RifleState* added = nullptr;
  ((weaponIndex == I ? (added = &model.AddComponent<RifleStateOf<I>>(), true) : false) || ...);
  return added;
}

}  // namespace

RifleState* AddRifleState(GameObject& model, int weaponIndex) {
  return AddOf(model, weaponIndex, std::make_integer_sequence<int, kRifleCount>{});
}

}  // namespace brakmoor
