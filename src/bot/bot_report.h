#pragma once
// What the bot reports about each level or match it played: one line for people and the same
// as JSON.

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

// One match as the member's device saw it: the figures its results scene shows.
struct MatchReport {
  int device = 0;       // which of the process's bot devices played it (1, 2, ...); 0 when it is the only one
  std::string room;     // "Room48213", or the custom room's name
  std::string mode;     // "default", or the custom room's player mode ("SOLO", "DUO", "SQUAD")
  std::string team;     // the member's "Team" value at the match's start; empty when it had none
  bool won = false;
  int rank = 0;
  int kills = 0, headshots = 0, damage = 0;
  double gameSeconds = 0;  // game time from the match scene to the results scene
  double wallSeconds = 0;  // wall time of the same
  // The member died while it and one other were left, and the other died too: the last two
  // killed each other, and the match ended without a winner.
  bool noWinner = false;
};

// "Room48213  default  won   rank 1  kills 3  headshots 1  damage 80  game 95.2 s  wall 3.10 s",
// after "device 2  " when it is one of several, with "team SquadTeam1  " after the mode when
// the member had one, and "  no winner (the last two killed each other)" at the end when so.
std::string ReportLine(const MatchReport& report);

// A JSON array with one object per match: device (when one of several), room, mode, team (when
// there was one), result ("won" or "lost"), rank, kills, headshots, damage, gameSeconds, wallSeconds,
// and "noWinner": true for a match the last two ended by killing each other.
std::string ReportJson(const std::vector<MatchReport>& reports);
bool WriteReport(const std::filesystem::path& path, const std::vector<MatchReport>& reports, std::string* error);

}  // namespace brakmoor
