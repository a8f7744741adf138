// `brakmoor [--data DIR] [--headless] [--fps N] [--frames N | --seconds S] [--seed N]
//           [--audio-out FILE.wav] [--script FILE | --bot [--bot-mode campaign|survival] [--bot-levels N] [--report FILE]]
//           [--window WxH] [--fullscreen] [--vsync on|off] [--fps-cap N] [--screenshot FILE]`:
// boots the first scene and runs frames, driven by a script or played by the bot, or by a
// person in the window. A run with a script or the bot keeps the fixed step, windowed or not,
// so it plays the same game either way; a person's play runs on the wall clock.

#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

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
  std::uint64_t seed = 1;
  bool quiet = false;
  std::string logFile;
  std::string script;
  std::string remoteConfig;
  bool offline = false;
  bool fetchFails = false;
  bool bot = false;
  std::string botMode = "campaign";
  int botLevels = 3;
  std::string report;
  std::string server;  // HOST[:PORT] of brakmoor-server; empty: the backend is embedded
  bool serverTls = false;
  std::string serverCa;
  std::uint16_t serverRoomsPort = 7451;
  std::uint16_t serverChatPort = 7452;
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

int Play(const PlayOptions& o) {
  const auto found = DataFolder(o.dataDir, true, "brakmoor");
  if (!found) return kExitFailed;
  const std::filesystem::path& dataDir = *found;
  // One game process per data folder, for the whole run; the read-only tools take no lock.
  std::string lockError;
  const auto lock = FolderLock::Take(dataDir, &lockError);
  if (!lock) {
    std::fprintf(stderr, "brakmoor: %s\n", lockError.c_str());
    return kExitFailed;
  }
  std::unique_ptr<ClientWindow> window;
  if (!o.headless && Application::DisplayAvailable()) {
    std::string why;
    window = ClientWindow::Open(o.window, &why);
    if (!window) std::fprintf(stderr, "brakmoor: cannot open a window (%s); running headless\n", why.c_str());
  }
  const bool played = window && o.script.empty() && !o.bot;  // a person plays: wall-clock frames
  Catalog catalog;
  RegisterScenes(catalog);
  DeviceOptions options;
  options.dataDir = dataDir;
  if (!played) options.fixedStep = 1.0f / static_cast<float>(o.fps);
  options.seed = o.seed;
  options.echoLog = !o.quiet && o.logFile.empty();
  Device device(catalog, options);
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
  if (!o.logFile.empty() && !device.log().EchoToFile(o.logFile)) {
    std::fprintf(stderr, "brakmoor: cannot write the log file %s\n", o.logFile.c_str());
    return kExitFailed;
  }
  for (const auto& file : RemoveUnfinishedWrites(dataDir))
    device.log().Info("Removed the unfinished write " + file.string());

  const auto remoteConfig = RemoteConfigText(o, dataDir);
  if (!remoteConfig) return kExitFailed;
  std::string error;
  EmbeddedServicesOptions serviceOptions{dataDir, {}, *remoteConfig, o.fetchFails || o.offline, 0, 0, std::nullopt};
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
    serviceOptions.server->answerEachFrame = !played;  // frames not paced by a clock wait for answers
  }
  const auto services = WireEmbeddedServices(device, serviceOptions, &error);
  if (!services) {
    std::fprintf(stderr, "brakmoor: cannot start the game's services: %s\n", error.c_str());
    return kExitFailed;
  }
  if (o.offline) device.app().SetReachability(Reachability::NotReachable);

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

  std::unique_ptr<Bot> bot;
  std::string reportError;
  if (o.bot) {
    Bot::Options botOptions;
    botOptions.mode = o.botMode == "survival" ? Bot::Mode::Survival : Bot::Mode::Campaign;
    botOptions.levels = o.botLevels;
    botOptions.pilot.seed = o.seed;
    bot = std::make_unique<Bot>(device, botOptions);
    // One line per level as it is played; the report file is rewritten after each level,
    // so a run stopped later still leaves the levels it played.
    bot->OnLevelReport([&](const LevelReport& r) {
      std::printf("%s\n", ReportLine(r).c_str());
      std::fflush(stdout);
      if (!o.report.empty() && reportError.empty() && !WriteReport(o.report, bot->reports(), &reportError))
        reportError = "cannot write the report " + o.report + ": " + reportError;
    });
  }

  // A script or the bot runs until it ends unless a length is given, a person until the
  // window closes; otherwise 3 s of game time.
  const bool bounded = o.frames || o.seconds || (!script && !bot && !played);
  const long frames = o.frames ? *o.frames : static_cast<long>((o.seconds ? *o.seconds : 3.0) * o.fps + 0.5);
  const auto wallStart = std::chrono::steady_clock::now();
  device.Boot();
  if (sound) sound->Prepare();
  long ran = 0;
  bool closed = false;
  while ((!bounded || ran < frames) && !device.quitRequested()) {
    // Closing the window ends the run as a quit from the game does.
    if (window && !window->Poll()) {
      closed = true;
      break;
    }
    if (script && script->Step() != ScriptRunner::Status::Running) break;
    if (bot && bot->Step() != Bot::Status::Running) break;
    device.RunFrame();
    if (sound) sound->MixFrame();
    if (window) window->Present();
    ++ran;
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
  if (bot && bot->status() == Bot::Status::Failed) {
    std::fprintf(stderr, "brakmoor: %s\n", bot->error().c_str());
    return kExitFailed;
  }
  if (bot && bot->status() == Bot::Status::Running && !closed) {
    std::fprintf(stderr, "brakmoor: the run ended before the bot did (%zu of %d levels played)\n",
                 bot->reports().size(), o.botLevels);
    return kExitFailed;
  }
  if (bot && !o.report.empty() && reportError.empty() && !WriteReport(o.report, bot->reports(), &reportError))
    reportError = "cannot write the report " + o.report + ": " + reportError;
  if (!reportError.empty()) {
    std::fprintf(stderr, "brakmoor: %s\n", reportError.c_str());
    return kExitFailed;
  }
  if (const auto& unsaved = device.app().unsavedFiles(); !unsaved.empty()) {
    std::fprintf(stderr, "brakmoor: progress not saved: %zu file(s) could not be written, first %s\n", unsaved.size(),
                 unsaved.begin()->c_str());
    return kExitFailed;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
  std::size_t errors = 0;
  for (const auto& l : device.log().lines()) errors += l.level == LogLevel::Error;
  std::printf("brakmoor %s: ran %ld frames (%.2f s of game time at %d fps) in %.3f s; scene \"%s\", %zu objects, %zu log lines (%zu errors); data in %s\n",
              Application::BuildVersion().c_str(), ran, device.time().time, o.fps, wall,
              device.scenes().activeSceneName().c_str(), device.world().objectCount(), device.log().lines().size(),
              errors, device.app().persistentDataPath().c_str());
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
  app.add_option("--seed", o->seed, "Seed of the random numbers (0 to 18446744073709551615)")->check(DecimalInteger());
  app.add_flag("-q,--quiet", o->quiet, "Do not echo the log to standard error");
  app.add_option("--log", o->logFile, "Append the log to FILE instead of standard error");
  auto* script = app.add_option("--script", o->script, "Drive the game's input by the script in FILE (see docs/SCRIPTING.md)")
                     ->check(CLI::ExistingFile);
  auto* bot = app.add_flag("--bot", o->bot, "Let the built-in bot play levels, then quit");
  bot->excludes(script);
  app.add_option("--bot-mode", o->botMode, "The bot's mode: campaign or survival")
      ->check(CLI::IsMember({"campaign", "survival"}))
      ->needs(bot);
  app.add_option("--bot-levels", o->botLevels, "Levels the bot plays (won or lost) before it quits (default 3)")
      ->check(DecimalInteger())
      ->check(CLI::Range(1, 1000))
      ->needs(bot);
  app.add_option("--report", o->report, "Write the bot's per-level report to FILE as JSON")
      ->check(InExistingFolder())
      ->needs(bot);
  app.add_option("--remote-config", o->remoteConfig, "Serve the remote configuration from FILE (JSON object of strings)")
      ->check(CLI::ExistingFile);
  auto* server = app.add_option("--server", o->server,
                                "Use the game backend and the rooms of brakmoor-server at HOST[:PORT] (default port 7450)");
  app.add_flag("--server-tls", o->serverTls, "Talk to --server over TLS, checking its certificate")->needs(server);
  app.add_option("--server-ca", o->serverCa, "Trust the server certificate in this PEM file (with --server-tls)")
      ->check(CLI::ExistingFile)
      ->needs(server);
  app.add_option("--server-rooms-port", o->serverRoomsPort, "The UDP port of --server's rooms (default 7451)")
      ->check(CLI::Range(1, 65535))
      ->needs(server);
  app.add_option("--server-chat-port", o->serverChatPort, "The UDP port of --server's chat (default 7452)")
      ->check(CLI::Range(1, 65535))
      ->needs(server);
  app.add_option("--audio-out", o->audioOut, "Mix the game's sound to the WAV file FILE (headless runs too)");
  app.add_flag("--offline", o->offline, "Start as a device without a network connection");
  app.add_flag("--fetch-fails", o->fetchFails, "Make the remote configuration fetch fail");
  AddWindowOptions(app, o->window);
  return [o] { return Play(*o); };
}

}  // namespace brakmoor::cli
