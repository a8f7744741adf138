// `brakmoor [--data DIR] [--headless] [--fps N] [--frames N | --seconds S] [--seed N]
//           [--audio-out FILE.wav] [--script FILE | --bot [--bot-mode campaign|survival|multiplayer] [--bot-levels N]
//           [--bot-matches N] [--bot-room NAME [--bot-room-mode MODE] [--bot-team N,...] [--bot-start-members N]]
//           [--bot-players N] [--report FILE]]
//           [--window WxH] [--fullscreen] [--vsync on|off] [--fps-cap N] [--screenshot FILE] [--record FILE]`
// or `brakmoor --replay FILE`:
// boots the first scene and runs frames, driven by a script or played by the bot, or by a
// person in the window. With --bot-players N, N bot devices run side by side in the process,
// each on its own data folder under --data (bot-1, bot-2, ...), on the services of --data (or
// of --server), and play matches together.
//
// A run is its session (play_session.h: what is started), its frames (frame_loop.h) and its
// report (play_report.h: the bot's lines, the summary, the exit status).

#include <memory>

#include "commands.h"
#include "frame_loop.h"
#include "play_options.h"
#include "play_report.h"
#include "play_session.h"
#include "replay_run.h"

namespace brakmoor::cli {
namespace {

// The report outlives the session: the bots tell it their levels until they are destroyed.
int Play(const PlayOptions& o) {
  if (!o.replay.empty()) return PlayReplay(o.replay, o.quiet);
  PlayReport report(o);
  int status = kExitFailed;
  const std::unique_ptr<PlaySession> session = StartSession(o, report, &status);
  if (!session) return status;
  const FramesRun run = RunFrames(*session, o);
  return report.Finish(*session, run);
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
  auto* record = app.add_option("--record", o->record, "Record the run to the replay FILE as it goes")
                     ->check(InExistingFolder());
  auto* replay = app.add_option("--replay", o->replay, "Play the replay FILE back headless and check that it matches")
                     ->check(CLI::ExistingFile);
  replay->excludes(record)->excludes(script)->excludes(bot)->excludes(frames)->excludes(seconds)->excludes(server);
  AddWindowOptions(app, o->window);
  return [o] { return Play(*o); };
}

}  // namespace brakmoor::cli
