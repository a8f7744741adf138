// brakmoor-server: the game backend for many players over HTTP (see docs/server.md).

#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <cstdio>

#include "server_process.h"
#include "service_options.h"
#include "services/backend/server/backup.h"
#include "services/backend/storage.h"
#include "services/backend/store_copy.h"
#include "platform/files.h"

namespace {

// Every connection is a descriptor: take what the system allows.
void RaiseDescriptorLimit() {
  // Raises the soft limit to the hard one, which a process may do without privileges: a soft limit
  // of 1024 under a hard limit of 4096 becomes 4096. When either call fails, the old limit stays
  // in force and the server starts anyway.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace

// Parses the command line into the settings, then does one of three jobs: backup, migrate or
// serving. Both subcommands return before the server is built. The exit status is 2 for a bad
// command line, 1 when the chosen job cannot be done or the server cannot open, and 0 after a
// finished job or a clean stop.
int main(int argc, char** argv) {
  using namespace brakmoor::server;
  ServerSettings s;
  // A reference, so the limit options below write straight into the settings that ServerProcess is
  // given.
  Limits& l = s.limits;
  CLI::App app{"The Brakmoor game backend over HTTP: accounts, statistics, server functions, leaderboards, friends\n"
               "and display names for every player of the game, in one SQLite database or in PostgreSQL. Stops\n"
               "cleanly on SIGINT\n"
               "or SIGTERM. See docs/server.md.",
               "brakmoor-server"};
  app.set_version_flag("--version", BRAKMOOR_VERSION_TEXT);
  app.get_formatter()->column_width(36);
  app.add_option("--listen", s.listen, "Address and port to listen on, ADDR:PORT ([::1]:PORT for IPv6)")
      ->capture_default_str();
  AddNodeOptions(app, s);
  AddRoomOptions(app, s);
  AddChatOptions(app, s);
  app.add_option("--metrics-listen", s.metricsListen,
                 "Address and port of the metrics for a Prometheus scraper, ADDR:PORT (keep it off the public network)")
      ->capture_default_str();
  app.add_option("--data", s.dataDir, "Data folder (default: $XDG_DATA_HOME/brakmoor-server)");
  // The connection string is never echoed back: it may hold a password.
  const auto postgresUrl = [](const std::string& value) -> std::string {
    // For CLI11 an empty string means the value is accepted and any other string is the error
    // text. That text reaches standard error through e.what() below, so it must not quote the
    // value.
    return brakmoor::backend::IsPostgresUrl(value) ? std::string()
                                                   : std::string("must be a PostgreSQL URL, postgresql://...");
  };
  app.add_option("--database", s.database,
                 "Keep the backend's data in this PostgreSQL database (postgresql://USER@HOST:PORT/NAME; a password "
                 "is best kept in ~/.pgpass) instead of SQLite in the data folder")
      ->check(postgresUrl);
  app.add_option("--log", s.logFile, "Append the log to FILE instead of standard error");
  // Bound as text so that IsMember can check it; it becomes the flag s.logJson once parsing is
  // done.
  std::string logFormat = "text";
  app.add_option("--log-format", logFormat, "text, or json: one JSON object a line for a log collector")
      ->check(CLI::IsMember({"text", "json"}))
      ->capture_default_str();
  auto* cert = app.add_option("--tls-cert", s.tlsCert, "Serve HTTPS with this PEM certificate chain")
                   ->check(CLI::ExistingFile);
  auto* key = app.add_option("--tls-key", s.tlsKey, "The PEM private key of --tls-cert")->check(CLI::ExistingFile);
  // Each option needs the other, so a certificate without its key, or a key without its
  // certificate, is a parse error. The listener therefore gets both or neither, and neither means
  // plain HTTP.
  cert->needs(key);
  key->needs(cert);
  app.add_option("--cluster-key", s.clusterKey,
                 "Sign session tickets with the key in FILE (64 or more hex digits, owner-only), the same on every "
                 "node, so any node takes any player's ticket (default: the data folder's session.key)");
  app.add_option("--trust-proxy", s.trustProxy,
                 "Load balancers (ADDR[/PREFIX],...) whose PROXY protocol v2 header names the client; a PROXY "
                 "header from any other address closes the connection (default: none)");
  app.add_option("--workers", s.workers, "Network threads (the database has one more of its own)")
      ->check(CLI::Range(1, 64))
      ->capture_default_str();
  app.add_flag("--stand-in-sign-in", s.standIns,
               "Issue stand-in Google codes and Facebook tokens to clients that ask (for trials and tests: anyone "
               "may then sign in to any such account)");
  app.add_flag("--stand-in-purchases", s.standInPurchases,
               "Issue receipts for gold packs to signed-in players whose game confirms its stand-in store's dialog (for "
               "trials and tests: nobody pays, so any player may then take any amount of gold)");
  // The group only gathers these options under a heading in the help; they are given like any
  // other, before a subcommand's name. The ranges include both ends.
  auto* limits = app.add_option_group("Limits", "Each limit's default suits a server on the internet");
  limits->add_option("--max-connections", l.maxConnections,
                     "Concurrent connections; at the cap a new one takes the place of the longest waiting one that "
                     "carried no live session, else it is answered 503")
      ->check(CLI::Range(1, 1000000))
      ->capture_default_str();
  limits->add_option("--max-connections-per-address", l.maxConnectionsPerAddress,
                     "Concurrent connections from one address, an IPv6 address counting by its /64 (0: no limit); "
                     "more are answered 503")
      ->check(CLI::Range(0, 1000000))
      ->capture_default_str();
  // The upper end, 1 << 20, is 1048576 bytes, so no setting lets a body grow beyond 1 MiB.
  limits->add_option("--max-body", l.maxBodyBytes, "Bytes of a request body; larger ones are answered 413")
      ->check(CLI::Range(1024, 1 << 20))
      ->capture_default_str();
  limits->add_option("--request-timeout", l.requestTimeoutSeconds,
                     "Seconds from a request's first byte to its last; slower ones are cut off")
      ->check(CLI::Range(0.1, 3600.0))
      ->capture_default_str();
  limits->add_option("--request-line-timeout", l.requestLineTimeoutSeconds,
                     "Seconds a new connection has for its request line (a kept one: from its request's first "
                     "byte); slower ones are closed")
      ->check(CLI::Range(0.1, 3600.0))
      ->capture_default_str();
  limits->add_option("--idle-timeout", l.idleTimeoutSeconds, "Seconds a connection may wait between requests")
      ->check(CLI::Range(0.1, 86400.0))
      ->capture_default_str();
  // The range starts at 0 because 0 switches the limit off; the burst below has no such value and
  // starts at 1.
  limits->add_option("--address-rate", l.addressRate,
                     "Requests a second from one address after its burst (0: no limit); more are answered 429")
      ->check(CLI::Range(0.0, 1e9))
      ->capture_default_str();
  limits->add_option("--address-burst", l.addressBurst, "Requests one address may send at once")
      ->check(CLI::Range(1.0, 1e9))
      ->capture_default_str();
  limits->add_option("--session-rate", l.playerRate, "Requests a second from one signed-in player, all its sessions together, after its burst (0: no limit)")
      ->check(CLI::Range(0.0, 1e9))
      ->capture_default_str();
  limits->add_option("--session-burst", l.playerBurst, "Requests one signed-in player may send at once")
      ->check(CLI::Range(1.0, 1e9))
      ->capture_default_str();
  limits->add_option("--accounts-per-hour", l.accountsPerAddressPerHour,
                     "New accounts one address may make in an hour (0: no limit)")
      ->check(CLI::Range(0, 1000000))
      ->capture_default_str();
  limits->add_option("--queue", l.queueCapacity, "Requests that may wait for the database; more are answered 503")
      ->check(CLI::Range(1, 10000000))
      ->capture_default_str();
  limits->add_option("--batch", l.maxBatch, "Server function calls committed in one transaction at most")
      ->check(CLI::Range(1, 100000))
      ->capture_default_str();
  // The operator's tool: a copy of the database, also while a server runs on the folder.
  auto* backup = app.add_subcommand("backup", "Copy the data folder's database to DEST, consistently, also while a "
                                              "server runs on it (see docs/server.md, Backups)");
  // CLI11 keeps references to these variables and fills them during app.parse, so they must live
  // at least until then. The same holds for the migrate variables below.
  std::filesystem::path backupDest, backupData;
  backup->add_option("DEST", backupDest, "The file to write (replaced whole when the copy is complete)")->required();
  // A separate option from the server's own --data, which is also accepted before the word backup.
  // When both are given this one wins, as the fallback after parsing shows.
  backup->add_option("--data", backupData, "Data folder (default: $XDG_DATA_HOME/brakmoor-server)");
  // The operator's tool: a data folder's SQLite database copied into PostgreSQL.
  auto* migrate = app.add_subcommand("migrate", "Copy a data folder's backend database into the PostgreSQL database "
                                                "of --database, every row, checked (see docs/server.md, PostgreSQL)");
  std::filesystem::path migrateFrom;
  std::string migrateTo;
  migrate->add_option("--from", migrateFrom, "The data folder (no server may run on it meanwhile)")->required();
  // The target must follow the word migrate: a --database given before it fills s.database, which
  // the copy does not read. The option is required only when the subcommand is used.
  migrate->add_option("--database", migrateTo, "The PostgreSQL database (postgresql://...)")
      ->required()
      ->check(postgresUrl);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help and --version as exceptions too, with exit code 0; app.exit prints
    // their text and returns 0. Real mistakes go on to the short message and status 2 in place of
    // CLI11's own codes.
    if (e.get_exit_code() == 0) return app.exit(e);
    std::fprintf(stderr, "brakmoor-server: %s\nTry 'brakmoor-server --help' for more information.\n", e.what());
    return 2;
  }
  s.logJson = logFormat == "json";
  if (*backup) {
    // The folder is looked for in three steps: --data after the word backup, --data before it,
    // then the default folder.
    if (backupData.empty()) backupData = s.dataDir.empty() ? DefaultServerDataDir() : s.dataDir;
    BackupResult done;
    std::string error;
    // No folder lock is taken here, unlike for migrate, because a running server holds it and a
    // backup has to work beside that server.
    if (!BackUpDatabase(backupData, backupDest, &done, &error)) {
      std::fprintf(stderr, "brakmoor-server backup: %s\n", error.c_str());
      return 1;
    }
    std::printf("brakmoor-server backup: the database of %s copied to %s (%ju bytes in %.1f s)\n",
                backupData.c_str(), backupDest.c_str(), done.bytes, done.seconds);
    return 0;
  }
  if (*migrate) {
    std::string error;
    // A server writing the folder meanwhile would add rows the copy never sees.
    auto lock = brakmoor::FolderLock::Take(migrateFrom, &error, "brakmoor-server");
    // ServerProcess::Open takes the same lock, so migrate is refused while a server runs on the
    // folder, and a server cannot start there during the copy. The lock is held until this block
    // returns.
    if (!lock) {
      std::fprintf(stderr, "brakmoor-server migrate: %s\n", error.c_str());
      return 1;
    }
    const auto copied =
        brakmoor::backend::CopyToPostgres(brakmoor::backend::BackendDatabasePath(migrateFrom), migrateTo, &error);
    if (!copied) {
      std::fprintf(stderr, "brakmoor-server migrate: %s\n", error.c_str());
      return 1;
    }
    // One line for each table with its row count and checksum, so the operator can compare two
    // runs.
    for (const auto& t : copied->tables)
      std::printf("%-17s %10lld rows  sha256 %s\n", t.table.c_str(), static_cast<long long>(t.rows), t.checksum.c_str());
    // Finding the data already copied counts as success, so a repeated migrate also ends with
    // status 0. The URL is printed through RedactedUrl because it may hold a password.
    std::printf("brakmoor-server migrate: %s %s\n", copied->alreadyCopied ? "already copied to" : "copied to",
                brakmoor::backend::RedactedUrl(migrateTo).c_str());
    return 0;
  }
  // Done only for serving, and before Open, so the higher limit is in force when the first sockets
  // are opened.
  RaiseDescriptorLimit();
  ServerProcess server(s);
  std::string error;
  // Open must succeed before Run, which uses the network loops that Open makes. After a failure
  // the destructor releases whatever had been opened by then.
  if (!server.Open(&error)) {
    std::fprintf(stderr, "brakmoor-server: %s\n", error.c_str());
    return 1;
  }
  return server.Run();
}
