// The server's metrics: served on their own port and never on the public one, counted under
// bounded labels, well-formed for the linter, and read back by a real Prometheus that scrapes
// them over loopback.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/free_port.h"
#include "support/http_probe.h"
#include "support/test_device.h"
#include "support/test_server.h"

// POSIX leaves this declaration to the program. It hands the test's own environment to the spawned
// Prometheus.
extern char** environ;

namespace brakmoor {
namespace {

using test::HttpAnswer;
using test::HttpProbe;
using test::TestServer;

HttpAnswer Get(std::uint16_t port, const std::string& path) {
  HttpProbe p(port);
  p.Send(HttpProbe::Request("GET", path, ""));
  return p.Read();
}

// Looks in three fixed directories, not in the PATH variable, and tests only that the file exists.
bool OnPath(const char* program) {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (std::filesystem::exists(std::filesystem::path(dir) / program)) return true;
  return false;
}

// The sample's value in the text format, or -1 when there is no such line.
double Sample(const std::string& text, const std::string& series) {
  // The newline before and the space after pin the whole series name, so a longer name or a "#
  // HELP" line cannot match. For "\nprocess_open_fds 12" the name has 16 characters, so the number
  // starts 18 past the match. Labels must be given in the order the server writes them.
  const auto at = text.find("\n" + series + " ");
  if (at == std::string::npos) return -1;
  return std::stod(text.substr(at + series.size() + 2));
}

TEST(ServerMetrics, CountRequestsUnderTheirEndpointAndStayOffThePublicPort) {
  TestServer server;
  ASSERT_NE(server.process->metricsPort(), 0);
  ASSERT_NE(server.process->metricsPort(), server.port());
  EXPECT_EQ(Get(server.port(), "/health").status, 200);
  EXPECT_EQ(Get(server.port(), "/health").status, 200);
  // A made-up path must not become a label of its own: anyone could fill the server's memory.
  EXPECT_EQ(HttpProbe(server.port()).Post("/v1/made-up-1234", "{}").status, 404);
  // The public port knows nothing of the metrics.
  EXPECT_EQ(Get(server.port(), "/metrics").status, 404);

  const HttpAnswer m = Get(server.process->metricsPort(), "/metrics");
  ASSERT_EQ(m.status, 200);
  EXPECT_NE(m.Header("Content-Type").find("text/plain; version=0.0.4"), std::string::npos);
  const std::string& text = m.body;
  // The made-up path and /metrics asked of the public port are both unknown endpoints.
  EXPECT_EQ(Sample(text, R"(brakmoor_http_requests_total{endpoint="health",status="200"})"), 2) << text;
  EXPECT_EQ(Sample(text, R"(brakmoor_http_requests_total{endpoint="unknown",status="404"})"), 2) << text;
  EXPECT_EQ(text.find("made-up-1234"), std::string::npos);
  EXPECT_EQ(Sample(text, R"(brakmoor_http_request_duration_seconds_count{endpoint="health"})"), 2) << text;
  // The label contains a parenthesis followed later by a quote, so the raw string uses its own
  // delimiter x to keep its end unambiguous.
  EXPECT_EQ(Sample(text, R"x(brakmoor_refusals_total{kind="unknown endpoint (404)",service="backend"})x"), 2) << text;
  EXPECT_GT(Sample(text, "process_open_fds"), 0) << text;
  EXPECT_GT(Sample(text, "process_resident_memory_bytes"), 0) << text;
  EXPECT_EQ(Sample(text, "brakmoor_commit_queue_capacity"), static_cast<double>(server.settings.limits.queueCapacity));

  // Only /metrics, and only to read.
  EXPECT_EQ(Get(server.process->metricsPort(), "/").status, 404);
  EXPECT_EQ(HttpProbe(server.process->metricsPort()).Post("/metrics", "{}").status, 405);

  // A plain return rather than a skip: the checks above have already run and their result should
  // stand.
  if (!OnPath("promtool")) {
    std::printf("promtool is not installed (scripts/deps.sh installs it): the format lint is NOT RUN\n");
    return;
  }
  test::TempDir dir;
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // promtool reads it.
  std::ofstream(dir.path() / "metrics.txt") << text;
  // popen captures standard output only, so the error stream is merged into it.
  const std::string lint = "promtool check metrics < " + (dir.path() / "metrics.txt").string() + " 2>&1";
  std::string said;
  FILE* out = ::popen(lint.c_str(), "r");
  ASSERT_NE(out, nullptr);
  char chunk[512];
  while (std::size_t n = std::fread(chunk, 1, sizeof chunk, out)) said.append(chunk, n);
  EXPECT_EQ(::pclose(out), 0) << said;
  // Stricter than the exit status: any output at all from the linter fails the test.
  EXPECT_EQ(said, "") << said;
}

std::string QueryEncoded(const std::string& query) {
  std::string out;
  // The unsigned type matters: a negative char is not valid input to isalnum and would print as
  // more than two hex digits, overflowing the four-byte buffer. As an example, up{job="x"} becomes
  // up%7Bjob%3D%22x%22%7D.
  for (unsigned char c : query) {
    if (std::isalnum(c) || c == '_') {
      out += static_cast<char>(c);
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// The value of a query's single result from Prometheus, or none while it has none.
std::optional<double> Query(std::uint16_t port, const std::string& query) {
  const HttpAnswer a = Get(port, "/api/v1/query?query=" + QueryEncoded(query));
  if (a.status != 200) return std::nullopt;
  const auto j = nlohmann::json::parse(a.body, nullptr, false);
  if (j.is_discarded() || !j.contains("data")) return std::nullopt;
  const auto& result = j["data"]["result"];
  // Before the first scrape the result array is empty, which counts as no value yet. More than one
  // series also gives none, so a query must select exactly one.
  if (!result.is_array() || result.size() != 1) return std::nullopt;
  // Prometheus returns a sample as a pair of timestamp and value, with the value as a string,
  // hence index 1 and stod.
  return std::stod(result[0]["value"][1].get<std::string>());
}

TEST(ServerMetrics, PrometheusScrapesTheServerAndReadsACounterBack) {
  if (!OnPath("prometheus")) {
    std::printf("Prometheus is not installed (scripts/deps.sh installs it): the scrape is NOT TESTED\n");
    GTEST_SKIP() << "Prometheus is not installed";
  }
  TestServer server;
  // Made before Prometheus starts, so the first successful scrape can already read 3.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Get(server.port(), "/health").status, 200);

  test::TempDir dir;
  std::ofstream(dir.path() / "prometheus.yml")
      << "global:\n  scrape_interval: 1s\n  scrape_timeout: 1s\n"
         "scrape_configs:\n  - job_name: brakmoor\n    static_configs:\n      - targets: ['127.0.0.1:"
      << server.process->metricsPort() << "']\n";
  const std::uint16_t webPort = test::FreeLoopbackPort();
  std::vector<std::string> args{"prometheus",
                                "--config.file=" + (dir.path() / "prometheus.yml").string(),
                                "--storage.tsdb.path=" + (dir.path() / "data").string(),
                                "--web.listen-address=127.0.0.1:" + std::to_string(webPort),
                                "--log.level=error"};
  std::vector<char*> argv;
  // The pointers refer to the strings in args, so args must not change or go away before the
  // spawn. The null pointer added afterwards ends the list, as exec-style calls require.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(::posix_spawnp(&pid, "prometheus", nullptr, nullptr, argv.data(), environ), 0);
  // Stops Prometheus even when an assertion returns early. Being declared after server and dir, it
  // is destroyed before them, so the process has exited before its data folder is removed. waitpid
  // also keeps it from staying behind as a zombie.
  struct Reap {
    pid_t pid;
    ~Reap() {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  } reap{pid};

  // Both polling loops share this one deadline, so together they wait about 30 seconds at most.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::optional<double> up, health;
  while (std::chrono::steady_clock::now() < deadline) {
    up = Query(webPort, R"(up{job="brakmoor"})");
    health = Query(webPort, R"(brakmoor_http_requests_total{endpoint="health",status="200"})");
    // An empty optional never equals 1.0, so the loop goes on while Prometheus has no answer.
    // Polling every 200 ms against a 1 s scrape interval means several polls may see the same
    // sample.
    if (up == 1.0 && health && *health >= 3) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_EQ(up, 1.0) << "Prometheus did not scrape the server";
  ASSERT_TRUE(health.has_value());
  EXPECT_EQ(*health, 3);
  // The counter moves, and the next scrape sees it.
  ASSERT_EQ(Get(server.port(), "/health").status, 200);
  // health still holds 3 from the first loop, so this one must query again until a later scrape
  // brings 4. If time runs out, the final check fails on whatever was read last.
  while (std::chrono::steady_clock::now() < deadline) {
    health = Query(webPort, R"(brakmoor_http_requests_total{endpoint="health",status="200"})");
    if (health && *health >= 4) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(health, 4.0);
}

}  // namespace
}  // namespace brakmoor
