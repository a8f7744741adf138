#pragma once
// The menu's parallel families, one table each: the four consumables and the three characters
// for sale (the rifles are the state's rifle catalogue). The operations read these instead of
// repeating one branch per item.

#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "state/game_manager.h"
#include "state/statistic_families.h"

namespace brakmoor::menu {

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
