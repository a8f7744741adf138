// brakmoor-server on PostgreSQL as an operator runs it: --database keeps the players in the
// database rather than the data folder, the password never reaches the log, and `migrate`
// moves a SQLite data folder's players there.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "support/http_probe.h"
#include "support/server_child.h"
#include "support/test_device.h"
#include "support/test_postgres.h"

namespace brakmoor {
namespace {

using test::HttpAnswer;
using test::HttpProbe;
using test::ServerChild;

struct ServerPostgres : ::testing::Test {
  test::TestPostgres* pg = nullptr;
  std::string url, withPassword;
  void SetUp() override {
    std::string why;
    pg = test::TestPostgres::Shared(&why);
    if (!pg) GTEST_SKIP() << "PostgreSQL store NOT TESTED: " << why;
    url = pg->NewDatabase(&why);
    ASSERT_FALSE(url.empty()) << why;
    // The test server trusts loopback: any password serves, and none may show.
    withPassword = "postgresql://brakmoor:s3cret@" + url.substr(std::string("postgresql://brakmoor@").size());
  }
};

// Signs in (making the account when asked) and returns the answer's JSON.
nlohmann::json SignIn(std::uint16_t port, const std::string& id, bool create) {
  HttpProbe p(port);
  const HttpAnswer a = p.Post("/v1/login/custom", R"({"customId":")" + id + R"(","createAccount":)" +
                                                      (create ? "true" : "false") + "}");
  EXPECT_EQ(a.status, 200) << a.body;
  return a.status == 200 ? nlohmann::json::parse(a.body) : nlohmann::json::object();
}

std::string Statistics(std::uint16_t port, const std::string& ticket) {
  HttpProbe p(port);
  return p.Post("/v1/statistics", "{}", ticket).body;
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* f = ::popen((command + " 2>&1").c_str(), "r");
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) out.append(buffer, n);
  out += "exit " + std::to_string(WEXITSTATUS(::pclose(f)));
  return out;
}

TEST_F(ServerPostgres, ThePlayersLiveInTheDatabaseAndThePasswordNeverShows) {
  test::TempDir first, second;
  std::string playerId;
  {
    ServerChild server(first.path(), {"--database", withPassword});
    ASSERT_NE(server.port(), 0) << server.Log() << server.Errors();
    const auto login = SignIn(server.port(), "device", true);
    playerId = login.value("playerId", "");
    HttpProbe p(server.port());
    EXPECT_EQ(p.Post("/v1/function", R"({"functionName":"UpdateGoldAmount","argument":"{\"goldAmount\":7}"})",
                     login.value("sessionTicket", ""))
                  .status,
              200);
    server.Signal(SIGTERM);
    server.Wait();
    EXPECT_NE(server.Log().find("database postgresql://brakmoor:***@127.0.0.1"), std::string::npos) << server.Log();
    EXPECT_EQ(server.Log().find("s3cret"), std::string::npos) << server.Log();
  }
  EXPECT_FALSE(std::filesystem::exists(first.path() / "backend" / "backend.sqlite3"));
  // Another node, on a data folder of its own, finds the player and the gold.
  ServerChild other(second.path(), {"--database", url});
  ASSERT_NE(other.port(), 0) << other.Log() << other.Errors();
  const auto again = SignIn(other.port(), "device", false);
  EXPECT_EQ(again.value("playerId", ""), playerId);
  EXPECT_NE(Statistics(other.port(), again.value("sessionTicket", "")).find(R"("Gold")"), std::string::npos);
  EXPECT_NE(Statistics(other.port(), again.value("sessionTicket", "")).find("7"), std::string::npos);
}

TEST_F(ServerPostgres, MigrateCopiesAFolderOnceAndRefusesAFolderInUse) {
  test::TempDir data;
  {
    ServerChild sqlite(data.path());
    ASSERT_NE(sqlite.port(), 0) << sqlite.Errors();
    SignIn(sqlite.port(), "veteran", true);
    const std::string busy = Output(std::string(BRAKMOOR_SERVER_EXE) + " migrate --from " + data.path().string() +
                                 " --database " + withPassword);
    EXPECT_NE(busy.find("another brakmoor-server"), std::string::npos) << busy;
    EXPECT_NE(busy.find("exit 1"), std::string::npos) << busy;
    sqlite.Signal(SIGTERM);
    sqlite.Wait();
  }
  const std::string command =
      std::string(BRAKMOOR_SERVER_EXE) + " migrate --from " + data.path().string() + " --database " + withPassword;
  const std::string copied = Output(command);
  EXPECT_NE(copied.find("players"), std::string::npos) << copied;
  EXPECT_NE(copied.find(" 1 rows"), std::string::npos) << copied;
  EXPECT_NE(copied.find("copied to postgresql://brakmoor:***@"), std::string::npos) << copied;
  EXPECT_EQ(copied.find("s3cret"), std::string::npos) << copied;
  EXPECT_NE(copied.find("exit 0"), std::string::npos) << copied;
  EXPECT_NE(Output(command).find("already copied to"), std::string::npos);

  test::TempDir node;
  ServerChild server(node.path(), {"--database", url});
  ASSERT_NE(server.port(), 0) << server.Errors();
  EXPECT_FALSE(SignIn(server.port(), "veteran", false).value("newlyCreated", true));
}

TEST(ServerDatabaseOption, ANonPostgresqlValueIsRefusedWithoutEchoingIt) {
  test::TempDir data;
  ServerChild server(data.path(), {"--database", "mysql://u:s3cret@h/d"}, {}, data.path() / "refused.log");
  EXPECT_EQ(server.port(), 0);
  const int status = server.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_NE(server.Errors().find("must be a PostgreSQL URL"), std::string::npos) << server.Errors();
  EXPECT_EQ(server.Errors().find("s3cret"), std::string::npos) << server.Errors();
}

}  // namespace
}  // namespace brakmoor
