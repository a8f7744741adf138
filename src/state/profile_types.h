#pragma once
// Value types held by the state hub: rifle stats, mission flags, enemy strength.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace brakmoor {

// The starting rifle, upgraded with diamonds through levels 1 to 4.
struct AK101 {
  float damage = 0;
  float fireRate = 0;
  std::int32_t clipSize = 0;
  std::int32_t Level = 0;
  std::int32_t ak101diamond = 0;  // diamond price of the next upgrade
};

// The rifle bought with diamonds.
struct AK102 {
  float damage = 0;
  float fireRate = 0;
  std::int32_t clipSize = 0;
  std::int32_t ak102diamond = 0;
};

// Each of the fifteen store rifles.
struct StoreRifle {
  bool unlocked = false;
  float damage = 0;
  float fireRate = 0;
  std::int32_t clipSize = 0;
};
using M4OA3 = StoreRifle;
using AK105 = StoreRifle;
using AR15 = StoreRifle;
using M27IAR = StoreRifle;
using FNSCARH = StoreRifle;
using AK74M = StoreRifle;
using AK74U = StoreRifle;
using CARBINEM4 = StoreRifle;
using MODERNASSAULTRIFLE = StoreRifle;
using M16A1 = StoreRifle;
using M16A2 = StoreRifle;
using M16A3 = StoreRifle;
using M16A4 = StoreRifle;
using ITALIANMACHINEGUN = StoreRifle;
using SMGMK1 = StoreRifle;

// Completion of the three missions of each of a chapter's six levels.
struct ChapterMissions {
  bool lev1Mission1 = false, lev1Mission2 = false, lev1Mission3 = false;
  bool lev2Mission1 = false, lev2Mission2 = false, lev2Mission3 = false;
  bool lev3Mission1 = false, lev3Mission2 = false, lev3Mission3 = false;
  bool lev4Mission1 = false, lev4Mission2 = false, lev4Mission3 = false;
  bool lev5Mission1 = false, lev5Mission2 = false, lev5Mission3 = false;
  bool lev6Mission1 = false, lev6Mission2 = false, lev6Mission3 = false;

  // Level 1..6, mission 1..3.
  bool& Flag(int level, int mission);
  bool Flag(int level, int mission) const { return const_cast<ChapterMissions*>(this)->Flag(level, mission); }
};
using CampChap1Mission = ChapterMissions;
using CampChap2Mission = ChapterMissions;
using CampChap3Mission = ChapterMissions;
using CampChap4Mission = ChapterMissions;
using CampChap5Mission = ChapterMissions;
using CampChap6Mission = ChapterMissions;
using SurvChap1Mission = ChapterMissions;
using SurvChap2Mission = ChapterMissions;
using SurvChap3Mission = ChapterMissions;
using SurvChap4Mission = ChapterMissions;
using SurvChap5Mission = ChapterMissions;
using SurvChap6Mission = ChapterMissions;

// Mission-board claim flags: missionNClaimed for each board entry N.
struct CampaignMissions {
  bool mission0Claimed = false, mission1Claimed = false, mission2Claimed = false, mission3Claimed = false,
       mission4Claimed = false, mission5Claimed = false, mission6Claimed = false, mission7Claimed = false,
       mission8Claimed = false, mission9Claimed = false, mission10Claimed = false, mission11Claimed = false,
       mission12Claimed = false, mission13Claimed = false, mission14Claimed = false, mission15Claimed = false,
       mission16Claimed = false, mission17Claimed = false, mission18Claimed = false;
  static constexpr int kCount = 19;
  bool& Claimed(int n);
};
struct SurvivalMissions {
  bool mission0Claimed = false, mission1Claimed = false, mission2Claimed = false, mission3Claimed = false,
       mission4Claimed = false, mission5Claimed = false, mission6Claimed = false, mission7Claimed = false,
       mission8Claimed = false, mission9Claimed = false, mission10Claimed = false, mission11Claimed = false,
       mission12Claimed = false, mission13Claimed = false, mission14Claimed = false;
  static constexpr int kCount = 15;
  bool& Claimed(int n);
};
struct MultiplayerMissions {
  bool mission0Claimed = false, mission1Claimed = false, mission2Claimed = false, mission3Claimed = false,
       mission4Claimed = false, mission5Claimed = false, mission6Claimed = false, mission7Claimed = false,
       mission8Claimed = false, mission9Claimed = false, mission10Claimed = false, mission11Claimed = false,
       mission12Claimed = false, mission13Claimed = false, mission14Claimed = false, mission15Claimed = false;
  static constexpr int kCount = 16;
  bool& Claimed(int n);
};

// Strength of one enemy kind in the launched chapter.
struct EnemyStrength {
  float damage = 0;
  float fireRate = 0;
};
using Enemy1 = EnemyStrength;
using Enemy2 = EnemyStrength;
using Enemy3 = EnemyStrength;
using Enemy4 = EnemyStrength;

// References to assets set on the scene object: template names, clip names.
using TemplateRef = std::string;
using ClipRef = std::string;
using ClipSet = std::vector<std::string>;

}  // namespace brakmoor
