#pragma once
// The consumables the player carries into a level, in the order of the player's consumable
// array (entry 3 the bazooka): the name of each one's stat component and its counts on the
// state hub. The rifles are the state's rifle catalogue (state/rifle_catalogue.h).

#include <cstdint>
#include <string_view>

namespace brakmoor {

class GameManager;

inline constexpr int kBazookaSlot = 3;  // the weapon slot after the three rifle slots

enum class Consumable { MedicineKit, Knife, Grenade, Bazooka };
struct ConsumableRow {
  std::string_view component;
  std::int32_t GameManager::*owned;    // the owned count on the state hub
  std::int32_t GameManager::*carried;  // the count carried in the level
};
const ConsumableRow& ConsumableRowOf(Consumable c);

}  // namespace brakmoor
