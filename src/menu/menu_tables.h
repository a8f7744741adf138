#pragma once
// The menu's parallel families, one table each: the seventeen rifles by weapon index, the
// four consumables, the three characters for sale. The operations read these instead of
// repeating one branch per item.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "state/game_manager.h"
#include "state/statistic_families.h"

namespace brakmoor::menu {

inline constexpr int kRifleCount = 17;

struct Rifle {
  const char* name;                                // the hub record's name, also the label prefix
  const char* title;                               // what the equipped slots show
  StoreRifle GameManager::*record = nullptr;       // the store rifles (weapon index 2..16)
  std::int32_t GameManager::*purchased = nullptr;  // owned flag; none for ak101
  std::int32_t GameManager::*price = nullptr;      // store price; ak101 and ak102 take theirs from the record
  bool GameManager::*purchase = nullptr;           // pending-purchase flags (store rifles)
  bool GameManager::*verify = nullptr;
  Stat stat = Stat::Count;  // the owned flag's statistic family
  bool paidInDiamonds = false;
};

// By weapon index: 0 ak101 ... 16 smgmk1.
const std::array<Rifle, kRifleCount>& Rifles();

struct RifleStats {
  float damage = 0;
  float fireRate = 0;
  std::int32_t clipSize = 0;
};
RifleStats StatsOf(const GameManager& hub, int weaponIndex);
// ak101 is always owned; the others when their owned flag is 1.
bool Owned(const GameManager& hub, int weaponIndex);

struct Consumable {
  const char* name;
  std::int32_t GameManager::*price;
  std::int32_t GameManager::*amount;
  bool GameManager::*purchase;
  std::int32_t GameManager::*verifyAmount;
  Stat stat;
};
// By button argument: 0 medicine kit, 1 knife, 2 grenade, 3 bazooka round.
const std::array<Consumable, 4>& Consumables();

struct Character {
  const char* name;
  std::int32_t GameManager::*owned;
  std::int32_t GameManager::*price;
  std::int32_t purchaseIndex;
  const char* waitingText;  // the status label's text while the payment is on its way
  bool GameManager::*purchase;
  bool GameManager::*verify;
  Stat stat;
};
// By character index 1 Swat, 2 GasMask, 3 SwatGuy (element 0 is index 1).
const std::array<Character, 3>& Characters();
inline const Character* CharacterOf(std::int32_t characterIndex) {
  return characterIndex >= 1 && characterIndex <= 3 ? &Characters()[static_cast<std::size_t>(characterIndex - 1)]
                                                    : nullptr;
}

// A number as the menu shows it: the shortest plain decimal text (20, 1.5).
std::string PlainNumber(double value);
std::string PlainNumber(float value);  // as the float holds it: 1.5f shows 1.5, 0.1f shows 0.1

}  // namespace brakmoor::menu

namespace brakmoor::menu {

// ---- The mission board: one table per list, in the order of the list's claim buttons.
struct Mission {
  const char* text;                 // what the board shows beside the claim button
  bool (*holds)(GameManager& hub);  // judged on the hub as it stands when the menu opens
};
enum class MissionList { Campaign = 0, Survival = 1, Multiplayer = 2 };
std::span<const Mission> Missions(MissionList list);
// Diamonds paid for one claim of the list.
std::int32_t MissionReward(MissionList list);
// The list's claimed flag of mission `i`, in the hub's mission record.
bool& MissionClaimed(GameManager& hub, MissionList list, int i);
// All eighteen level missions of one chapter (1..6) done.
bool ChapterDone(const ChapterMissions& chapter);

}  // namespace brakmoor::menu
