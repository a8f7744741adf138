#pragma once
// The game on its embedded services, as the client wires it: for tests on a test device, and
// for benchmarks on a device of their own data folder.

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/application.h"
#include "platform/catalog.h"
#include "platform/device.h"
#include "services/embedded_services.h"
#include "support/test_device.h"

namespace brakmoor::test {

// The services of a test device's data folder (or of `servicesDir`, which several devices
// may share): no sign-in accounts configured, the remote configuration at this build's
// version. None, with the reason in *error, when they fail.
inline std::optional<EmbeddedServices> WireTestServices(TestDevice& t, std::string* error,
                                                        std::filesystem::path servicesDir = {}) {
  if (servicesDir.empty()) servicesDir = t.dir.path();
  std::filesystem::create_directories(servicesDir / "backend");
  if (!std::filesystem::exists(servicesDir / "backend" / "signin.json"))
    std::ofstream(servicesDir / "backend" / "signin.json") << "{}";
  EmbeddedServicesOptions o;
  o.dataDir = servicesDir;
  o.remoteConfigJson = R"({"Version": ")" + t.device->app().version() + R"("})";
  return WireEmbeddedServices(*t.device, o, error);
}

// A device on `dataDir` at the client's headless step of 1/60 s, current on this thread, with
// the built-in services; `services` is empty (and `error` says why) when they fail.
struct EmbeddedGame {
  EmbeddedGame(const Catalog& catalog, const std::filesystem::path& dataDir)
      : device(catalog, Options(dataDir)), scope(device) {
    EmbeddedServicesOptions o;
    o.dataDir = dataDir;
    services = WireEmbeddedServices(device, o, &error);
  }

  static DeviceOptions Options(const std::filesystem::path& dataDir) {
    DeviceOptions o;
    o.dataDir = dataDir;
    o.fixedStep = 1.0f / 60;
    return o;
  }

  Device device;
  DeviceScope scope;
  std::string error;
  std::optional<EmbeddedServices> services;
};

}  // namespace brakmoor::test
