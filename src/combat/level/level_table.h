#pragma once
// The single-player levels: names, briefings and the headshot target of mission 1.
// Campaign levels are "LevelC.L", Survival levels "LevelC.L.1" (chapter C and level L in 1..6);
// a Survival level shares the briefing of the Campaign level with the same numbers.

#include <optional>
#include <string>
#include <string_view>

namespace brakmoor {

struct LevelId {
  int chapter = 0;  // 1..6
  int level = 0;    // 1..6
  bool survival = false;
};

struct LevelBriefing {
  std::string title;         // "CHAPTER 3 LEVEL 3.4"
  std::string mission1;      // "HEADSHOT: 11"
  int headshotTarget = 0;
  static constexpr const char* kMission2 = "OVER 70% HEALTH";
  static constexpr const char* kMission3 = "KILL ALL ENEMIES";
  static constexpr const char* kReward = "200";
};

// None for anything but the 72 level names.
std::optional<LevelId> ParseLevelName(std::string_view name);
std::string LevelName(const LevelId& id);
LevelBriefing BriefingOf(const LevelId& id);

}  // namespace brakmoor
