#pragma once
// The options of a game run, as the command line gives them (see play_command.cpp).

#include <cstdint>
#include <optional>
#include <string>

#include "client_window.h"

namespace brakmoor::cli {

struct PlayOptions {
  std::string dataDir;
  bool headless = false;
  int fps = 60;
  std::optional<long> frames;
  std::optional<double> seconds;
  std::optional<std::uint64_t> seed;
  bool quiet = false;
  std::string logFile;
  std::string script;
  std::string remoteConfig;
  bool offline = false;
  bool fetchFails = false;
  bool bot = false;
  std::string botMode = "campaign";
  int botLevels = 3;
  int botMatches = 1;
  std::string botRoom;
  std::string botRoomMode = "solo";
  std::string botTeam;  // team button numbers, one per device in turn ("1,2": alternate)
  int botStartMembers = 5;
  int botPlayers = 1;
  std::string report;
  std::string server;  // HOST[:PORT] of brakmoor-server; empty: the backend is embedded
  bool serverTls = false;
  std::string serverCa;
  std::optional<std::uint16_t> serverRoomsPort;  // none: where the server says
  std::optional<std::uint16_t> serverChatPort;
  std::string audioOut;
  std::string record;  // the replay file to write as the run goes
  std::string replay;  // the replay file to play back instead of a run
  WindowChoice window;

  bool multiplayer() const { return botMode == "multiplayer"; }
};

}  // namespace brakmoor::cli
