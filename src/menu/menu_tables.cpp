#include "menu/menu_tables.h"

#include <charconv>
#include <cmath>

namespace brakmoor::menu {
namespace {
using G = GameManager;

const std::array<Rifle, kRifleCount> kRifles = {{
    {"ak101", "AK-101", nullptr, nullptr, nullptr, nullptr, nullptr, Stat::Count, true},  // upgrades cost diamonds
    {"ak102", "AK-102", nullptr, &G::ak102Purchased, nullptr, nullptr, nullptr, Stat::ak102, true},
    {"m4oa3", "M4OA3", &G::m4oa3, &G::m4oa3Purchased, &G::m4oa3Gold, &G::m4oa3Purchase, &G::m4oa3Verify, Stat::m4oa3,
     true},
    {"ak105", "AK-105", &G::ak105, &G::ak105Purchased, &G::ak105Gold, &G::ak105Purchase, &G::ak105Verify, Stat::ak105,
     true},
    {"ar15", "AR-15", &G::ar15, &G::ar15Purchased, &G::ar15Gold, &G::ar15Purchase, &G::ar15Verify, Stat::ar15},
    {"m27iar", "M27 IAR", &G::m27iar, &G::m27iarPurchased, &G::m27iarGold, &G::m27iarPurchase, &G::m27iarVerify,
     Stat::m27iar},
    {"fnScarh", "FN SCAR-H", &G::fnScarh, &G::fnScarhPurchased, &G::fnScarhGold, &G::fnScarhPurchase, &G::fnScarhVerify,
     Stat::fnscarh},
    {"ak74m", "AK-74M", &G::ak74m, &G::ak74mPurchased, &G::ak74mGold, &G::ak74mPurchase, &G::ak74mVerify, Stat::ak74m},
    {"ak74u", "AK-74U", &G::ak74u, &G::ak74uPurchased, &G::ak74uGold, &G::ak74uPurchase, &G::ak74uVerify, Stat::ak74u},
    {"carbinem4", "CARBINE M4", &G::carbinem4, &G::carbinem4Purchased, &G::carbinem4Gold, &G::carbinem4Purchase,
     &G::carbinem4Verify, Stat::carbinem4},
    {"modernassaultrifle", "MODERN ASSAULT RIFLE", &G::modernassaultrifle, &G::modernassaultriflePurchased,
     &G::modernassaultrifleGold, &G::modernassaultriflePurchase, &G::modernassaultrifleVerify,
     Stat::modernassaultrifle},
    {"m16a1", "M16A1", &G::m16a1, &G::m16a1Purchased, &G::m16a1Gold, &G::m16a1Purchase, &G::m16a1Verify, Stat::m16a1},
    {"m16a2", "M16A2", &G::m16a2, &G::m16a2Purchased, &G::m16a2Gold, &G::m16a2Purchase, &G::m16a2Verify, Stat::m16a2},
    {"m16a3", "M16A3", &G::m16a3, &G::m16a3Purchased, &G::m16a3Gold, &G::m16a3Purchase, &G::m16a3Verify, Stat::m16a3},
    {"m16a4", "M16A4", &G::m16a4, &G::m16a4Purchased, &G::m16a4Gold, &G::m16a4Purchase, &G::m16a4Verify, Stat::m16a4},
    {"italianmachinegun", "ITALIAN MACHINE GUN", &G::italianmachinegun, &G::italianmachinegunPurchased,
     &G::italianmachinegunGold, &G::italianmachinegunPurchase, &G::italianmachinegunVerify, Stat::italianmachinegun},
    {"smgmk1", "SMG MK1", &G::smgmk1, &G::smgmk1Purchased, &G::smgmk1Gold, &G::smgmk1Purchase, &G::smgmk1Verify,
     Stat::smgmk1},
}};

const std::array<Consumable, 4> kConsumables = {{
    {"medicine", &G::medGold, &G::MedAmount, &G::medicinePurchase, &G::medicineVerifyAmount, Stat::Medicine},
    {"knife", &G::knifeGold, &G::KnifeAmount, &G::knifePurchase, &G::knifeVerifyAmount, Stat::Knife},
    {"grenade", &G::grenadeGold, &G::GrenadeAmount, &G::grenadePurchase, &G::grenadeVerifyAmount, Stat::Grenade},
    {"bazooka", &G::bazookaGold, &G::BazookaAmount, &G::bazookaPurchase, &G::bazookaVerifyAmount, Stat::Bazooka},
}};

// The purchase index follows the backend's payment table: 1 Swat, 2 SwatGuy, 3 GasMask.
const std::array<Character, 3> kCharacters = {{
    {"swat", &G::Swat, &G::swatGold, 1, "Waiting Purchase", &G::swatPurchase, &G::swatVerify, Stat::Swat},
    {"gasMask", &G::GasMask, &G::gasMaskGold, 3, "waiting Purchase", &G::gasMaskPurchase, &G::gasMaskVerify,
     Stat::GasMask},
    {"swatGuy", &G::SwatGuy, &G::swatGuyGold, 2, "waiting Purchase", &G::swatGuyPurchase, &G::swatGuyVerify,
     Stat::SwatGuy},
}};

}  // namespace

const std::array<Rifle, kRifleCount>& Rifles() { return kRifles; }
const std::array<Consumable, 4>& Consumables() { return kConsumables; }
const std::array<Character, 3>& Characters() { return kCharacters; }

RifleStats StatsOf(const GameManager& hub, int weaponIndex) {
  if (weaponIndex == 0) return {hub.ak101.damage, hub.ak101.fireRate, hub.ak101.clipSize};
  if (weaponIndex == 1) return {hub.ak102.damage, hub.ak102.fireRate, hub.ak102.clipSize};
  if (weaponIndex < 0 || weaponIndex >= kRifleCount) return {};
  const StoreRifle& r = hub.*kRifles[static_cast<std::size_t>(weaponIndex)].record;
  return {r.damage, r.fireRate, r.clipSize};
}

bool Owned(const GameManager& hub, int weaponIndex) {
  if (weaponIndex == 0) return true;
  if (weaponIndex < 0 || weaponIndex >= kRifleCount) return false;
  return hub.*kRifles[static_cast<std::size_t>(weaponIndex)].purchased == 1;
}

std::string PlainNumber(double value) {
  if (!std::isfinite(value)) return std::to_string(value);
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, r.ptr);
}

std::string PlainNumber(float value) {
  if (!std::isfinite(value)) return std::to_string(value);
  char buffer[100];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, r.ptr);
}

}  // namespace brakmoor::menu

namespace brakmoor::menu {
namespace {
using G = GameManager;

template <std::int32_t G::*counter, std::int32_t n>
bool AtLeast(G& hub) {
  return hub.*counter >= n;
}
template <std::int32_t G::*flag>
bool Owns(G& hub) {
  return hub.*flag == 1;
}
template <int chapter>
bool CampaignChapter(G& hub) {
  return ChapterDone(hub.CampaignChapterMissions(chapter));
}
template <int chapter>
bool SurvivalChapter(G& hub) {
  return ChapterDone(hub.SurvivalChapterMissions(chapter));
}
bool Ak101FullyUpgraded(G& hub) { return hub.ak101.Level > 3; }

const Mission kCampaign[] = {
    {"UPGRADE THE AK-101 TO THE LAST LEVEL", Ak101FullyUpgraded},
    {"100 HEADSHOTS IN CAMPAIGN", AtLeast<&G::CampHeadshots, 100>},
    {"400 HEADSHOTS IN CAMPAIGN", AtLeast<&G::CampHeadshots, 400>},
    {"1000 HEADSHOTS IN CAMPAIGN", AtLeast<&G::CampHeadshots, 1000>},
    {"10 KNIFE KILLS IN CAMPAIGN", AtLeast<&G::CampKnifeKills, 10>},
    {"5 GRENADE KILLS IN CAMPAIGN", AtLeast<&G::CampGrenadeKills, 5>},
    {"5 BAZOOKA KILLS IN CAMPAIGN", AtLeast<&G::CampBazookaKills, 5>},
    {"20 KNIFE KILLS IN CAMPAIGN", AtLeast<&G::CampKnifeKills, 20>},
    {"10 GRENADE KILLS IN CAMPAIGN", AtLeast<&G::CampGrenadeKills, 10>},
    {"10 BAZOOKA KILLS IN CAMPAIGN", AtLeast<&G::CampBazookaKills, 10>},
    {"OWN THE SWAT CHARACTER", Owns<&G::Swat>},
    {"OWN THE SWAT GUY CHARACTER", Owns<&G::SwatGuy>},
    {"OWN THE GAS MASK CHARACTER", Owns<&G::GasMask>},
    {"EVERY MISSION OF CAMPAIGN CHAPTER 1", CampaignChapter<1>},
    {"EVERY MISSION OF CAMPAIGN CHAPTER 2", CampaignChapter<2>},
    {"EVERY MISSION OF CAMPAIGN CHAPTER 3", CampaignChapter<3>},
    {"EVERY MISSION OF CAMPAIGN CHAPTER 4", CampaignChapter<4>},
    {"EVERY MISSION OF CAMPAIGN CHAPTER 5", CampaignChapter<5>},
    {"EVERY MISSION OF CAMPAIGN CHAPTER 6", CampaignChapter<6>},
};
const Mission kSurvival[] = {
    {"100 HEADSHOTS IN SURVIVAL", AtLeast<&G::SurvHeadshots, 100>},
    {"400 HEADSHOTS IN SURVIVAL", AtLeast<&G::SurvHeadshots, 400>},
    {"1000 HEADSHOTS IN SURVIVAL", AtLeast<&G::SurvHeadshots, 1000>},
    {"10 KNIFE KILLS IN SURVIVAL", AtLeast<&G::SurvKnifeKills, 10>},
    {"5 GRENADE KILLS IN SURVIVAL", AtLeast<&G::SurvGrenadeKills, 5>},
    {"5 BAZOOKA KILLS IN SURVIVAL", AtLeast<&G::SurvBazookaKills, 5>},
    {"20 KNIFE KILLS IN SURVIVAL", AtLeast<&G::SurvKnifeKills, 20>},
    {"10 GRENADE KILLS IN SURVIVAL", AtLeast<&G::SurvGrenadeKills, 10>},
    {"10 BAZOOKA KILLS IN SURVIVAL", AtLeast<&G::SurvBazookaKills, 10>},
    {"EVERY MISSION OF SURVIVAL CHAPTER 1", SurvivalChapter<1>},
    {"EVERY MISSION OF SURVIVAL CHAPTER 2", SurvivalChapter<2>},
    {"EVERY MISSION OF SURVIVAL CHAPTER 3", SurvivalChapter<3>},
    {"EVERY MISSION OF SURVIVAL CHAPTER 4", SurvivalChapter<4>},
    {"EVERY MISSION OF SURVIVAL CHAPTER 5", SurvivalChapter<5>},
    {"EVERY MISSION OF SURVIVAL CHAPTER 6", SurvivalChapter<6>},
};
const Mission kMultiplayer[] = {
    {"PLAY 60 MATCHES", AtLeast<&G::MulMatches, 60>},
    {"50 MULTIPLAYER KILLS", AtLeast<&G::MulKills, 50>},
    {"100 MULTIPLAYER KILLS", AtLeast<&G::MulKills, 100>},
    {"150 MULTIPLAYER KILLS", AtLeast<&G::MulKills, 150>},
    {"500 MULTIPLAYER DAMAGE", AtLeast<&G::MulDamage, 500>},
    {"1000 MULTIPLAYER DAMAGE", AtLeast<&G::MulDamage, 1000>},
    {"1500 MULTIPLAYER DAMAGE", AtLeast<&G::MulDamage, 1500>},
    {"PLAY A MATCH FOR 2 MINUTES", AtLeast<&G::PlayingSec, 120>},
    {"PLAY A MATCH FOR 3 MINUTES", AtLeast<&G::PlayingSec, 180>},
    {"PLAY A MATCH FOR 5 MINUTES", AtLeast<&G::PlayingSec, 300>},
    {"WIN 5 MATCHES", AtLeast<&G::MulWins, 5>},
    {"WIN 15 MATCHES", AtLeast<&G::MulWins, 15>},
    {"WIN 30 MATCHES", AtLeast<&G::MulWins, 30>},
    {"50 MULTIPLAYER HEADSHOTS", AtLeast<&G::MulHeadshots, 50>},
    {"150 MULTIPLAYER HEADSHOTS", AtLeast<&G::MulHeadshots, 150>},
    {"300 MULTIPLAYER HEADSHOTS", AtLeast<&G::MulHeadshots, 300>},
};
static_assert(std::size(kCampaign) == CampaignMissions::kCount);
static_assert(std::size(kSurvival) == SurvivalMissions::kCount);
static_assert(std::size(kMultiplayer) == MultiplayerMissions::kCount);

}  // namespace

std::span<const Mission> Missions(MissionList list) {
  switch (list) {
    case MissionList::Campaign:
      return kCampaign;
    case MissionList::Survival:
      return kSurvival;
    case MissionList::Multiplayer:
      return kMultiplayer;
  }
  return {};
}

std::int32_t MissionReward(MissionList list) { return list == MissionList::Multiplayer ? 200 : 100; }

bool& MissionClaimed(GameManager& hub, MissionList list, int i) {
  switch (list) {
    case MissionList::Campaign:
      return hub.campaignmissions.Claimed(i);
    case MissionList::Survival:
      return hub.survivalMissions.Claimed(i);
    case MissionList::Multiplayer:
      break;
  }
  return hub.multiplayerMissions.Claimed(i);
}

bool ChapterDone(const ChapterMissions& chapter) {
  for (int level = 1; level <= 6; ++level)
    for (int mission = 1; mission <= 3; ++mission)
      if (!chapter.Flag(level, mission)) return false;
  return true;
}

}  // namespace brakmoor::menu
