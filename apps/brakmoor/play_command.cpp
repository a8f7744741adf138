// `brakmoor [--data DIR] [--headless] [--fps N] [--frames N | --seconds S] [--seed N]
//           [--audio-out FILE.wav] [--script FILE | --bot [--bot-mode campaign|survival|multiplayer] [--bot-levels N]
//           [--bot-matches N] [--bot-room NAME [--bot-room-mode MODE] [--bot-team N,...] [--bot-start-members N]]
//           [--bot-players N] [--report FILE]]
//           [--window WxH] [--fullscreen] [--vsync on|off] [--fps-cap N] [--screenshot FILE]`:
// boots the first scene and runs frames, driven by a script or played by the bot, or by a
// person in the window. A run with a script or the bot keeps the fixed step, windowed or not,
// so it plays the same game either way; a person's play runs on the wall clock, and a run with
// a server's services keeps its fixed steps at the wall clock's pace. A person's run draws its
// random numbers from a seed of the system's, any other from 1, unless --seed is given. With
// --bot-players N, N bot devices run side by side in the process, each on its own data folder
// under --data (bot-1, bot-2, ...), on the services of --data (or of --server), and play
// matches together.

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bot/bot.h"
#include "client_window.h"
#include "commands.h"
#include "platform/catalog.h"
#include "platform/device.h"
#include "platform/files.h"
#include "platform/render/rendering.h"
#include "platform/script/script_runner.h"
#include "scenes/scenes.h"
#include "services/embedded_services.h"
#include "interface.h"
#include "sound.h"

namespace brakmoor::cli {
namespace {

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
  WindowChoice window;
};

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

// One device of the run with its services and its bot; destroyed bot first, device last.
struct Player {
  std::unique_ptr<Device> device;
  std::optional<EmbeddedServices> services;
  std::unique_ptr<Bot> bot;
  std::filesystem::path dataDir;
};

int Play(const PlayOptions& o) {
  const auto found = DataFolder(o.dataDir, true, "brakmoor");
  if (!found) return kExitFailed;
  const std::filesystem::path& dataDir = *found;
  const bool several = o.botPlayers > 1;
  if (several && (o.botMode != "multiplayer" || !o.script.empty())) {
    std::fprintf(stderr, "brakmoor: --bot-players needs --bot-mode multiplayer\n");
    return kExitUsage;
  }
  const auto teams = TeamList(o.botTeam);
  if (!teams) {
    std::fprintf(stderr, "brakmoor: --bot-team: '%s' is not a list of team numbers 1 to 11\n", o.botTeam.c_str());
    return kExitUsage;
  }
  // One game process per data folder, for the whole run; the read-only tools take no lock.
  std::string lockError;
  const auto lock = FolderLock::Take(dataDir, &lockError);
  if (!lock) {
    std::fprintf(stderr, "brakmoor: %s\n", lockError.c_str());
    return kExitFailed;
  }
  std::unique_ptr<ClientWindow> window;
  if (!o.headless && !several && Application::DisplayAvailable()) {
    std::string why;
    window = ClientWindow::Open(o.window, &why);
    if (!window) std::fprintf(stderr, "brakmoor: cannot open a window (%s); running headless\n", why.c_str());
  }
  const bool played = window && o.script.empty() && !o.bot;  // a person plays: wall-clock frames
  // A run on a server's services (the bot, a script) plays in step with the other members'
  // processes: its fixed steps keep the wall clock's pace, as a phone's frames do, so its waits
  // and matches last what they would for a player and it sends at a player's rates.
  const bool paced = played || !o.server.empty();
  // Every person's phone draws other numbers (the default rooms' names); a run that tests or
  // replays something keeps one seed.
  std::random_device system;
  const std::uint64_t seed = o.seed ? *o.seed : played ? (std::uint64_t{system()} << 32) | system() : 1;
  Catalog catalog;
  RegisterScenes(catalog);

  const auto remoteConfig = RemoteConfigText(o, dataDir);
  if (!remoteConfig) return kExitFailed;
  std::string error;
  EmbeddedServicesOptions serviceOptions{dataDir, {}, *remoteConfig, o.fetchFails || o.offline, 0, 0, std::nullopt, {}, {}};
  if (!o.server.empty()) {
    serviceOptions.server = ParseServerAddress(o.server, &error);
    if (!serviceOptions.server) {
      std::fprintf(stderr, "brakmoor: --server %s\n", error.c_str());
      return kExitUsage;
    }
    serviceOptions.server->tls = o.serverTls;
    serviceOptions.server->caFile = o.serverCa;
    serviceOptions.roomsPort = o.serverRoomsPort;
    serviceOptions.chatPort = o.serverChatPort;
    serviceOptions.server->answerEachFrame = !paced;  // frames not paced by a clock wait for answers
  }

  // The devices: one on the data folder, or several on folders of their own inside it that
  // share its services.
  std::vector<Player> players(static_cast<std::size_t>(o.botPlayers));
  for (std::size_t i = 0; i < players.size(); ++i) {
    Player& p = players[i];
    p.dataDir = several ? dataDir / ("bot-" + std::to_string(i + 1)) : dataDir;
    std::error_code ec;
    std::filesystem::create_directories(p.dataDir, ec);
    DeviceOptions options;
    options.dataDir = p.dataDir;
    if (several) options.name = "bot-" + std::to_string(i + 1);
    if (!played) options.fixedStep = 1.0f / static_cast<float>(o.fps);
    options.seed = seed + i;
    options.echoLog = !o.quiet;
    options.logFile = o.logFile;
    p.device = std::make_unique<Device>(catalog, options);
    if (!o.logFile.empty() && !p.device->log().echoing()) {
      std::fprintf(stderr, "brakmoor: cannot write the log file %s\n", o.logFile.c_str());
      return kExitFailed;
    }
    p.device->log().Info("Random seed " + std::to_string(options.seed));
    for (const auto& file : RemoveUnfinishedWrites(p.dataDir))
      p.device->log().Info("Removed the unfinished write " + file.string());
    p.services = WireEmbeddedServices(*p.device, serviceOptions, &error);
    if (!p.services) {
      std::fprintf(stderr, "brakmoor: cannot start the game's services: %s\n", error.c_str());
      return kExitFailed;
    }
    if (o.offline) p.device->app().SetReachability(Reachability::NotReachable);
  }
  Device& device = *players.front().device;
  std::unique_ptr<InterfaceWriter> interface;
  if (window) {
    window->Attach(device);
    std::string why;
    interface = StartInterface(device, &why);
    if (!interface) {
      std::fprintf(stderr, "brakmoor: cannot draw the interface: %s\n", why.c_str());
      return kExitFailed;
    }
  }

  std::unique_ptr<ScriptRunner> script;
  if (!o.script.empty()) {
    auto text = ReadWholeFile(o.script, 1u << 20);
    if (!text) {
      std::fprintf(stderr, "brakmoor: cannot read the script %s\n", o.script.c_str());
      return kExitFailed;
    }
    script = std::make_unique<ScriptRunner>(device, std::string(text->begin(), text->end()), o.script);
    if (script->status() == ScriptRunner::Status::Failed) {
      std::fprintf(stderr, "brakmoor: %s\n", script->error().c_str());
      return kExitFailed;
    }
  }

  // Sound plays on the machine's device where a person plays in the window (wall-clock
  // frames, so the sound keeps pace with the picture).
  std::string soundError;
  const std::unique_ptr<AudioPlayback> sound = StartSound(device, o.audioOut, /*speakers=*/played, &soundError);
  if (!o.audioOut.empty() && !sound) {
    std::fprintf(stderr, "brakmoor: cannot write the sound file %s: %s\n", o.audioOut.c_str(), soundError.c_str());
    return kExitFailed;
  }

  std::string reportError;
  const bool multiplayer = o.botMode == "multiplayer";
  std::vector<LevelReport> levels;
  std::vector<MatchReport> matches;  // of every device, as they end
  auto writeReport = [&](const auto& reports) {
    if (!o.report.empty() && reportError.empty() && !WriteReport(o.report, reports, &reportError))
      reportError = "cannot write the report " + o.report + ": " + reportError;
  };
  if (o.bot) {
    for (std::size_t i = 0; i < players.size(); ++i) {
      Player& p = players[i];
      Bot::Options botOptions;
      botOptions.mode = multiplayer ? Bot::Mode::Multiplayer
                        : o.botMode == "survival" ? Bot::Mode::Survival
                                                  : Bot::Mode::Campaign;
      botOptions.levels = o.botLevels;
      botOptions.pilot.seed = seed;
      botOptions.matches = o.botMatches;
      botOptions.room = o.botRoom;
      for (char& c : botOptions.roomMode = o.botRoomMode) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (!teams->empty()) botOptions.team = (*teams)[i % teams->size()];
      botOptions.startMembers = o.botStartMembers;
      botOptions.device = several ? static_cast<int>(i + 1) : 0;
      botOptions.arriveSeconds = static_cast<double>(i);  // a second apart, as players come
      botOptions.matchPilot.seed = seed + i;
      p.bot = std::make_unique<Bot>(*p.device, botOptions);
      // One line per level or match as it is played; the report file is rewritten after each,
      // so a run stopped later still leaves what was played.
      p.bot->OnLevelReport([&](const LevelReport& r) {
        levels.push_back(r);
        std::printf("%s\n", ReportLine(r).c_str());
        std::fflush(stdout);
        writeReport(levels);
      });
      p.bot->OnMatchReport([&](const MatchReport& r) {
        matches.push_back(r);
        std::printf("%s\n", ReportLine(r).c_str());
        std::fflush(stdout);
        writeReport(matches);
      });
    }
  }

  // A script or the bot runs until it ends unless a length is given, a person until the
  // window closes; otherwise 3 s of game time.
  // With wall-clock frames a frame is not 1/fps of game time, so a length in seconds is
  // counted in game time there rather than turned into frames.
  const bool bounded = o.frames || o.seconds || (!script && !o.bot && !played);
  const bool byGameTime = played && o.seconds && !o.frames;
  const long frames = o.frames ? *o.frames : static_cast<long>((o.seconds ? *o.seconds : 3.0) * o.fps + 0.5);
  const auto wallStart = std::chrono::steady_clock::now();
  for (Player& p : players) p.device->Boot();
  if (sound) sound->Prepare();
  long ran = 0;
  bool closed = false, botFailed = false;
  const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / o.fps));
  auto nextFrame = std::chrono::steady_clock::now();
  while ((!bounded || (byGameTime ? device.time().time < *o.seconds : ran < frames)) && !botFailed) {
    // Closing the window ends the run as a quit from the game does.
    if (window && !window->Poll()) {
      closed = true;
      break;
    }
    if (script && script->Step() != ScriptRunner::Status::Running) break;
    bool running = false;
    for (Player& p : players) {
      if (p.device->quitRequested()) continue;
      if (p.bot && p.bot->Step() != Bot::Status::Running) {
        botFailed = botFailed || p.bot->status() == Bot::Status::Failed;
        if (!several) break;
        continue;
      }
      running = true;
      p.device->RunFrame();
    }
    if (!running) break;
    if (sound) sound->MixFrame();
    if (window) window->Present();
    ++ran;
    if (paced && !played) {  // fixed steps at the wall clock's pace; a late frame is caught up
      nextFrame = std::max(nextFrame + step, std::chrono::steady_clock::now() - 4 * step);
      std::this_thread::sleep_until(nextFrame);
    }
  }
  // A script's screenshot asked for just before it ended (`screenshot` then `quit`) is drawn
  // now; one that could not be written fails the run.
  if (window) {
    std::string why;
    if (!device.Subsystem<Rendering>().FinishScreenshots(&why)) {
      std::fprintf(stderr, "brakmoor: a screenshot was not written: %s\n", why.c_str());
      return kExitFailed;
    }
  }
  if (!o.window.screenshot.empty()) {
    std::string why;
    if (!device.Subsystem<Rendering>().Screenshot(o.window.screenshot, &why)) {
      std::fprintf(stderr, "brakmoor: cannot write the screenshot %s: %s\n", o.window.screenshot.c_str(), why.c_str());
      return kExitFailed;
    }
  }
  if (script && script->status() == ScriptRunner::Status::Failed) {
    std::fprintf(stderr, "brakmoor: %s\n", script->error().c_str());
    return kExitFailed;
  }
  if (script && script->status() == ScriptRunner::Status::Running && !device.quitRequested() && !closed) {
    std::fprintf(stderr, "brakmoor: the run ended before the script did\n");
    return kExitFailed;
  }
  for (std::size_t i = 0; i < players.size(); ++i)
    if (const Bot* bot = players[i].bot.get(); bot && bot->status() == Bot::Status::Failed) {
      const std::string who = several ? "bot-" + std::to_string(i + 1) + ": " : "";
      std::fprintf(stderr, "brakmoor: %s%s\n", who.c_str(), bot->error().c_str());
      return kExitFailed;
    }
  for (const Player& p : players)
    if (p.bot && p.bot->status() == Bot::Status::Running && !closed) {
      const std::size_t played = multiplayer ? p.bot->matchReports().size() : p.bot->reports().size();
      std::fprintf(stderr, "brakmoor: the run ended before the bot did (%zu of %d %s played)\n", played,
                   multiplayer ? o.botMatches : o.botLevels, multiplayer ? "matches" : "levels");
      return kExitFailed;
    }
  if (o.bot) {
    if (multiplayer)
      writeReport(matches);
    else
      writeReport(levels);
  }
  if (!reportError.empty()) {
    std::fprintf(stderr, "brakmoor: %s\n", reportError.c_str());
    return kExitFailed;
  }
  for (const Player& p : players)
    if (const auto& unsaved = p.device->app().unsavedFiles(); !unsaved.empty()) {
      std::fprintf(stderr, "brakmoor: progress not saved: %zu file(s) could not be written, first %s\n", unsaved.size(),
                   unsaved.begin()->c_str());
      return kExitFailed;
    }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  for (Player& p : players) {
    Device& d = *p.device;
    std::size_t errors = 0;
    for (const auto& l : d.log().lines()) errors += l.level == LogLevel::Error;
    std::printf("brakmoor %s: ran %ld frames (%.2f s of game time at %d fps) in %.3f s; scene \"%s\", %zu objects, %zu log lines (%zu errors); data in %s\n",
                Application::BuildVersion().c_str(), static_cast<long>(d.time().frameCount), d.time().time, o.fps, wall,
                d.scenes().activeSceneName().c_str(), d.world().objectCount(), d.log().lines().size(), errors,
                d.app().dataFolderPath().c_str());
  }
  std::fflush(stdout);  // before the teardown: a reader of a pipe sees the end of the run at once
  return kExitOk;
}

}  // namespace

std::function<int()> AddPlayOptions(CLI::App& app) {
  auto o = std::make_shared<PlayOptions>();
  app.add_option("--data", o->dataDir, "Data folder (default: $XDG_DATA_HOME/brakmoor)")->check(NonEmpty());
  app.add_flag("--headless", o->headless, "Open no window and draw nothing (always so without a display)");
  app.add_option("--fps", o->fps, "Frames per second of game time")->check(DecimalInteger())->check(CLI::Range(1, 1000));
  auto* frames = app.add_option("--frames", o->frames, "Run this many frames, then quit")
                     ->check(DecimalInteger())
                     ->check(CLI::Range(1L, 1000000000L));
  auto* seconds = app.add_option("--seconds", o->seconds, "Run this many seconds of game time, then quit")
                      ->check(DecimalNumber())
                      ->check(CLI::Range(0.0, 1e7));
  frames->excludes(seconds);
  app.add_option("--seed", o->seed, "Seed of the random numbers (0 to 18446744073709551615; default: from the system where a "
                 "person plays, else 1)")->check(DecimalInteger());
  app.add_flag("-q,--quiet", o->quiet, "Do not echo the log to standard error");
  app.add_option("--log", o->logFile, "Append the log to FILE instead of standard error");
  auto* script = app.add_option("--script", o->script, "Drive the game's input by the script in FILE (see docs/SCRIPTING.md)")
                     ->check(CLI::ExistingFile);
  auto* bot = app.add_flag("--bot", o->bot, "Let the built-in bot play levels, then quit");
  bot->excludes(script);
  app.add_option("--bot-mode", o->botMode, "The bot's mode: campaign, survival or multiplayer")
      ->check(CLI::IsMember({"campaign", "survival", "multiplayer"}))
      ->needs(bot);
  app.add_option("--bot-levels", o->botLevels, "Levels the bot plays (won or lost) before it quits (default 3)")
      ->check(DecimalInteger())
      ->check(CLI::Range(1, 1000))
      ->needs(bot);
  app.add_option("--bot-matches", o->botMatches, "Matches the bot plays in multiplayer before it quits (default 1)")
      ->check(DecimalInteger())
      ->check(CLI::Range(1, 1000))
      ->needs(bot);
  auto* botRoom = app.add_option("--bot-room", o->botRoom,
                                 "In multiplayer, join the custom room NAME, or create it when it is not listed "
                                 "(default: a default room)")
                      ->check(NonEmpty())
                      ->needs(bot);
  app.add_option("--bot-room-mode", o->botRoomMode, "The player mode of a custom room the bot creates: solo, duo or squad")
      ->check(CLI::IsMember({"solo", "duo", "squad"}))
      ->needs(botRoom);
  app.add_option("--bot-team", o->botTeam,
                 "In a DUO or SQUAD room, the team button to take: 1 to 10 (11 solo) in DUO, 1 to 5 (6 solo) in "
                 "SQUAD; a list gives the devices of --bot-players theirs in turn")
      ->needs(botRoom);
  app.add_option("--bot-start-members", o->botStartMembers,
                 "The custom room's host starts the match once this many members are in (default 5, the least "
                 "a room starts with)")
      ->check(DecimalInteger())
      ->check(CLI::Range(5, 20))
      ->needs(botRoom);
  app.add_option("--bot-players", o->botPlayers,
                 "Run this many bot devices side by side in multiplayer, each on its own data folder under --data")
      ->check(DecimalInteger())
      ->check(CLI::Range(1, 20))
      ->needs(bot);
  app.add_option("--report", o->report, "Write the bot's per-level or per-match report to FILE as JSON")
      ->check(InExistingFolder())
      ->needs(bot);
  app.add_option("--remote-config", o->remoteConfig, "Serve the remote configuration from FILE (JSON object of strings)")
      ->check(CLI::ExistingFile);
  auto* server = app.add_option("--server", o->server,
                                "Use the game backend, rooms and chat of brakmoor-server at HOST[:PORT] (default port 7450)");
  app.add_flag("--server-tls", o->serverTls, "Talk to --server over TLS, checking its certificate")->needs(server);
  app.add_option("--server-ca", o->serverCa, "Trust the server certificate in this PEM file (with --server-tls)")
      ->check(CLI::ExistingFile)
      ->needs(server);
  app.add_option("--server-rooms-port", o->serverRoomsPort, "Send rooms to this UDP port of --server's host, not where the server says")
      ->check(CLI::Range(1, 65535))
      ->needs(server);
  app.add_option("--server-chat-port", o->serverChatPort, "Send chat to this UDP port of --server's host, not where the server says")
      ->check(CLI::Range(1, 65535))
      ->needs(server);
  app.add_option("--audio-out", o->audioOut, "Mix the game's sound to the WAV file FILE (headless runs too)");
  app.add_flag("--offline", o->offline, "Start as a device without a network connection");
  app.add_flag("--fetch-fails", o->fetchFails, "Make the remote configuration fetch fail");
  AddWindowOptions(app, o->window);
  return [o] { return Play(*o); };
}

}  // namespace brakmoor::cli
