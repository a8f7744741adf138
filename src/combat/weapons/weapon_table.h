#pragma once
// The rifles by weapon index (0 to 16) and the consumables: for each, the name of its stat
// component, the state hub record it copies and, for rifles, how its fire sounds.

#include <array>
#include <cstdint>
#include <string_view>

namespace brakmoor {

class GameManager;

inline constexpr int kRifleCount = 17;
inline constexpr int kBazookaSlot = 3;  // the weapon slot after the three rifle slots

// The sound of a shot: a one-shot clip per shot, or a loop started by the first shot of a
// press (named after the PlayerAnimation operation that plays it).
enum class FireSound {
  RifleState1,
  RifleState2,
  RifleState3,
  RifleState5,
  PlayCarbineM4,
  PlayM16A1,
  PlayItalianMachineGun,
  PlaySmgSfx,
};
constexpr bool IsLooping(FireSound s) { return s >= FireSound::PlayCarbineM4; }
// The PlayerAnimation operation that plays the sound.
std::string_view OperationOf(FireSound s);

struct RifleStats {
  float damage = 0;
  float fireRate = 0;
  std::int32_t clipSize = 0;
};

struct RifleRow {
  std::string_view component;  // the stat component's class name
  std::string_view record;     // the state hub member it copies
  FireSound sound;
  RifleStats (*read)(const GameManager& hub);
};

// Null outside 0 to 16.
const RifleRow* RifleRowOf(int weaponIndex);
const std::array<RifleRow, kRifleCount>& RifleRows();

// The consumables, in the order of the player's consumable array (entry 3 the bazooka).
enum class Consumable { MedicineKit, Knife, Grenade, Bazooka };
struct ConsumableRow {
  std::string_view component;
  std::int32_t GameManager::*owned;    // the owned count on the state hub
  std::int32_t GameManager::*carried;  // the count carried in the level
};
const ConsumableRow& ConsumableRowOf(Consumable c);

}  // namespace brakmoor
