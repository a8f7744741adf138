#pragma once
// A device for tests: a fresh data folder, a fixed frame step, a seeded generator and an
// empty catalog unless the test fills one.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/catalog.h"
#include "platform/device.h"

namespace brakmoor::test {

// The game's own catalog: every scene and template.
Catalog GameCatalog();

// A temporary folder removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct TestDevice {
  explicit TestDevice(Catalog catalog = {}, float step = 1.0f / 60.0f, int sceneLoadFrames = 3, std::uint64_t seed = 1)
      : catalog_(std::make_unique<Catalog>(std::move(catalog))) {
    DeviceOptions o;
    o.dataDir = dir.path();
    o.fixedStep = step;
    o.sceneLoadFrames = sceneLoadFrames;
    o.seed = seed;
    device = std::make_unique<Device>(*catalog_, o);
    scope = std::make_unique<DeviceScope>(*device);
  }
  ~TestDevice() {
    scope.reset();
    device.reset();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) device->RunFrame();
  }
  World& world() { return device->world(); }
  Log& log() { return device->log(); }

  TempDir dir;
  std::unique_ptr<Catalog> catalog_;
  std::unique_ptr<Device> device;
  std::unique_ptr<DeviceScope> scope;
};

}  // namespace brakmoor::test
