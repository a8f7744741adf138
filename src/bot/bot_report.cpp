/*
 * Turns level and match results into text, through parallel overloads chosen by the report type.
 * The one-line summaries are formatted into fixed buffers, while the JSON is built as a tree with
 * rounded times, dumped to a string and handed to the atomic file writer. No state is kept between
 * calls.
 */
#include "bot/bot_report.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "platform/files.h"

namespace brakmoor {
namespace {

// Scales up, rounds to a whole number and scales back: 48.237 with perSecond 100 becomes 4823.7,
// then 4824, then 48.24.
double Rounded(double seconds, double perSecond) { return std::round(seconds * perSecond) / perSecond; }

}  // namespace

std::string ReportLine(const LevelReport& r) {
  // The dash stands only when the loop below has nothing to add, so no comma ever follows it.
  std::string missions(r.missions.empty() ? "-" : "");
  for (int m : r.missions) {
    if (!missions.empty()) missions += ',';
    missions += std::to_string(m);
  }
  // snprintf stops at 255 characters plus the terminator, so an overlong level name costs the end
  // of the line.
  char line[256];
  std::snprintf(line, sizeof line, "%-10s  %-4s  missions %-5s  diamonds %d  kills %d  headshots %d  game %.1f s  wall %.2f s",
                r.level.c_str(), r.won ? "won" : "lost", missions.c_str(), r.diamonds, r.kills, r.headshots,
                r.gameSeconds, r.wallSeconds);
  return line;
}

std::string ReportJson(const std::vector<LevelReport>& reports) {
  // Starting as an array makes an empty list print as [] rather than null; the ordered type keeps
  // keys as inserted.
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const LevelReport& r : reports)
    out.push_back({{"level", r.level},
                   {"result", r.won ? "won" : "lost"},
                   {"missions", r.missions},
                   {"diamonds", r.diamonds},
                   {"kills", r.kills},
                   {"headshots", r.headshots},
                   {"gameSeconds", Rounded(r.gameSeconds, 100)},
                   {"wallSeconds", Rounded(r.wallSeconds, 1000)}});
  return out.dump(2) + "\n";
}

bool WriteReport(const std::filesystem::path& path, const std::vector<LevelReport>& reports, std::string* error) {
  return WriteFileAtomically(path, ReportJson(reports), error);
}

std::string ReportLine(const MatchReport& r) {
  std::string head = r.device > 0 ? "device " + std::to_string(r.device) + "  " : "";
  char line[384];
  // The temporary team string lives until this whole statement ends, so its c_str() stays valid
  // during the call.
  std::snprintf(line, sizeof line, "%s%-10s  %-7s  %s%-4s  rank %d  kills %d  headshots %d  damage %d  game %.1f s  wall %.2f s",
                head.c_str(), r.room.c_str(), r.mode.c_str(), r.team.empty() ? "" : ("team " + r.team + "  ").c_str(),
                r.won ? "won" : "lost", r.rank, r.kills, r.headshots, r.damage, r.gameSeconds, r.wallSeconds);
  // Added outside the buffer, so a cut line still carries this note.
  return std::string(line) + (r.noWinner ? "  no winner (the last two killed each other)" : "");
}

std::string ReportJson(const std::vector<MatchReport>& reports) {
  nlohmann::ordered_json out = nlohmann::ordered_json::array();
  for (const MatchReport& r : reports) {
    nlohmann::ordered_json row;
    // Optional keys are left out altogether, so a reader must test for their presence.
    if (r.device > 0) row["device"] = r.device;
    row["room"] = r.room;
    row["mode"] = r.mode;
    if (!r.team.empty()) row["team"] = r.team;
    row["result"] = r.won ? "won" : "lost";
    row["rank"] = r.rank;
    row["kills"] = r.kills;
    row["headshots"] = r.headshots;
    row["damage"] = r.damage;
    row["gameSeconds"] = Rounded(r.gameSeconds, 100);
    row["wallSeconds"] = Rounded(r.wallSeconds, 1000);
    if (r.noWinner) row["noWinner"] = true;
    out.push_back(std::move(row));
  }
  return out.dump(2) + "\n";
}

bool WriteReport(const std::filesystem::path& path, const std::vector<MatchReport>& reports, std::string* error) {
  return WriteFileAtomically(path, ReportJson(reports), error);
}

}  // namespace brakmoor
