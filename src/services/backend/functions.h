#pragma once
// The backend's vocabulary: the statistics a player may hold and the server functions that
// set them. Functions are rows of one table; the core runs every row the same way.

#include <cstdint>
#include <span>
#include <string_view>

namespace brakmoor::backend {

enum class FunctionKind {
  SetStatistic,            // sets `statistic` to the int32 value of the single member `argument`
  OtherPlayerMultiplayer,  // reads another player's multiplayer totals; `argument` names the player
  RedeemGoldPack,          // adds a bought gold pack to `statistic`; `argument` is the store's receipt
};

struct ServerFunction {
  std::string_view name;
  std::string_view argument;
  std::string_view statistic;  // empty for functions that set nothing
  FunctionKind kind = FunctionKind::SetStatistic;
};

// Every server function, in the order of the vocabulary.
std::span<const ServerFunction> ServerFunctions();
// The function of that exact name (case-sensitive); null when there is none.
const ServerFunction* FindServerFunction(std::string_view name);

// The gold packs the store sells, by product, and the gold each one credits.
struct GoldPack {
  std::string_view product;
  std::int32_t gold;
};
std::span<const GoldPack> GoldPacks();
const GoldPack* FindGoldPack(std::string_view product);

// True for the name of a statistic a player may hold (exact, case-sensitive).
bool IsKnownStatistic(std::string_view name);

// The members of the other-player result and the statistic each one reads.
struct OtherPlayerMember {
  std::string_view member;
  std::string_view statistic;
};
std::span<const OtherPlayerMember> OtherPlayerMembers();

}  // namespace brakmoor::backend
