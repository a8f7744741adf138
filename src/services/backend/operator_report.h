#pragma once
// What an operator reads of a backend database: every player, or one player's statistics or
// recorded events, as JSON. The `brakmoor backend` tools print it from a data folder, and
// brakmoor-server answers it to a tool that holds the server's operator key.

#include <optional>
#include <string>

namespace brakmoor::backend {

class Storage;

inline constexpr const char* kOperatorCommands[] = {"players", "stats", "events"};

// `command` is "players", "stats" or "events"; `player` (for the latter two) a player
// identifier or a display name in any case. The JSON text, or none with `error` set.
std::optional<std::string> OperatorReport(Storage& storage, const std::string& command, const std::string& player,
                                          std::string* error);

}  // namespace brakmoor::backend
