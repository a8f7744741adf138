// `brakmoor backend players|stats|events`, run as support would run them on a data folder or
// against brakmoor-server.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "services/backend/backend_core.h"
#include "services/backend/sqlite_storage.h"
#include "support/test_device.h"
#include "support/test_server.h"

namespace brakmoor {
namespace {

// Runs the built executable through a shell and checks the exit status and text of its backend
// reports. Brakmoor starts the command and hands back a ToolRun, whose output the tests parse as
// JSON or search for a message. Three tests prepare a temporary data folder through the backend
// library in this process and point the tool at it with --data; the last starts a server and
// reaches it by port and key file. Accounts and statistics must be in place before the tool runs,
// since each run is a separate process that sees just what was stored.
struct ToolRun {
  int status = -1;
  std::string out;
};

// `args` follow the executable, or are the whole command line.
ToolRun Brakmoor(const std::string& args, bool afterExecutable = true) {
  ToolRun r;
  // The shell parses this line, so callers quote paths themselves. Standard error is folded into
  // the same pipe, so `out` holds warnings and JSON together.
  FILE* p = ::popen(((afterExecutable ? std::string(BRAKMOOR_EXE) + " " : std::string()) + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  // Reads until the pipe is at its end before closing it, so a child with more output than the
  // pipe holds is not cut off.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
  const int status = ::pclose(p);
  // A shell ended by a signal has no exit code; it reads as -1, which equals none of the codes the
  // tests expect.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

TEST(BackendCommand, PrintsPlayersStatisticsAndEventsAsJson) {
  test::TempDir data;
  std::string error;
  auto options = backend::BackendOptionsForDataDir(data.path(), &error);
  ASSERT_TRUE(options) << error;
  auto core = backend::Backend::Open(*options, &error);
  ASSERT_TRUE(core) << error;
  // The folder is new, so the account has to be created here; its ticket authorizes the calls that
  // follow.
  const auto login = core->SignInByCustomIdentifier("support-device", true).value();
  ASSERT_TRUE(core->UpdateDisplayName(login.sessionTicket, "Helpdesk").ok());
  // The last argument differs between these two calls: both change a statistic, but just this one,
  // made with true, is expected among the events below.
  ASSERT_TRUE(core->CallServerFunction(login.sessionTicket, "UpdateGoldAmount", R"({"goldAmount":120})", true).ok());
  ASSERT_TRUE(core->CallServerFunction(login.sessionTicket, "UpdateSwat", R"({"swat":1})", false).ok());
  // Single quotes keep the shell from splitting the path. The core stays open while the tool reads
  // the same database.
  const std::string dir = " --data '" + data.path().string() + "'";

  auto players = Brakmoor("backend players" + dir);
  ASSERT_EQ(players.status, 0) << players.out;
  const auto list = nlohmann::json::parse(players.out);
  // Asserted, not expected, because the next lines index element 0.
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["playerId"], login.login.playerId);
  EXPECT_EQ(list[0]["displayName"], "Helpdesk");

  auto stats = Brakmoor("backend stats helpdesk" + dir);  // by display name, any case
  ASSERT_EQ(stats.status, 0) << stats.out;
  EXPECT_EQ(nlohmann::json::parse(stats.out)["statistics"], nlohmann::json::parse(R"({"Gold":120,"Swat":1})"));

  auto events = Brakmoor("backend events " + login.login.playerId + dir);
  ASSERT_EQ(events.status, 0) << events.out;
  // The copy outlives the parsed document, a temporary that ends with this statement.
  const auto recorded = nlohmann::json::parse(events.out)["events"];
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["function"], "UpdateGoldAmount");
  EXPECT_EQ(recorded[0]["argument"], nlohmann::json::parse(R"({"goldAmount":120})"));
}

TEST(BackendCommand, FailsClearlyOnAnUnknownPlayerOrAFolderWithoutABackend) {
  test::TempDir data;
  // Has to run before the core is opened below: from then on the folder has a database, and the
  // tool fails for another reason.
  auto none = Brakmoor("backend players --data '" + data.path().string() + "'");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("no backend database"), std::string::npos) << none.out;

  std::string error;
  auto core = backend::Backend::Open(*backend::BackendOptionsForDataDir(data.path(), &error), &error);
  ASSERT_TRUE(core) << error;
  auto unknown = Brakmoor("backend stats Nobody --data '" + data.path().string() + "'");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.out.find("no player \"Nobody\""), std::string::npos) << unknown.out;
  // Status 2 marks a command line that is wrong in itself, 1 a report that could not be made.
  EXPECT_EQ(Brakmoor("backend stats").status, 2);  // PLAYER is required
}

// The reports read a folder the tool cannot write to (a copy support was sent, a mounted
// backup), and a value that does not fit 32 bits, as a hand edit leaves it, reads clamped with
// one line saying so.
TEST(BackendCommand, ReadsAFolderItCannotWriteAndClampsAValueOutOfRange) {
  namespace fs = std::filesystem;
  test::TempDir data;
  std::string playerId;
  {
    // The block closes the core before the database is edited by hand; the player id is copied out
    // because the login ends with it.
    std::string error;
    auto core = backend::Backend::Open(*backend::BackendOptionsForDataDir(data.path(), &error), &error);
    ASSERT_TRUE(core) << error;
    const auto login = core->SignInByCustomIdentifier("edited-device", true).value();
    playerId = login.login.playerId;
    ASSERT_TRUE(core->CallServerFunction(login.sessionTicket, "UpdateGoldAmount", R"({"goldAmount":5})", true).ok());
  }
  {
    std::string error;
    auto storage = backend::SqliteStorage::Open({backend::BackendDatabasePath(data.path()), false, 0}, &error);
    ASSERT_TRUE(storage) << error;
    // 1099511627776 is 2 to the power 40: SQLite's 64-bit integers hold it, a 32-bit one does not.
    // Without a WHERE clause the update touches every row of the table.
    ASSERT_EQ(sqlite3_exec(storage->handle(), "UPDATE statistics SET value = 1099511627776", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }
  // Both connections are closed by now, and SQLite removes the write-ahead log when the last one
  // closes cleanly. The tool thus meets a database that is complete in its main file.
  ASSERT_FALSE(fs::exists(backend::BackendDatabasePath(data.path()).string() + "-wal"));
  // Nothing below the folder may be written; root writes anywhere, so as root the tool runs
  // as nobody.
  fs::permissions(data.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  // Directories become r-xr-xr-x and files r--r--r--. Directories keep read and execute so that
  // this walk, and later the tool, can still enter them.
  for (const auto& entry : fs::recursive_directory_iterator(data.path()))
    fs::permissions(entry.path(), entry.is_directory() ? fs::perms::owner_read | fs::perms::owner_exec |
                                                              fs::perms::group_read | fs::perms::group_exec |
                                                              fs::perms::others_read | fs::perms::others_exec
                                                        : fs::perms::owner_read | fs::perms::group_read |
                                                              fs::perms::others_read);
  // The walk covers what lies below the data folder, not the folder itself, so the parent of the
  // backend directory gets its mode in a step of its own.
  fs::permissions(backend::BackendDirectory(data.path()).parent_path(),
                  fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                      fs::perms::others_read | fs::perms::others_exec);
  // An ordinary user needs no prefix, as the missing write bits already bind the owner. For root,
  // the groups are dropped along with the ids so that none of them grants access.
  const std::string as = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  const std::string dir = " --data '" + data.path().string() + "'";
  // The prefix must come before the executable, hence the whole command line and false.
  const auto stats = Brakmoor(as + BRAKMOOR_EXE + std::string(" backend stats ") + playerId + dir, false);
  // Gives the owner its rights back before the first assertion on the run, which may leave the
  // test, so that the tree can be deleted.
  for (const auto& entry : fs::recursive_directory_iterator(data.path()))
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
  ASSERT_EQ(stats.status, 0) << stats.out;
  // The warning shares the output with the report and contains no brace, so the first one starts
  // the JSON. The assertion guards substr, which throws on npos.
  const std::size_t json = stats.out.find('{');
  ASSERT_NE(json, std::string::npos) << stats.out;
  // 2147483647 is the largest signed 32-bit value, the nearest one to 2 to the power 40.
  EXPECT_EQ(nlohmann::json::parse(stats.out.substr(json))["statistics"]["Gold"], 2147483647) << stats.out;
  EXPECT_NE(stats.out.find("brakmoor: the backend database holds 1099511627776 for the statistic \"Gold\""),
            std::string::npos)
      << stats.out;
}

TEST(BackendCommand, AgainstAServerTheReportsNeedItsOperatorKey) {
  test::TestServer server;
  // The account is made directly in the server's core, while the tool reads it back over the port.
  auto login = server.core().SignInByCustomIdentifier("remote-device", true);
  ASSERT_TRUE(login.ok());
  ASSERT_TRUE(server.core().UpdateDisplayName(login.value().sessionTicket, "Remote").ok());
  const std::string at = " --server 127.0.0.1:" + std::to_string(server.port());
  const auto key = server.dir.path() / "backend" / "operator.key";

  auto stats = Brakmoor("backend stats remote" + at + " --operator-key '" + key.string() + "'");
  ASSERT_EQ(stats.status, 0) << stats.out;
  EXPECT_EQ(nlohmann::json::parse(stats.out)["playerId"], login.value().login.playerId);

  test::TempDir other;
  // A key of 64 letters that is not this server's. The temporary stream closes at the end of the
  // statement, so the file is complete when the tool reads it.
  std::ofstream(other.path() / "forged.key") << std::string(64, 'a') << "\n";
  auto refused = Brakmoor("backend players" + at + " --operator-key '" + (other.path() / "forged.key").string() + "'");
  // Status 1, not 2: the command line is valid and the server is what refuses.
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("OperatorReport failed (NotSignedIn): this needs the server's operator key"),
            std::string::npos)
      << refused.out;
}

}  // namespace
}  // namespace brakmoor
