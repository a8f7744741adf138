/*
 * Supplies the display text for connection states and disconnect reasons, and typed lookups in
 * property tables. The lookups convert nothing: a missing key and a value of another type both
 * give none, so a caller cannot tell the two apart.
 */
#include "platform/clients/room_client.h"

namespace brakmoor {

const char* StateName(RoomClientState state) {
  switch (state) {
    case RoomClientState::Disconnected:
      return "Disconnected";
    case RoomClientState::Connecting:
      return "Connecting";
    case RoomClientState::Connected:
      return "Connected";
    case RoomClientState::JoiningLobby:
      return "JoiningLobby";
    case RoomClientState::InLobby:
      return "InLobby";
    case RoomClientState::LeavingLobby:
      return "LeavingLobby";
    case RoomClientState::JoiningRoom:
      return "JoiningRoom";
    case RoomClientState::InRoom:
      return "InRoom";
    case RoomClientState::LeavingRoom:
      return "LeavingRoom";
    case RoomClientState::Disconnecting:
      return "Disconnecting";
  }
  // Reached only by a value outside the enumerators, such as a cast integer. The switch has no
  // default, so a compiler can warn when a new state lacks its text.
  return "Unknown";
}

const char* ReasonName(DisconnectReason reason) {
  switch (reason) {
    case DisconnectReason::None:
      return "None";
    case DisconnectReason::Requested:
      return "Requested";
    case DisconnectReason::Refused:
      return "Refused";
    case DisconnectReason::Lost:
      return "Lost";
    case DisconnectReason::TimedOut:
      return "TimedOut";
    case DisconnectReason::TicketRefused:
      return "TicketRefused";
    case DisconnectReason::Removed:
      return "Removed";
  }
  return "Unknown";
}

std::optional<std::string> StringProperty(const PropertyTable& table, const std::string& key) {
  auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  // get_if gives null when the variant holds another type, where std::get would throw. The text is
  // returned as a copy, independent of the table.
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::nullopt;
}

std::optional<std::int32_t> IntProperty(const PropertyTable& table, const std::string& key) {
  auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  // Only a stored std::int32_t counts: 2.0f or true gives none, while a stored 0 is a value and
  // differs from none.
  if (const auto* i = std::get_if<std::int32_t>(&it->second)) return *i;
  return std::nullopt;
}

}  // namespace brakmoor
