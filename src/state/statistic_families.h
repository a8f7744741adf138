#pragma once
// The game backend's vocabulary of player statistics, one row per statistic the state hub
// mirrors: the statistic's name, the hub field that mirrors it, the hub's send operation,
// the server function and its argument, the read-back operation, and how the family
// behaves (its kind), with the pending-purchase fields a purchase kind works on.

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/clients/backend_client.h"

namespace brakmoor {

class GameManager;
class Log;

// A statistic's new total, `total` plus `amount`: held at the int32 limits rather than
// wrapping, so a count at its largest stays there.
constexpr std::int32_t AddToStatistic(std::int32_t total, std::int64_t amount) {
  const std::int64_t sum = std::int64_t{total} + amount;
  return sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(sum);
}

enum class FamilyKind {
  Plain,       // send; on success read back; errors are logged
  Consumable,  // a purchase kind with a verify amount, re-sent while its purchase is pending
  Ownership,   // a purchase kind confirmed by its verify flag, re-sent with 1 after an error
  Gold,        // the gold payment that grants the item named by purchaseIndex
};

// Row numbers of the family table.
enum class Stat {
  Gold, Diamond, Medicine, Knife, Grenade, Bazooka, GasMask, Swat, SwatGuy,
  CampMissions, CampKnifeKills, CampGrenadeKills, CampBazookaKills, CampKills, CampHeadshots,
  SurvMissions, SurvKnifeKills, SurvGrenadeKills, SurvBazookaKills, SurvKills, SurvHeadshots,
  MulRank, MulMatches, MulWins, MulKills, MulDamage, MulHeadshot,
  ak102, m4oa3, ak105, ar15, m27iar, fnscarh, ak74m, ak74u, carbinem4, modernassaultrifle,
  m16a1, m16a2, m16a3, m16a4, italianmachinegun, smgmk1,
  Count
};

struct StatisticFamily {
  Stat stat;
  const char* statistic;       // backend statistic name
  std::int32_t GameManager::*mirror;
  const char* sendOperation;   // the hub's operation (also the name in log lines)
  const char* function;        // server function
  const char* argument;        // its single integer argument
  const char* readBack;        // the hub's read-back operation
  FamilyKind kind;
  bool GameManager::*purchaseFlag = nullptr;     // Consumable, Ownership
  bool GameManager::*verifyFlag = nullptr;       // Consumable, Ownership
  std::int32_t GameManager::*verifyAmount = nullptr;  // Consumable
};

inline constexpr std::size_t kFamilyCount = static_cast<std::size_t>(Stat::Count);

const std::array<StatisticFamily, kFamilyCount>& StatisticFamilies();
inline const StatisticFamily& FamilyOf(Stat s) { return StatisticFamilies()[static_cast<std::size_t>(s)]; }
// The family of a backend statistic name (exact, case-sensitive), or null.
const StatisticFamily* FamilyByStatistic(std::string_view statistic);

// What each gold payment buys, by purchaseIndex 1..22 (the family whose update follows).
const StatisticFamily* FamilyForPurchaseIndex(std::int32_t purchaseIndex);
// The purchase index of an item a gold payment can buy; 0 for any other statistic.
std::int32_t PurchaseIndexOf(Stat item);

// The sign-in counter (the engagement counters are PlayerEngagement's).
inline constexpr const char* kGameCounterStatistic = "GameCounter";
inline constexpr const char* kGameCounterFunction = "UpdateGameCounter";
inline constexpr const char* kGameCounterArgument = "gameCounter";

// Writes a server function result's "messageValue", if it has one, to the log.
void LogMessageValue(Log& log, const ServerFunctionResult& result);

}  // namespace brakmoor
