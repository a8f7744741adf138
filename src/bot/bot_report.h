#pragma once
// What the bot reports about each level it played: one line for people and the same as JSON.

#include <filesystem>
#include <string>
#include <vector>

namespace brakmoor {

struct LevelReport {
  std::string level;          // "Level1.1"
  bool won = false;
  std::vector<int> missions;  // the missions achieved, 1..3 in order
  int diamonds = 0;           // what the level paid (the result panel's amount)
  int kills = 0, headshots = 0;
  double gameSeconds = 0;  // game time from the level's scene to its result
  double wallSeconds = 0;  // wall time of the same
};

// "Level1.1  won   missions 1,2,3  diamonds 760  kills 6  headshots 9  game 48.2 s  wall 0.31 s"
// ("missions -" when none was achieved).
std::string ReportLine(const LevelReport& report);

// A JSON array with one object per level: level, result ("won" or "lost"), missions,
// diamonds, kills, headshots, gameSeconds, wallSeconds.
std::string ReportJson(const std::vector<LevelReport>& reports);

// Replaces `path` with ReportJson atomically; false with the reason in `error`.
bool WriteReport(const std::filesystem::path& path, const std::vector<LevelReport>& reports, std::string* error);

}  // namespace brakmoor
