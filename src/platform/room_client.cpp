/*
 * Turns the client's state and disconnect enums into fixed text and reads typed values out of
 * property tables. The functions share no state. Names come back as string literals and property
 * values as copies, so no result depends on the table staying alive.
 */
#include "platform/room_client.h"

namespace brakmoor {

const char* StateName(RoomClientState state) {
  switch (state) {
    case RoomClientState::Disconnected:
      return "Disconnected";
    case RoomClientState::ConnectingToMaster:
      return "ConnectingToMaster";
    case RoomClientState::ConnectedToMaster:
      return "ConnectedToMaster";
    case RoomClientState::JoiningLobby:
      return "JoiningLobby";
    case RoomClientState::JoinedLobby:
      return "JoinedLobby";
    case RoomClientState::LeavingLobby:
      return "LeavingLobby";
    case RoomClientState::Joining:
      return "Joining";
    case RoomClientState::Joined:
      return "Joined";
    case RoomClientState::Leaving:
      return "Leaving";
    case RoomClientState::Disconnecting:
      return "Disconnecting";
  }
  // Reached only by a value outside the enumerators; without a default label, compilers can warn
  // about a state lacking a case.
  return "Unknown";
}

const char* CauseName(DisconnectCause cause) {
  switch (cause) {
    case DisconnectCause::None:
      return "None";
    case DisconnectCause::ClientRequest:
      return "ClientRequest";
    case DisconnectCause::ConnectionRefused:
      return "ConnectionRefused";
    case DisconnectCause::ConnectionLost:
      return "ConnectionLost";
    case DisconnectCause::ServerTimeout:
      return "ServerTimeout";
  }
  return "Unknown";
}

std::optional<std::string> StringProperty(const PropertyTable& table, const std::string& key) {
  auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  // A value of another type reads as absent, just like a missing key.
  if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::nullopt;
}

std::optional<std::int32_t> IntProperty(const PropertyTable& table, const std::string& key) {
  auto it = table.find(key);
  if (it == table.end()) return std::nullopt;
  // Nothing is converted: a float 2.0 gives nullopt, while a stored 0 is a real result, so test
  // the optional itself.
  if (const auto* i = std::get_if<std::int32_t>(&it->second)) return *i;
  return std::nullopt;
}

}  // namespace brakmoor
