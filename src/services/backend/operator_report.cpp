/*
 * Answers an operator's question about the backend database as indented JSON text. The command
 * picks the shape: an array of players, or one player's object with statistics or events added to
 * it. A player is looked up first, and the row number found then keys the second read. Unknown
 * commands, unknown players and exceptions all end as no value plus a reason.
 */
#include "services/backend/operator_report.h"

#include <nlohmann/json.hpp>

#include "services/backend/storage.h"

namespace brakmoor::backend {
namespace {

using nlohmann::ordered_json;

// The identifier is tried as typed and wins over a display name. Only then are ASCII letters
// lowered for the name key, so "RedFox" is looked up as "redfox"; other bytes stay as they are.
std::optional<PlayerRow> FindPlayer(Storage& storage, const std::string& player) {
  if (auto p = storage.PlayerById(player)) return p;
  std::string key = player;
  for (char& c : key) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  return storage.PlayerByNameKey(key);
}

ordered_json PlayerJson(const PlayerRow& p) {
  return {{"playerId", p.playerId}, {"displayName", p.displayName}, {"createdAtMs", p.createdAtMs}};
}

}  // namespace

std::optional<std::string> OperatorReport(Storage& storage, const std::string& command, const std::string& player,
                                          std::string* error) {
  auto fail = [&](std::string why) -> std::optional<std::string> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  try {
    ordered_json out;
    if (command == "players") {
      out = ordered_json::array();
      for (const auto& p : storage.Players()) out.push_back(PlayerJson(p));
    } else if (command == "stats" || command == "events") {
      auto found = FindPlayer(storage, player);
      if (!found) return fail("no player \"" + player + "\"");
      out = PlayerJson(*found);
      if (command == "stats") {
        std::vector<StatisticValue> stats;
        storage.ReadStatistics(found->row, stats);
        ordered_json values = ordered_json::object();
        for (const auto& s : stats) values[s.statisticName] = s.value;
        out["statistics"] = std::move(values);
      } else {
        ordered_json events = ordered_json::array();
        for (const auto& e : storage.Events(found->row)) {
          ordered_json argument = ordered_json::parse(e.argument, nullptr, false);
          // An argument that is not valid JSON is shown as a plain string, so one odd event does
          // not cost the whole report.
          if (argument.is_discarded()) argument = e.argument;
          events.push_back({{"function", e.function}, {"argument", std::move(argument)}, {"timeMs", e.createdAtMs}});
        }
        out["events"] = std::move(events);
      }
    } else {
      return fail("no report \"" + command + "\"");
    }
    // With the replace handler, invalid UTF-8 in stored text becomes a replacement character; the
    // default handler would throw.
    return out.dump(2, ' ', false, ordered_json::error_handler_t::replace);
  } catch (const std::exception& e) {
    return fail(e.what());
  }
}

}  // namespace brakmoor::backend
