/*
 * Supplies the menu with its sale and mission tables, the reward and claimed flag of each mission
 * list, and number text. Rows refer to GameManager fields by member pointer or to a condition
 * function, so nothing here holds game state: a caller brings the hub and the row says where to
 * look in it. Mission conditions are templates instantiated in the rows, which gives plain
 * function pointers. A mission's position in its table is also the index of its claim button and
 * its claimed flag.
 */
#include "menu/menu_tables.h"

#include <charconv>
#include <cmath>

namespace brakmoor::menu {
namespace {
using G = GameManager;

// Price, amount and verifyAmount have the same member pointer type, so swapping two of them in a
// row still compiles and charges or counts the wrong field.
const std::array<Consumable, 4> kConsumables = {{
    {"medicine", &G::medGold, &G::MedAmount, &G::medicinePurchase, &G::medicineVerifyAmount, Stat::Medicine},
    {"knife", &G::knifeGold, &G::KnifeAmount, &G::knifePurchase, &G::knifeVerifyAmount, Stat::Knife},
    {"grenade", &G::grenadeGold, &G::GrenadeAmount, &G::grenadePurchase, &G::grenadeVerifyAmount, Stat::Grenade},
    {"bazooka", &G::bazookaGold, &G::BazookaAmount, &G::bazookaPurchase, &G::bazookaVerifyAmount, Stat::Bazooka},
}};

// CharacterOf subtracts 1 from the character index, so index 3 reads element 2, swatGuy.
// Reordering the rows changes which character an index sells.
const std::array<Character, 3> kCharacters = {{
    {"swat", &G::Swat, &G::swatGold, "Waiting Purchase", &G::swatPurchase, &G::swatVerify, Stat::Swat},
    {"gasMask", &G::GasMask, &G::gasMaskGold, "waiting Purchase", &G::gasMaskPurchase, &G::gasMaskVerify,
     Stat::GasMask},
    {"swatGuy", &G::SwatGuy, &G::swatGuyGold, "waiting Purchase", &G::swatGuyPurchase, &G::swatGuyVerify,
     Stat::SwatGuy},
}};

}  // namespace

const std::array<Consumable, 4>& Consumables() { return kConsumables; }
const std::array<Character, 3>& Characters() { return kCharacters; }

// Without a precision, to_chars writes the fewest digits that read back as the same value, and the
// fixed format keeps exponents out: 1e6 gives 1000000.
std::string PlainNumber(double value) {
  // Infinity and NaN have no decimal digits, so they leave here as words such as inf or nan.
  if (!std::isfinite(value)) return std::to_string(value);
  // The longest fixed text of a double stays under 330 characters, for values near 1e-308, so the
  // conversion cannot run out of room and its error code needs no check.
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, r.ptr);
}

// Kept apart from the double overload because widening 0.1f first would print 0.10000000149011612.
std::string PlainNumber(float value) {
  if (!std::isfinite(value)) return std::to_string(value);
  // A float needs fewer than 50 characters, even close to its smallest values.
  char buffer[100];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, r.ptr);
}

}  // namespace brakmoor::menu

namespace brakmoor::menu {
namespace {
using G = GameManager;

// The threshold is inclusive: with n = 100 the mission fails at 99 and holds at 100.
template <std::int32_t G::*counter, std::int32_t n>
bool AtLeast(G& hub) {
  return hub.*counter >= n;
}
// Only the exact value 1 counts as owned.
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
// Level 3 is not enough; the condition needs a level above it.
bool Ak101FullyUpgraded(G& hub) { return hub.ak101.Level > 3; }

// Inserting or moving a row shifts the claimed flags onto other missions, because flags are found
// by position alone.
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
// Positions do not line up with the campaign table: index 1 is 400 headshots here but 100
// headshots there.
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
// Rows on one counter are judged separately: 120 in MulKills satisfies the 50 and 100 rows but not
// the 150 row.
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
// The build stops if a table and its claimed flags differ in number, since an extra row would
// index past the flags.
static_assert(std::size(kCampaign) == CampaignMissions::kCount);
static_assert(std::size(kSurvival) == SurvivalMissions::kCount);
static_assert(std::size(kMultiplayer) == MultiplayerMissions::kCount);

}  // namespace

// The span views a table that lives as long as the program. A value outside the enum gives an
// empty span, for which Claim rejects every index.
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

// Returns a reference into the hub, so assigning to it changes the record that Claim then saves.
// The index is not checked here; callers first compare it with the size of Missions(list).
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

// Levels and missions count from 1, and the first missing flag ends the search, so 17 of the 18
// are not enough.
bool ChapterDone(const ChapterMissions& chapter) {
  for (int level = 1; level <= 6; ++level)
    for (int mission = 1; mission <= 3; ++mission)
      if (!chapter.Flag(level, mission)) return false;
  return true;
}

}  // namespace brakmoor::menu
