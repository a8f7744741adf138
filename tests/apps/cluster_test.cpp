// Three brakmoor-server nodes on one PostgreSQL database behind HAProxy, run on the shipped
// deploy/haproxy.cfg with its ports moved to free ones: a player signs in through the balancer
// and its ticket works on every node, the nodes see the players' own addresses from the PROXY
// headers, and a node that stops is left out while the others serve.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "services/signin/credentials.h"
#include "support/free_port.h"
#include "support/http_probe.h"
#include "support/server_child.h"
#include "support/test_device.h"
#include "support/test_postgres.h"

namespace brakmoor {
namespace {

using test::HttpProbe;
using test::ServerChild;

void Replace(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " is not in deploy/haproxy.cfg";
  text.replace(at, from.size(), to);
}

struct Cluster : ::testing::Test {
  test::TempDir dir;
  std::vector<std::unique_ptr<ServerChild>> nodes;
  std::uint16_t port = 0;  // the balancer's
  pid_t haproxy = -1;

  void SetUp() override {
    if (::access("/usr/sbin/haproxy", X_OK) != 0) GTEST_SKIP() << "HAProxy NOT TESTED: /usr/sbin/haproxy is missing";
    std::string why;
    auto* pg = test::TestPostgres::Shared(&why);
    if (!pg) GTEST_SKIP() << "cluster NOT TESTED: PostgreSQL: " << why;
    const std::string url = pg->NewDatabase(&why);
    ASSERT_FALSE(url.empty()) << why;
    const auto key = dir.path() / "cluster.key";
    std::ofstream(key) << signin::RandomHex(32) << "\n";
    ::chmod(key.c_str(), 0600);
    for (int i = 0; i < 3; ++i) {
      const auto data = dir.path() / ("node" + std::to_string(i));
      std::filesystem::create_directories(data);
      nodes.push_back(std::make_unique<ServerChild>(
          data, std::vector<std::string>{"--database", url, "--cluster-key", key.string(), "--trust-proxy",
                                         "127.0.0.1"}));
      ASSERT_NE(nodes.back()->port(), 0) << nodes.back()->Errors();
    }
    std::ifstream in(std::string(BRAKMOOR_SOURCE_DIR) + "/deploy/haproxy.cfg");
    std::string config(std::istreambuf_iterator<char>(in), {});
    port = test::FreeLoopbackPort();
    Replace(config, "127.0.0.1:7450", "127.0.0.1:" + std::to_string(port));
    for (int i = 0; i < 3; ++i)
      Replace(config, "127.0.0.1:746" + std::to_string(i + 1), "127.0.0.1:" + std::to_string(nodes[i]->port()));
    const auto file = dir.path() / "haproxy.cfg";
    std::ofstream(file) << config;
    haproxy = ::fork();
    if (haproxy == 0) {
      const int fd = ::open((dir.path() / "haproxy.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) ::dup2(fd, 1), ::dup2(fd, 2);
      ::execl("/usr/sbin/haproxy", "haproxy", "-db", "-f", file.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 200 && Health() != 200; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream log(dir.path() / "haproxy.log");
    ASSERT_EQ(Health(), 200) << "HAProxy did not come up: " << std::string(std::istreambuf_iterator<char>(log), {});
  }
  void TearDown() override {
    if (haproxy > 0) {
      ::kill(haproxy, SIGTERM);
      ::waitpid(haproxy, nullptr, 0);
    }
  }
  int Health() {
    HttpProbe p(port, 1);
    if (!p.connected()) return 0;
    p.Send(HttpProbe::Request("GET", "/health", ""));
    return p.Read().status;
  }
};

TEST_F(Cluster, ASignInThroughTheBalancerWorksOnEveryNodeAndTheNodesSeeThePlayersAddress) {
  HttpProbe p(port, 3, "127.0.0.2");
  const auto in = p.Post("/v1/login/custom", R"({"customId":"roamer","createAccount":true})");
  ASSERT_EQ(in.status, 200) << in.body;
  const std::string ticket = nlohmann::json::parse(in.body)["sessionTicket"];
  for (auto& node : nodes) {
    HttpProbe direct(node->port());
    EXPECT_EQ(direct.Post("/v1/statistics", "{}", ticket).status, 200) << node->Log();
  }
  // A refusal is logged with the address the balancer's header named, on whichever node served it.
  for (int i = 0; i < 3; ++i) {
    HttpProbe bad(port, 3, "127.0.0.3");
    EXPECT_EQ(bad.Post("/v1/statistics", "{not json", ticket).status, 400);
  }
  std::string logs;
  for (auto& node : nodes) logs += node->Log();
  EXPECT_NE(logs.find("malformed body (400) (from 127.0.0.3)"), std::string::npos) << logs;

  // A node gone: the balancer's checks leave it out within a few seconds, and the others serve.
  nodes[0]->Signal(SIGKILL);
  nodes[0]->Wait();
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  for (int i = 0; i < 6; ++i) {
    HttpProbe q(port, 3, "127.0.0.2");
    EXPECT_EQ(q.Post("/v1/statistics", "{}", ticket).status, 200) << "call " << i;
  }
}

}  // namespace
}  // namespace brakmoor
