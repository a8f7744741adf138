// `brakmoor backend players|stats|events`, run as support would run them on a data folder.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "services/backend/backend.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

struct ToolRun {
  int status = -1;
  std::string out;
};

ToolRun Brakmoor(const std::string& args) {
  ToolRun r;
  FILE* p = ::popen((std::string(BRAKMOOR_EXE) + " " + args + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) r.out.append(buffer, n);
  const int status = ::pclose(p);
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
  const auto login = core->LoginWithCustomId("support-device", true).value();
  ASSERT_TRUE(core->UpdateDisplayName(login.sessionTicket, "Helpdesk").ok());
  ASSERT_TRUE(core->ExecuteFunction(login.sessionTicket, "UpdateGoldAmount", R"({"goldAmount":120})", true).ok());
  ASSERT_TRUE(core->ExecuteFunction(login.sessionTicket, "UpdateSwat", R"({"swat":1})", false).ok());
  const std::string dir = " --data '" + data.path().string() + "'";

  auto players = Brakmoor("backend players" + dir);
  ASSERT_EQ(players.status, 0) << players.out;
  const auto list = nlohmann::json::parse(players.out);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["playerId"], login.login.playerId);
  EXPECT_EQ(list[0]["displayName"], "Helpdesk");

  auto stats = Brakmoor("backend stats helpdesk" + dir);  // by display name, any case
  ASSERT_EQ(stats.status, 0) << stats.out;
  EXPECT_EQ(nlohmann::json::parse(stats.out)["statistics"], nlohmann::json::parse(R"({"Gold":120,"Swat":1})"));

  auto events = Brakmoor("backend events " + login.login.playerId + dir);
  ASSERT_EQ(events.status, 0) << events.out;
  const auto recorded = nlohmann::json::parse(events.out)["events"];
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0]["function"], "UpdateGoldAmount");
  EXPECT_EQ(recorded[0]["argument"], nlohmann::json::parse(R"({"goldAmount":120})"));
}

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
  EXPECT_EQ(Brakmoor("backend stats").status, 2);  // PLAYER is required
}

}  // namespace
}  // namespace brakmoor
