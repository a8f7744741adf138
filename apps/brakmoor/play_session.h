#pragma once
// What a game run starts, in this order: the data folder and its lock, the window (where there
// is a display and one device), the remote configuration and the server's address, the devices
// with their services, the interface of each device, the script, the sound and the bots.
//
// A run with a script or the bot keeps the fixed step, windowed or not, so it plays the same
// game either way; a person's play runs on the wall clock, and a run with a server's services
// keeps its fixed steps at the wall clock's pace. A person's run draws its random numbers from
// a seed of the system's, any other from 1, unless --seed is given.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "bot/bot.h"
#include "client_window.h"
#include "play_options.h"
#include "replay_run.h"
#include "platform/audio/audio_playback.h"
#include "platform/catalog.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/ui/interface_writer.h"
#include "platform/script/script_runner.h"
#include "services/embedded_services.h"

namespace brakmoor::cli {

class PlayReport;

// One device of the run with its interface, its services and its bot; destroyed bot first,
// then the services, the device, and last the interface its drawing calls.
struct Player {
  std::unique_ptr<InterfaceWriter> interface;  // none where the fonts are missing headless
  std::unique_ptr<Device> device;
  std::optional<EmbeddedServices> services;
  std::unique_ptr<Bot> bot;
  std::filesystem::path dataDir;
};

struct PlaySession {
  std::filesystem::path dataDir;
  std::unique_ptr<FolderLock> lock;
  std::unique_ptr<ClientWindow> window;
  bool several = false;  // --bot-players above 1
  bool played = false;   // a person plays in the window: wall-clock frames
  bool paced = false;    // frames keep the wall clock's pace
  std::uint64_t seed = 1;
  Catalog catalog;
  std::vector<Player> players;
  std::unique_ptr<ScriptRunner> script;
  std::unique_ptr<AudioPlayback> sound;
  std::unique_ptr<RunRecorder> recorder;  // --record
  std::unique_ptr<RunReplay> replay;      // --replay: fed before, checked after each frame

  // The device the window, the script and the sound are on.
  Device& device() { return *players.front().device; }
};

// Starts the run the options ask for, its bots' levels and matches followed by `report`; null,
// with the exit status in `status`, when something cannot start (said on standard error).
std::unique_ptr<PlaySession> StartSession(const PlayOptions& o, PlayReport& report, int* status);

}  // namespace brakmoor::cli
