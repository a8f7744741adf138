#pragma once
// brakmoor-server in the test's own process, on a free loopback port and a temporary data
// folder, serving on a thread of its own until the end of the test.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "server_process.h"
#include "services/backend/network_client.h"
#include "support/test_device.h"

namespace brakmoor::test {

// Limits small enough for a test to reach, wide enough not to get in its way otherwise.
inline server::Limits TestServerLimits() {
  server::Limits l;
  l.addressRate = 0;
  l.playerRate = 0;
  l.accountsPerAddressPerHour = 0;
  l.requestTimeoutSeconds = 2;
  l.idleTimeoutSeconds = 30;
  return l;
}

class TestServer {
 public:
  explicit TestServer(server::Limits limits = TestServerLimits(), std::string tlsCert = {}, std::string tlsKey = {},
                      std::string trustProxy = {}) {
    Prepare(limits, std::move(tlsCert), std::move(tlsKey), std::move(trustProxy));
    Start();
  }
  // A server whose settings the test changes before it starts (its services, its directory).
  using Adjust = std::function<void(server::ServerSettings&)>;
  explicit TestServer(const Adjust& adjust) {
    Prepare(TestServerLimits(), {}, {}, {});
    adjust(settings);
    Start();
  }
  void Prepare(server::Limits limits, std::string tlsCert, std::string tlsKey, std::string trustProxy) {
    std::filesystem::create_directories(dir.path() / "backend");
    std::ofstream(dir.path() / "backend" / "signin.json") << "{}";
    settings.listen = "127.0.0.1:0";
    settings.roomsListen = "127.0.0.1:0";
    settings.chatListen = "127.0.0.1:0";
    settings.metricsListen = "127.0.0.1:0";
    settings.dataDir = dir.path();
    settings.logFile = (dir.path() / "server.log").string();
    settings.tlsCert = std::move(tlsCert);
    settings.tlsKey = std::move(tlsKey);
    settings.trustProxy = std::move(trustProxy);
    settings.standIns = true;
    settings.standInPurchases = true;
    settings.shutdownGraceSeconds = 2;
    settings.limits = limits;
  }
  ~TestServer() { Stop(); }
  void Stop() {
    if (!thread.joinable()) return;
    process->RequestStop();
    thread.join();
  }
  // Stops the server and starts another on the same ports and data folder, as a deploy does.
  void Restart() {
    const std::string at = "127.0.0.1:";
    settings.listen = at + std::to_string(port());
    settings.roomsListen = at + std::to_string(process->roomsPort());
    settings.chatListen = at + std::to_string(process->chatPort());
    settings.metricsListen = at + std::to_string(process->metricsPort());
    Stop();
    process.reset();
    Start();
  }

  std::uint16_t port() const { return process->httpEndpoint().port(); }
  NetworkBackendOptions ClientOptions() const {
    NetworkBackendOptions o;
    o.port = port();
    o.requestTimeoutSeconds = 5;
    o.answerEachFrame = true;
    return o;
  }
  backend::Backend& core() { return process->core(); }

 private:
  void Start() {
    process = std::make_unique<server::ServerProcess>(settings);
    std::string error;
    opened = process->Open(&error);
    EXPECT_TRUE(opened) << error;
    if (opened) thread = std::thread([this] { process->Run(false); });
  }

 public:
  std::string Log() const {
    std::ifstream in(dir.path() / "server.log");
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempDir dir;
  server::ServerSettings settings;
  std::unique_ptr<server::ServerProcess> process;
  bool opened = false;
  std::thread thread;
};

}  // namespace brakmoor::test
