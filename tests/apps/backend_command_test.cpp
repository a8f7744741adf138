// `brakmoor backend players|stats|events`, run as support would run them on a data folder or
// against brakmoor-server.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "services/backend/backend.h"
#include "support/test_device.h"
#include "support/test_server.h"

namespace brakmoor {
namespace {

// A status of -1 means the tool gave no exit code: it couldn't be started or a signal ended it.
struct ToolRun {
  int status = -1;
  std::string out;
};

// args goes through the shell, so callers quote their paths. Standard error is merged into out,
// which lets the tests search it for failure messages, but also means a stray warning would break
// the JSON parsing.
ToolRun Brakmoor(const std::string& args) {
  ToolRun r;
  FILE* p = ::popen((std::string(BRAKMOOR_EXE) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  // Reads to the end before pclose, so the tool can't stall on a full pipe while this process
  // waits for it.
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
  const int status = ::pclose(p);
  // pclose returns a wait status, not the exit code: on Linux, exit code 2 arrives as 512.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// core stays open until the test ends, so the tool reads the folder while another process has the
// backend open.
TEST(BackendCommand, PrintsPlayersStatisticsAndEventsAsJson) {
  test::TempDir data;
  std::string error;
  auto options = backend::BackendOptionsForDataDir(data.path(), &error);
  ASSERT_TRUE(options) << error;
  auto core = backend::Backend::Open(*options, &error);
  ASSERT_TRUE(core) << error;
  const auto login = core->SignInByCustomIdentifier("support-device", true).value();
  ASSERT_TRUE(core->UpdateDisplayName(login.sessionTicket, "Helpdesk").ok());
  // The last argument decides whether the call is recorded as an event: true here and false for
  // UpdateSwat, so both change a statistic but only this one shows up in the events report.
  ASSERT_TRUE(core->CallServerFunction(login.sessionTicket, "UpdateGoldAmount", R"({"goldAmount":120})", true).ok());
  ASSERT_TRUE(core->CallServerFunction(login.sessionTicket, "UpdateSwat", R"({"swat":1})", false).ok());
  const std::string dir = " --data '" + data.path().string() + "'";

  auto players = Brakmoor("backend players" + dir);
  ASSERT_EQ(players.status, 0) << players.out;
  const auto list = nlohmann::json::parse(players.out);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["playerId"], login.login.playerId);
  EXPECT_EQ(list[0]["displayName"], "Helpdesk");

  auto stats = Brakmoor("backend stats helpdesk" + dir);  // by display name, any case
  ASSERT_EQ(stats.status, 0) << stats.out;
  // The whole object is compared, so an additional statistic would fail the test too.
  EXPECT_EQ(nlohmann::json::parse(stats.out)["statistics"], nlohmann::json::parse(R"({"Gold":120,"Swat":1})"));

  auto events = Brakmoor("backend events " + login.login.playerId + dir);
  ASSERT_EQ(events.status, 0) << events.out;
  const auto recorded = nlohmann::json::parse(events.out)["events"];
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["function"], "UpdateGoldAmount");
  EXPECT_EQ(recorded[0]["argument"], nlohmann::json::parse(R"({"goldAmount":120})"));
}

// The order matters: the first run needs the folder as it is before Backend::Open has created a
// backend in it.
TEST(BackendCommand, FailsClearlyOnAnUnknownPlayerOrAFolderWithoutABackend) {
  test::TempDir data;
  auto none = Brakmoor("backend players --data '" + data.path().string() + "'");
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.out.find("no backend database"), std::string::npos) << none.out;

  std::string error;
  auto core = backend::Backend::Open(*backend::BackendOptionsForDataDir(data.path(), &error), &error);
  ASSERT_TRUE(core) << error;
  auto unknown = Brakmoor("backend stats Nobody --data '" + data.path().string() + "'");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.out.find("no player \"Nobody\""), std::string::npos) << unknown.out;
  // Exit code 2 marks a wrong command line, 1 a well-formed command that failed.
  EXPECT_EQ(Brakmoor("backend stats").status, 2);  // PLAYER is required
}

TEST(BackendCommand, AgainstAServerTheReportsNeedItsOperatorKey) {
  test::TestServer server;
  auto login = server.core().SignInByCustomIdentifier("remote-device", true);
  ASSERT_TRUE(login.ok());
  ASSERT_TRUE(server.core().UpdateDisplayName(login.value().sessionTicket, "Remote").ok());
  const std::string at = " --server 127.0.0.1:" + std::to_string(server.port());
  // The test server keeps its operator key in its own data folder, and the tool is pointed
  // straight at that file.
  const auto key = server.dir.path() / "backend" / "operator.key";

  auto stats = Brakmoor("backend stats remote" + at + " --operator-key '" + key.string() + "'");
  ASSERT_EQ(stats.status, 0) << stats.out;
  EXPECT_EQ(nlohmann::json::parse(stats.out)["playerId"], login.value().login.playerId);

  test::TempDir other;
  // The file exists and can be read, so the refusal concerns the key it holds and not a missing
  // file.
  std::ofstream(other.path() / "forged.key") << std::string(64, 'a') << "\n";
  auto refused = Brakmoor("backend players" + at + " --operator-key '" + (other.path() / "forged.key").string() + "'");
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.out.find("OperatorReport failed (NotSignedIn): this needs the server's operator key"),
            std::string::npos)
      << refused.out;
}

}  // namespace
}  // namespace brakmoor
