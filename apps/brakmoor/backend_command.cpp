// `brakmoor backend players [--data DIR]`: every player of the embedded backend.
// `brakmoor backend stats PLAYER [--data DIR]`: one player's statistics.
// `brakmoor backend events PLAYER [--data DIR]`: one player's recorded events.
// PLAYER is a backend player identifier or a display name (any case). Output is JSON; the
// database is opened read-only, so the game may be running.

#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "commands.h"
#include "platform/application.h"
#include "services/backend/backend.h"
#include "services/backend/storage.h"

namespace brakmoor::cli {
namespace {

using nlohmann::ordered_json;

struct BackendToolOptions {
  std::string dataDir;
  std::string player;
};

std::unique_ptr<backend::Storage> OpenReadOnly(const BackendToolOptions& o) {
  const auto data = DataFolder(o.dataDir, false, "brakmoor");
  if (!data) return nullptr;
  std::string error;
  auto storage = backend::Storage::Open({backend::BackendDatabasePath(*data), true, 0}, &error);
  if (!storage) std::fprintf(stderr, "brakmoor: %s\n", error.c_str());
  return storage;
}

std::optional<backend::PlayerRow> FindPlayer(backend::Storage& storage, const std::string& player) {
  if (auto p = storage.PlayerById(player)) return p;
  std::string key = player;
  for (char& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  if (auto p = storage.PlayerByNameKey(key)) return p;
  std::fprintf(stderr, "brakmoor: no player \"%s\"\n", player.c_str());
  return std::nullopt;
}

ordered_json PlayerJson(const backend::PlayerRow& p) {
  return {{"playerId", p.playerId}, {"displayName", p.displayName}, {"createdAtMs", p.createdAtMs}};
}

void Print(const ordered_json& j) {
  std::printf("%s\n", j.dump(2, ' ', false, ordered_json::error_handler_t::replace).c_str());
}

int Run(const std::string& command, const BackendToolOptions& o) {
  auto storage = OpenReadOnly(o);
  if (!storage) return kExitFailed;
  try {
    if (command == "players") {
      ordered_json out = ordered_json::array();
      for (const auto& p : storage->Players()) out.push_back(PlayerJson(p));
      Print(out);
      return kExitOk;
    }
    auto player = FindPlayer(*storage, o.player);
    if (!player) return kExitFailed;
    ordered_json out = PlayerJson(*player);
    if (command == "stats") {
      std::vector<StatisticValue> stats;
      storage->ReadStatistics(player->row, stats);
      ordered_json values = ordered_json::object();
      for (const auto& s : stats) values[s.statisticName] = s.value;
      out["statistics"] = std::move(values);
    } else {
      ordered_json events = ordered_json::array();
      for (const auto& e : storage->Events(player->row)) {
        ordered_json argument = ordered_json::parse(e.argument, nullptr, false);
        if (argument.is_discarded()) argument = e.argument;
        events.push_back({{"function", e.function}, {"argument", std::move(argument)}, {"timeMs", e.createdAtMs}});
      }
      out["events"] = std::move(events);
    }
    Print(out);
    return kExitOk;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "brakmoor: %s\n", e.what());
    return kExitFailed;
  }
}

}  // namespace

std::function<int()> AddBackendCommands(CLI::App& app) {
  auto o = std::make_shared<BackendToolOptions>();
  CLI::App* tool = app.add_subcommand("backend", "Inspect the embedded game backend of a data folder");
  tool->require_subcommand(1);
  CLI::App* players = tool->add_subcommand("players", "List every player as JSON");
  CLI::App* stats = tool->add_subcommand("stats", "Print a player's statistics as JSON");
  CLI::App* events = tool->add_subcommand("events", "Print a player's recorded events as JSON");
  for (CLI::App* sub : {players, stats, events})
    sub->add_option("--data", o->dataDir, "Data folder (default: $XDG_DATA_HOME/brakmoor)")->check(NonEmpty());
  for (CLI::App* sub : {stats, events})
    sub->add_option("PLAYER", o->player, "Player identifier or display name")->required();
  return [o, players, stats] { return Run(players->parsed() ? "players" : stats->parsed() ? "stats" : "events", *o); };
}

}  // namespace brakmoor::cli
