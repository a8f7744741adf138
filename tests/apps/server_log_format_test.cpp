// brakmoor-server's --log-format json: one JSON object a line a log collector can read, and
// no secret a busy run handled (session tickets, the operator key) ever written to it.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/http_probe.h"
#include "support/server_child.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

using test::HttpAnswer;
using test::HttpProbe;

// Returns the session ticket, or an empty string after recording a failure; the caller rejects an
// empty one before searching for it. The id is pasted into the JSON unescaped, so it must hold no
// quotes or backslashes.
std::string SignIn(std::uint16_t port, const std::string& id) {
  const HttpAnswer a =
      HttpProbe(port).Post("/v1/login/custom", R"({"customId":")" + id + R"(","createAccount":true})");
  EXPECT_EQ(a.status, 200) << a.body;
  return a.status == 200 ? nlohmann::json::parse(a.body)["sessionTicket"].get<std::string>() : std::string();
}

TEST(ServerLogFormat, JsonLinesCarryTheirFieldsAndNoSecret) {
  test::TempDir dir;
  std::string log;
  std::vector<std::string> secrets;
  {
    // The block sends 19 requests from one address against a burst of 6, so the limit is reached
    // and a refusal gets logged.
    test::ServerChild server(dir.path(), {"--log-format", "json", "--address-rate", "2", "--address-burst", "6"});
    ASSERT_NE(server.port(), 0) << server.Errors();
    secrets.push_back(SignIn(server.port(), "log-one"));
    secrets.push_back(SignIn(server.port(), "log-two"));
    std::ifstream keyFile(dir.path() / "backend" / "operator.key");
    std::string key;
    // Extraction stops at whitespace, so a trailing newline in the file does not become part of
    // the key and spoil the later search of the log.
    keyFile >> key;
    ASSERT_FALSE(key.empty());
    secrets.push_back(key);
    const std::string forged = "forged-ticket-0123456789abcdef";
    // A rejected credential must stay out of the log as well, so the forged one is searched for
    // like the real ones.
    secrets.push_back(forged);
    // Right and wrong operator keys, a forged ticket, a made-up path, bytes that are no UTF-8,
    // and the address over its rate.
    HttpProbe(server.port()).Post("/v1/operator/report", R"({"report":"stats"})", key);
    HttpProbe(server.port()).Post("/v1/operator/report", R"({"report":"stats"})", forged);
    HttpProbe(server.port()).Post("/v1/statistics", "{}", forged);
    HttpProbe(server.port()).Post("/v1/statistics", "{}", secrets[0]);
    // The JSON parser rejects invalid UTF-8, so if these two bytes reached the log raw, their line
    // would fail the parse below.
    HttpProbe(server.port()).Post("/v1/no-such\xff\xfe", "{}", secrets[1]);
    for (int i = 0; i < 12; ++i) HttpProbe(server.port()).Post("/v1/statistics", "{}", secrets[1]);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.Wait(), 0);
    // Read only after the process has ended, so lines written during shutdown are included.
    log = server.Log();
  }

  std::istringstream lines(log);
  std::string line;
  int count = 0;
  bool sawRefusal = false, sawStart = false;
  while (std::getline(lines, line)) {
    ++count;
    // With exceptions turned off, a bad line gives a discarded value, and the assertion can then
    // print the line itself.
    const auto j = nlohmann::json::parse(line, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "not JSON: " << line;
    for (const char* key : {"time", "level", "node", "component", "message"})
      ASSERT_TRUE(j.contains(key) && j[key].is_string()) << key << " missing: " << line;
    ASSERT_TRUE(j.contains("fields") && j["fields"].is_object()) << line;
    const std::string message = j["message"];
    // Each matching line overwrites the flag, so the last one decides; the same holds for the
    // refusal below.
    if (message.starts_with("started: ")) sawStart = j["component"] == "server" && j["level"] == "info";
    if (message.starts_with("refused a request: address rate limit (429)"))
      sawRefusal = j["component"] == "backend" && j["level"] == "warning" &&
                   j["fields"]["kind"] == "address rate limit (429)" && j["fields"]["from"] == "127.0.0.1";
  }
  EXPECT_GE(count, 3) << log;
  EXPECT_TRUE(sawStart) << log;
  EXPECT_TRUE(sawRefusal) << log;
  for (const auto& secret : secrets) {
    // An empty string is found in any text, so a failed sign-in has to stop the test here instead
    // of being reported as a leak.
    ASSERT_FALSE(secret.empty());
    EXPECT_EQ(log.find(secret), std::string::npos) << "the log holds a secret: " << secret << "\n" << log;
  }
}

}  // namespace
}  // namespace brakmoor
