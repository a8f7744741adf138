#pragma once
// The game backend a behaviour test runs against, embedded in the process or behind
// brakmoor-server, so the same test checks both: every device wired by one rig shares its
// backend, as every phone shares the game's.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "services/backend/embedded_client.h"
#include "services/embedded_services.h"
#include "support/test_device.h"
#include "support/test_server.h"

namespace brakmoor::test {

enum class BackendKind { Embedded, Network };

inline std::string BackendKindName(const ::testing::TestParamInfo<BackendKind>& info) {
  return info.param == BackendKind::Embedded ? "Embedded" : "Network";
}

class BackendRig {
 public:
  explicit BackendRig(BackendKind kind) : kind_(kind) {
    std::filesystem::create_directories(shared_.path() / "backend");
    std::ofstream(shared_.path() / "backend" / "signin.json") << "{}";
    if (kind == BackendKind::Network) {
      server_ = std::make_unique<TestServer>();
    } else {
      std::string error;
      embedded_ = OpenSharedBackend(shared_.path(), &error);
      EXPECT_TRUE(embedded_) << error;
    }
  }

  BackendKind kind() const { return kind_; }
  // The core behind the rig, for setting up other players directly.
  backend::Backend& core() { return server_ ? server_->core() : *embedded_; }
  TestServer* server() { return server_.get(); }

  // The device's services on this rig's backend; `signinJson` is the device's own sign-in
  // settings (its Google and Facebook accounts).
  std::optional<EmbeddedServices> Wire(TestDevice& t, std::string* error, const std::string& signinJson = "{}") {
    std::filesystem::create_directories(t.dir.path() / "backend");
    std::ofstream(t.dir.path() / "backend" / "signin.json") << signinJson;
    EmbeddedServicesOptions o;
    o.dataDir = t.dir.path();
    o.remoteConfigJson = R"({"Version": ")" + t.device->app().version() + R"("})";
    if (server_) {
      o.server = server_->ClientOptions();
    } else {
      // The shared backend, with the device's accounts signed by its key.
      std::ofstream(shared_.path() / "backend" / "signin.json") << signinJson;
      o.backendDir = shared_.path();
    }
    return WireEmbeddedServices(*t.device, o, error);
  }

  // Runs frames until `done` holds, for at most `seconds` of wall time: an answer over a
  // socket takes wall time, not a number of frames.
  static bool FramesUntil(TestDevice& t, const std::function<bool()>& done, double seconds = 10) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      t.Frames(1);
    }
    return true;
  }

 private:
  BackendKind kind_;
  TempDir shared_;
  std::shared_ptr<backend::Backend> embedded_;
  std::unique_ptr<TestServer> server_;
};

}  // namespace brakmoor::test
