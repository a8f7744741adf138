/*
 * Translates between level names and chapter and level numbers, and turns those numbers into
 * briefing text with a headshot target taken from a fixed table. Parsing is strict, so an id it
 * returns is within the table's bounds.
 */
#include "combat/level/level_table.h"

namespace brakmoor {
namespace {

// Headshots that mission 1 asks for, by chapter and level.
constexpr int kHeadshotTargets[6][6] = {
    {2, 3, 5, 5, 5, 5},       {6, 7, 8, 8, 8, 8},       {9, 10, 11, 11, 11, 11},
    {12, 13, 14, 14, 14, 14}, {15, 16, 17, 17, 17, 17}, {18, 19, 20, 20, 20, 20},
};

bool Digit16(char c) { return c >= '1' && c <= '6'; }

}  // namespace

std::optional<LevelId> ParseLevelName(std::string_view name) {
  constexpr std::string_view kPrefix = "Level";
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const std::string_view rest = name.substr(kPrefix.size());
  // The length must be settled first: the next line reads three characters by index, and a shorter
  // rest would be read past its end.
  if (rest.size() != 3 && rest.size() != 5) return std::nullopt;
  if (!Digit16(rest[0]) || rest[1] != '.' || !Digit16(rest[2])) return std::nullopt;
  if (rest.size() == 5 && rest.substr(3) != ".1") return std::nullopt;
  return LevelId{rest[0] - '0', rest[2] - '0', rest.size() == 5};
}

std::string LevelName(const LevelId& id) {
  return "Level" + std::to_string(id.chapter) + "." + std::to_string(id.level) + (id.survival ? ".1" : "");
}

LevelBriefing BriefingOf(const LevelId& id) {
  // The id is not checked here, so both numbers must be 1 to 6. Chapter 3, level 4 reads row 2,
  // column 3: 11 headshots.
  const int target = kHeadshotTargets[id.chapter - 1][id.level - 1];
  const std::string c = std::to_string(id.chapter);
  return {"CHAPTER " + c + " LEVEL " + c + "." + std::to_string(id.level), "HEADSHOT: " + std::to_string(target),
          target};
}

}  // namespace brakmoor
