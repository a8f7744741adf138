/*
 * Holds three constant tables and the lookups over them: server functions with the argument and
 * statistic each one uses, the members of the other-player result, and the gold packs. The lookups
 * compare whole names exactly and hand out pointers or spans into the tables, which live as long
 * as the program, so callers neither free nor copy them. The set of known statistics has no list
 * of its own; it is derived from the function rows.
 */
#include "services/backend/functions.h"

#include <algorithm>
#include <array>

namespace brakmoor::backend {
namespace {

using K = FunctionKind;

// Each row gives the function name, its argument member, the statistic it touches and, where it
// isn't a plain set, its kind. A row without a kind takes the default SetStatistic: UpdateMulRank
// sets MultiplayerRank from multiplayerRank. The three names don't follow one pattern
// (UpdateMulHeadshot takes multiplayerHeadshots but sets MultiplayerHeadshot), so none can be
// derived from another.
constexpr ServerFunction kFunctions[] = {
    // Currencies and consumables.
    {"UpdateGoldAmount", "goldAmount", "Gold"},
    {"RedeemGoldPack", "receipt", "Gold", K::RedeemGoldPack},
    {"UpdateDiamondAmount", "diamondAmount", "Diamond"},
    {"UpdateMedicineAmount", "medicineAmount", "Medicine"},
    {"UpdateKnifeAmount", "knifeAmount", "Knife"},
    {"UpdateGrenadeAmount", "grenadeAmount", "Grenade"},
    {"UpdateBazookaAmount", "bazookaAmount", "Bazooka"},
    // Characters.
    {"UpdateGasMask", "gasMask", "GasMask"},
    {"UpdateSwat", "swat", "Swat"},
    {"UpdateSwatGuy", "swatGuy", "SwatGuy"},
    // Campaign and Survival totals.
    {"UpdateCampMissions", "campMissions", "CampMissions"},
    {"UpdateCampKnifeKills", "campKnifeKills", "CampKnifeKills"},
    {"UpdateCampGrenadeKills", "campGrenadeKills", "CampGrenadeKills"},
    {"UpdateCampBazookaKills", "campBazookaKills", "CampBazookaKills"},
    {"UpdateCampKills", "campKills", "CampKills"},
    {"UpdateCampHeadshots", "campHeadshots", "CampHeadshots"},
    {"UpdateSurvMissions", "survMissions", "SurvMissions"},
    {"UpdateSurvKnifeKills", "survKnifeKills", "SurvKnifeKills"},
    {"UpdateSurvGrenadeKills", "survGrenadeKills", "SurvGrenadeKills"},
    {"UpdateSurvBazookaKills", "survBazookaKills", "SurvBazookaKills"},
    {"UpdateSurvKills", "survKills", "SurvKills"},
    {"UpdateSurvHeadshots", "survHeadshots", "SurvHeadshots"},
    // Multiplayer totals (four of them are also leaderboards).
    {"UpdateMulRank", "multiplayerRank", "MultiplayerRank"},
    {"UpdateMulMatches", "multiplayerMatches", "MultiplayerMatches"},
    {"UpdateMulWins", "multiplayerWins", "MultiplayerWins"},
    {"UpdateMulKills", "multiplayerKills", "MultiplayerKills"},
    {"UpdateMulDamage", "multiplayerDamage", "MultiplayerDamage"},
    {"UpdateMulHeadshot", "multiplayerHeadshots", "MultiplayerHeadshot"},
    // Rifle ownership.
    {"Updateak102Purchase", "ak102", "ak102purchase"},
    {"Updatem4oa3Purchase", "m4oa3", "m4oa3purchase"},
    {"Updateak105Purchase", "ak105", "ak105purchase"},
    {"Updatear15Purchase", "ar15", "ar15purchase"},
    {"Updatem27iarPurchase", "m27iar", "m27iarpurchase"},
    {"UpdatefnscarhPurchase", "fnscarh", "fnscarhpurchase"},
    {"Updateak74mPurchase", "ak74m", "ak74mpurchase"},
    {"Updateak74uPurchase", "ak74u", "ak74upurchase"},
    {"Updatecarbinem4Purchase", "carbinem4", "carbinem4purchase"},
    {"UpdatemodernassaultriflePurchase", "modernassaultrifle", "modernassaultriflepurchase"},
    {"Updatem16a1Purchase", "m16a1", "m16a1purchase"},
    {"Updatem16a2Purchase", "m16a2", "m16a2purchase"},
    {"Updatem16a3Purchase", "m16a3", "m16a3purchase"},
    {"Updatem16a4Purchase", "m16a4", "m16a4purchase"},
    {"UpdateitalianmachinegunPurchase", "italianmachinegun", "italianmachinegunpurchase"},
    {"Updatesmgmk1Purchase", "smgmk1", "smgmk1purchase"},
    // The sign-in counter and the engagement counters.
    {"UpdateGameCounter", "gameCounter", "GameCounter"},
    {"UpdateSingleMultiPlayer", "playerCounting", "VISITSingleMultiPlayer"},
    {"UpdatePlayerInventory", "inventory", "VISITPlayerInventory"},
    {"UpdateGameModes", "modes", "VISITGameModes"},
    {"UpdateCampaignSurvival", "campsurv", "VISITCampaignSurvival"},
    {"UpdateStoreWeapon", "storewep", "VISITStoreWeapon"},
    {"UpdateCampaignSurvivalClicked", "clicked", "VISITCampaignSurvivalClicked"},
    {"UpdateInsideCampaignSurvival", "inside", "VISITInsideCampaignSurvival"},
    // Reads.
    {"GetOtherPlayerStatistics", "otherPlayerID", "", K::OtherPlayerMultiplayer},
};

// Each statistic here must also be spelled as in a kFunctions row, or IsKnownStatistic would not
// accept it. MultiplayerRank is a multiplayer statistic too, but is not part of this result.
constexpr OtherPlayerMember kOtherPlayerMembers[] = {
    {"matches", "MultiplayerMatches"}, {"wins", "MultiplayerWins"},         {"kills", "MultiplayerKills"},
    {"damage", "MultiplayerDamage"},   {"headshot", "MultiplayerHeadshot"},
};

// The store's products: the five gold packs of the menu's store, and the gold of each.
constexpr GoldPack kGoldPacks[] = {
    {"GoldPack0", 50}, {"GoldPack1", 100}, {"GoldPack2", 260}, {"GoldPack3", 470}, {"GoldPack4", 1000},
};

}  // namespace

std::span<const GoldPack> GoldPacks() { return kGoldPacks; }

// Returns the table row itself, so the amount comes from the table and not from the caller:
// GoldPack2 gives 260. An unlisted product gives null, which callers must test before reading the
// gold.
const GoldPack* FindGoldPack(std::string_view product) {
  for (const auto& p : kGoldPacks)
    if (p.product == product) return &p;
  return nullptr;
}

std::span<const ServerFunction> ServerFunctions() { return kFunctions; }

const ServerFunction* FindServerFunction(std::string_view name) {
  // A handful of dozen rows: a linear scan on the first letters is as fast as a hash here.
  for (const auto& f : kFunctions)
    if (f.name == name) return &f;
  return nullptr;
}

// A statistic becomes known by being the target of some function row, so removing the last row
// that names it also makes the statistic unknown. Gold has two such rows and needs only one. The
// empty check skips rows that set nothing; without it an empty name would match them and count as
// known.
bool IsKnownStatistic(std::string_view name) {
  return std::any_of(std::begin(kFunctions), std::end(kFunctions),
                     [&](const ServerFunction& f) { return !f.statistic.empty() && f.statistic == name; });
}

std::span<const OtherPlayerMember> OtherPlayerMembers() { return kOtherPlayerMembers; }

}  // namespace brakmoor::backend
