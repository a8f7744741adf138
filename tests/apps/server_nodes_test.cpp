// Several brakmoor-server nodes on one PostgreSQL database: a ticket one node gave is taken by
// another with the same cluster key, and /health follows whether the database answers.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "services/signin/credentials.h"
#include "support/http_probe.h"
#include "support/server_child.h"
#include "support/test_device.h"
#include "support/test_postgres.h"

namespace brakmoor {
namespace {

using test::HttpProbe;
using test::ServerChild;

struct Nodes : ::testing::Test {
  test::TestPostgres* pg = nullptr;
  std::string url;
  test::TempDir dir;
  std::filesystem::path key;
  void SetUp() override {
    std::string why;
    pg = test::TestPostgres::Shared(&why);
    if (!pg) GTEST_SKIP() << "PostgreSQL NOT TESTED: " << why;
    url = pg->NewDatabase(&why);
    ASSERT_FALSE(url.empty()) << why;
    key = dir.path() / "cluster.key";
    std::ofstream(key) << signin::RandomHex(32) << "\n";
    ::chmod(key.c_str(), 0600);
  }
  std::unique_ptr<ServerChild> Node(const std::string& name) {
    const auto data = dir.path() / name;
    std::filesystem::create_directories(data);
    return std::make_unique<ServerChild>(data, std::vector<std::string>{"--database", url, "--cluster-key", key.string()});
  }
  static test::HttpAnswer Health(std::uint16_t port) {
    HttpProbe p(port);
    p.Send(HttpProbe::Request("GET", "/health", ""));
    return p.Read();
  }
  // The first /health answer with `status` within `seconds`.
  static test::HttpAnswer HealthBecomes(std::uint16_t port, int status, double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    test::HttpAnswer a;
    while ((a = Health(port)).status != status && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return a;
  }
};

TEST_F(Nodes, ATicketFromOneNodeIsTakenByAnother) {
  auto a = Node("a"), b = Node("b");
  ASSERT_NE(a->port(), 0) << a->Errors();
  ASSERT_NE(b->port(), 0) << b->Errors();
  HttpProbe p(a->port());
  const auto in = p.Post("/v1/login/custom", R"({"customId":"roamer","createAccount":true})");
  ASSERT_EQ(in.status, 200) << in.body;
  const std::string ticket = nlohmann::json::parse(in.body)["sessionTicket"];
  HttpProbe q(b->port());
  ASSERT_EQ(q.Post("/v1/function", R"({"functionName":"UpdateGoldAmount","argument":"{\"goldAmount\":7}"})", ticket)
                .status,
            200);
  const auto read = p.Post("/v1/statistics", "{}", ticket);
  EXPECT_EQ(read.status, 200);
  EXPECT_NE(read.body.find(R"("statisticName":"Gold","value":7)"), std::string::npos) << read.body;
}

TEST_F(Nodes, HealthSaysTheDatabaseDoesNotAnswerWhileItIsStoppedAndOkOnceItIsBack) {
  auto a = Node("a");
  ASSERT_NE(a->port(), 0) << a->Errors();
  EXPECT_EQ(Health(a->port()).status, 200);
  ASSERT_TRUE(pg->Stop(true));
  const auto down = HealthBecomes(a->port(), 503, 5);
  EXPECT_EQ(down.status, 503);
  EXPECT_NE(down.body.find(R"("database":"PostgreSQL")"), std::string::npos) << down.body;
  EXPECT_NE(down.body.find("the database does not answer"), std::string::npos) << down.body;
  ASSERT_TRUE(pg->Start());
  EXPECT_EQ(HealthBecomes(a->port(), 200, 10).status, 200);
}

}  // namespace
}  // namespace brakmoor
