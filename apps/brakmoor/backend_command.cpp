// `brakmoor backend players [--data DIR | --server HOST[:PORT]]`: every player of a backend.
// `brakmoor backend stats PLAYER [...]`: one player's statistics.
// `brakmoor backend events PLAYER [...]`: one player's recorded events.
// PLAYER is a backend player identifier or a display name (any case). Output is JSON. On a
// data folder the database is opened read-only, so the game or the server may be running; with
// --server the report comes from brakmoor-server, to a caller holding its operator key.

#include <cstdio>
#include <memory>
#include <string>

#include "commands.h"
#include "platform/application.h"
#include "platform/files.h"
#include "services/backend/backend_core.h"
#include "services/backend/network_client.h"
#include "services/backend/operator_report.h"
#include "services/backend/storage.h"

namespace brakmoor::cli {
namespace {

// One instance is shared by the three subcommands. An empty string means the option was not given:
// an empty `server` selects the data folder, an empty `operatorKey` the default key file, and
// `player` stays empty for `players`.
struct BackendToolOptions {
  std::string dataDir;
  std::string player;
  std::string server;
  std::string operatorKey;
  bool serverTls = false;
  std::string serverCa;
};

int Local(const std::string& command, const BackendToolOptions& o) {
  // The false keeps a mere inspection from creating the folder. DataFolder has already reported
  // what is wrong, so nothing is printed here.
  const auto data = DataFolder(o.dataDir, false, "brakmoor");
  if (!data) return kExitFailed;
  std::string error;
  auto storage = backend::Storage::Open({backend::BackendDatabasePath(*data), true, 0}, &error);
  if (!storage) {
    std::fprintf(stderr, "brakmoor: %s\n", error.c_str());
    return kExitFailed;
  }
  // Warnings go to standard error, which leaves only the JSON on standard output for a program
  // reading it. Set before the report runs, so that its warnings are shown.
  storage->SetWarning([](const std::string& text) { std::fprintf(stderr, "brakmoor: %s\n", text.c_str()); });
  const auto report = backend::OperatorReport(*storage, command, o.player, &error);
  if (!report) {
    std::fprintf(stderr, "brakmoor: %s\n", error.c_str());
    return kExitFailed;
  }
  std::printf("%s\n", report->c_str());
  return kExitOk;
}

// The operator key of a server on this machine, unless one is named.
std::filesystem::path DefaultOperatorKey() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  // A variable that is set but empty counts as unset. With no XDG_DATA_HOME and HOME=/home/me the
  // key is /home/me/.local/share/brakmoor-server/backend/operator.key; with neither, the path
  // starts at the current folder.
  const std::filesystem::path base = xdg && *xdg ? std::filesystem::path(xdg)
                                     : home && *home ? std::filesystem::path(home) / ".local" / "share"
                                                     : std::filesystem::current_path();
  return base / "brakmoor-server" / "backend" / "operator.key";
}

// Asks the server for the report that Local would make itself. A malformed address is a usage
// error (2); a missing key, no answer or a refusal is a failed run (1).
int Remote(const std::string& command, const BackendToolOptions& o) {
  std::string error;
  auto options = ParseServerAddress(o.server, &error);
  if (!options) {
    std::fprintf(stderr, "brakmoor: --server %s\n", error.c_str());
    return kExitUsage;
  }
  options->tls = o.serverTls;
  options->caFile = o.serverCa;
  const std::filesystem::path keyFile =
      o.operatorKey.empty() ? DefaultOperatorKey() : std::filesystem::path(o.operatorKey);
  // Read before anything is sent, so an unreadable key fails without contacting the server.
  const auto key = ReadWholeFile(keyFile, 4096);
  if (!key) {
    std::fprintf(stderr, "brakmoor: cannot read the operator key %s (copy the server's backend/operator.key)\n",
                 keyFile.c_str());
    return kExitFailed;
  }
  // Line ends and spaces left by an editor or a copy are cut from the end, since they would
  // otherwise be sent as part of the key: "abc\r\n" becomes "abc". Those at the start stay.
  std::string token(key->begin(), key->end());
  while (!token.empty() && (token.back() == '\n' || token.back() == '\r' || token.back() == ' ')) token.pop_back();
  backend::api::Request request;
  request.operation = backend::api::Operation::OperatorReport;
  request.command = command;
  // Carries the PLAYER argument as typed, so it may be a display name rather than an identifier.
  request.playerId = o.player;
  // No answer means the exchange itself failed and `error` says why. A server that answered but
  // refused is told apart below by its status.
  const auto answer = SendToServer(*options, request, token, &error);
  if (!answer) {
    std::fprintf(stderr, "brakmoor: %s\n", error.c_str());
    return kExitFailed;
  }
  if (answer->status != 200) {
    std::fprintf(stderr, "brakmoor: %s\n", backend::api::DecodeError("OperatorReport", answer->status, answer->body)
                                               .report.c_str());
    return kExitFailed;
  }
  std::printf("%s\n", answer->body.c_str());
  return kExitOk;
}

}  // namespace

// The returned function must be called after the parse and while `app` lives, since it asks the
// subcommands, which `app` owns, which one was given. The options write into *o, which the
// function's shared pointer keeps alive.
std::function<int()> AddBackendCommands(CLI::App& app) {
  auto o = std::make_shared<BackendToolOptions>();
  CLI::App* tool = app.add_subcommand("backend", "Inspect the game backend of a data folder or of a server");
  tool->require_subcommand(1);
  CLI::App* players = tool->add_subcommand("players", "List every player as JSON");
  CLI::App* stats = tool->add_subcommand("stats", "Print a player's statistics as JSON");
  CLI::App* events = tool->add_subcommand("events", "Print a player's recorded events as JSON");
  for (CLI::App* sub : {players, stats, events}) {
    auto* data =
        sub->add_option("--data", o->dataDir, "Data folder (default: $XDG_DATA_HOME/brakmoor)")->check(NonEmpty());
    // NonEmpty matters beyond tidiness: an empty server selects the local folder below, so
    // `--server ""` would quietly report on the wrong backend.
    auto* server = sub->add_option("--server", o->server, "Ask brakmoor-server at HOST[:PORT] instead")
                       ->check(NonEmpty())
                       ->excludes(data);
    sub->add_option("--operator-key", o->operatorKey,
                    "The server's operator key file (default: $XDG_DATA_HOME/brakmoor-server/backend/operator.key)")
        ->needs(server);
    sub->add_flag("--server-tls", o->serverTls, "Talk to --server over TLS")->needs(server);
    sub->add_option("--server-ca", o->serverCa, "Trust the server certificate in this PEM file")
        ->check(CLI::ExistingFile)
        ->needs(server);
  }
  // `players` lists everyone and takes no PLAYER, so giving it one is a command-line error.
  for (CLI::App* sub : {stats, events})
    sub->add_option("PLAYER", o->player, "Player identifier or display name")->required();
  return [o, players, stats] {
    // Exactly one subcommand is required above, so when neither of the first two was parsed it is
    // `events`.
    const std::string command = players->parsed() ? "players" : stats->parsed() ? "stats" : "events";
    return o->server.empty() ? Local(command, *o) : Remote(command, *o);
  };
}

}  // namespace brakmoor::cli
