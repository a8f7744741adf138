#include "play_session.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <random>
#include <string>

#include "commands.h"
#include "interface.h"
#include "play_report.h"
#include "scenes/scenes.h"
#include "sound.h"

namespace brakmoor::cli {
namespace {

// The remote configuration: --remote-config FILE, else remote-config.json in the data
// folder, else the built-in defaults.
std::optional<std::string> RemoteConfigText(const PlayOptions& o, const std::filesystem::path& dataDir) {
  std::filesystem::path file = o.remoteConfig;
  if (file.empty() && std::filesystem::exists(dataDir / "remote-config.json")) file = dataDir / "remote-config.json";
  if (file.empty()) return EmbeddedRemoteConfig::Defaults();
  auto bytes = ReadWholeFile(file, 1u << 20);
  if (!bytes) {
    std::fprintf(stderr, "brakmoor: cannot read the remote configuration %s\n", file.c_str());
    return std::nullopt;
  }
  return std::string(bytes->begin(), bytes->end());
}

// The team button numbers of --bot-team, in order; none when it is empty, nothing when a
// number is not one.
std::optional<std::vector<int>> TeamList(const std::string& text) {
  std::vector<int> teams;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t comma = std::min(text.find(',', at), text.size());
    int n = 0;
    const auto [end, ec] = std::from_chars(text.data() + at, text.data() + comma, n);
    if (ec != std::errc() || end != text.data() + comma || n < 1 || n > 11) return std::nullopt;
    teams.push_back(n);
    at = comma + 1;
  }
  return teams;
}

// The devices: one on the data folder, or several on folders of their own inside it that
// share its services. False once one cannot start (said on standard error).
bool StartDevices(PlaySession& s, const PlayOptions& o, const EmbeddedServicesOptions& serviceOptions) {
  s.players.resize(static_cast<std::size_t>(o.botPlayers));
  for (std::size_t i = 0; i < s.players.size(); ++i) {
    Player& p = s.players[i];
    p.dataDir = s.several ? s.dataDir / ("bot-" + std::to_string(i + 1)) : s.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(p.dataDir, ec);
    DeviceOptions options;
    options.dataDir = p.dataDir;
    if (s.several) options.name = "bot-" + std::to_string(i + 1);
    if (!s.played) options.fixedStep = 1.0f / static_cast<float>(o.fps);
    options.seed = s.seed + i;
    options.echoLog = !o.quiet;
    options.logFile = o.logFile;
    p.device = std::make_unique<Device>(s.catalog, options);
    if (!o.logFile.empty() && !p.device->log().echoing()) {
      std::fprintf(stderr, "brakmoor: cannot write the log file %s\n", o.logFile.c_str());
      return false;
    }
    p.device->log().Info("Random seed " + std::to_string(options.seed));
    for (const auto& file : RemoveUnfinishedWrites(p.dataDir))
      p.device->log().Info("Removed the unfinished write " + file.string());
    std::string error;
    p.services = WireEmbeddedServices(*p.device, serviceOptions, &error);
    if (!p.services) {
      std::fprintf(stderr, "brakmoor: cannot start the game's services: %s\n", error.c_str());
      return false;
    }
    if (o.offline) p.device->app().SetReachability(Reachability::NotReachable);
  }
  return true;
}

// The interface over each device's world. The window's is needed to play; a headless device
// draws its frames to the null renderer, and without the fonts goes on with the scene alone.
bool StartInterfaces(PlaySession& s) {
  if (s.window) s.window->Attach(s.device());
  for (Player& p : s.players) {
    std::string why;
    p.interface = StartInterface(*p.device, &why);
    if (p.interface) continue;
    if (s.window) {
      std::fprintf(stderr, "brakmoor: cannot draw the interface: %s\n", why.c_str());
      return false;
    }
    p.device->log().Info("The interface is not drawn (" + why + ")");
  }
  return true;
}

void StartBots(PlaySession& s, const PlayOptions& o, const std::vector<int>& teams, PlayReport& report) {
  for (std::size_t i = 0; i < s.players.size(); ++i) {
    Player& p = s.players[i];
    Bot::Options botOptions;
    botOptions.mode = o.multiplayer()           ? Bot::Mode::Multiplayer
                      : o.botMode == "survival" ? Bot::Mode::Survival
                                                : Bot::Mode::Campaign;
    botOptions.levels = o.botLevels;
    botOptions.pilot.seed = s.seed;
    botOptions.matches = o.botMatches;
    botOptions.room = o.botRoom;
    for (char& c : botOptions.roomMode = o.botRoomMode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!teams.empty()) botOptions.team = teams[i % teams.size()];
    botOptions.startMembers = o.botStartMembers;
    botOptions.device = s.several ? static_cast<int>(i + 1) : 0;
    botOptions.arriveSeconds = static_cast<double>(i);  // a second apart, as players come
    botOptions.matchPilot.seed = s.seed + i;
    p.bot = std::make_unique<Bot>(*p.device, botOptions);
    report.Follow(*p.bot);
  }
}

}  // namespace

std::unique_ptr<PlaySession> StartSession(const PlayOptions& o, PlayReport& report, int* status) {
  *status = kExitFailed;
  const auto found = DataFolder(o.dataDir, true, "brakmoor");
  if (!found) return nullptr;
  auto s = std::make_unique<PlaySession>();
  s->dataDir = *found;
  s->several = o.botPlayers > 1;
  if (s->several && (!o.multiplayer() || !o.script.empty())) {
    std::fprintf(stderr, "brakmoor: --bot-players needs --bot-mode multiplayer\n");
    *status = kExitUsage;
    return nullptr;
  }
  const auto teams = TeamList(o.botTeam);
  if (!teams) {
    std::fprintf(stderr, "brakmoor: --bot-team: '%s' is not a list of team numbers 1 to 11\n", o.botTeam.c_str());
    *status = kExitUsage;
    return nullptr;
  }
  // One game process per data folder, for the whole run; the read-only tools take no lock.
  std::string lockError;
  s->lock = FolderLock::Take(s->dataDir, &lockError);
  if (!s->lock) {
    std::fprintf(stderr, "brakmoor: %s\n", lockError.c_str());
    return nullptr;
  }
  if (!o.headless && !s->several && Application::DisplayAvailable()) {
    std::string why;
    s->window = ClientWindow::Open(o.window, &why);
    if (!s->window) std::fprintf(stderr, "brakmoor: cannot open a window (%s); running headless\n", why.c_str());
  }
  s->played = s->window && o.script.empty() && !o.bot;
  // A run on a server's services (the bot, a script) plays in step with the other members'
  // processes: its fixed steps keep the wall clock's pace, as a phone's frames do, so its waits
  // and matches last what they would for a player and it sends at a player's rates.
  s->paced = s->played || !o.server.empty();
  // Every person's phone draws other numbers (the default rooms' names); a run that tests or
  // replays something keeps one seed.
  std::random_device system;
  s->seed = o.seed ? *o.seed : s->played ? (std::uint64_t{system()} << 32) | system() : 1;
  RegisterScenes(s->catalog);

  const auto remoteConfig = RemoteConfigText(o, s->dataDir);
  if (!remoteConfig) return nullptr;
  EmbeddedServicesOptions serviceOptions{s->dataDir, {}, *remoteConfig, o.fetchFails || o.offline, 0, 0, std::nullopt, {}, {}};
  if (!o.server.empty()) {
    std::string error;
    serviceOptions.server = ParseServerAddress(o.server, &error);
    if (!serviceOptions.server) {
      std::fprintf(stderr, "brakmoor: --server %s\n", error.c_str());
      *status = kExitUsage;
      return nullptr;
    }
    serviceOptions.server->tls = o.serverTls;
    serviceOptions.server->caFile = o.serverCa;
    serviceOptions.roomsPort = o.serverRoomsPort;
    serviceOptions.chatPort = o.serverChatPort;
    serviceOptions.server->answerEachFrame = !s->paced;  // frames not paced by a clock wait for answers
  }
  // The recording starts from the data folder as it is before the devices open it.
  if (!o.record.empty()) {
    if (s->several || o.multiplayer() || !o.server.empty() || s->played) {
      std::fprintf(stderr, "brakmoor: --record records a run of fixed frames on one device: a script or the bot, "
                           "not online, or a headless run\n");
      *status = kExitUsage;
      return nullptr;
    }
    std::string error;
    s->recorder = RunRecorder::Start(o.record, s->dataDir, o, s->seed, *remoteConfig, &error);
    if (!s->recorder) {
      std::fprintf(stderr, "brakmoor: cannot record to %s: %s\n", o.record.c_str(), error.c_str());
      return nullptr;
    }
  }
  if (!StartDevices(*s, o, serviceOptions) || !StartInterfaces(*s)) return nullptr;
  if (s->recorder) s->recorder->Attach(s->device());

  if (!o.script.empty()) {
    auto text = ReadWholeFile(o.script, 1u << 20);
    if (!text) {
      std::fprintf(stderr, "brakmoor: cannot read the script %s\n", o.script.c_str());
      return nullptr;
    }
    s->script = std::make_unique<ScriptRunner>(s->device(), std::string(text->begin(), text->end()), o.script);
    if (s->script->status() == ScriptRunner::Status::Failed) {
      std::fprintf(stderr, "brakmoor: %s\n", s->script->error().c_str());
      return nullptr;
    }
  }

  // Sound plays on the machine's device where a person plays in the window (wall-clock
  // frames, so the sound keeps pace with the picture).
  std::string soundError;
  s->sound = StartSound(s->device(), o.audioOut, /*speakers=*/s->played, &soundError);
  if (!o.audioOut.empty() && !s->sound) {
    std::fprintf(stderr, "brakmoor: cannot write the sound file %s: %s\n", o.audioOut.c_str(), soundError.c_str());
    return nullptr;
  }

  if (o.bot) StartBots(*s, o, *teams, report);
  *status = kExitOk;
  return s;
}

}  // namespace brakmoor::cli
