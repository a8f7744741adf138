#pragma once
// One device is one phone: its world, clock, random numbers, log, preferences,
// application services, scene loader and service clients. Game code reaches the device
// that is running through Device::Current(), set while the device runs its frame, so one
// process can run several devices side by side.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/application.h"
#include "platform/handle.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "platform/random.h"
#include "platform/scene_loader.h"
#include "platform/time.h"
#include "platform/world.h"

namespace brakmoor {

class Catalog;

struct DeviceOptions {
  std::string name = "device";
  std::filesystem::path dataDir;        // empty: the default data folder
  std::optional<float> fixedStep;       // seconds per frame; none: measured wall time
  std::uint64_t seed = 1;
  int sceneLoadFrames = 3;
  bool echoLog = false;                 // echo log lines to standard error
  std::string logFile;                  // or append them to this file, from the first line on
};

// A per-device table of the single live instances (the hub, level managers, ...). An
// instance whose object was destroyed reads as none.
class Instances {
 public:
  template <class T>
  T* Get() const {
    auto it = map_.find(typeid(T));
    return it == map_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  template <class T>
  void Set(T* instance) {
    map_[typeid(T)] = Ref<Component>(instance);
  }
  // Makes `instance` the live one of its type when there is none (or the last one is gone);
  // true when it is the live one, false when another one came first.
  template <class T>
  bool Claim(T* instance) {
    if (!Get<T>()) Set(instance);
    return Get<T>() == instance;
  }

 private:
  std::unordered_map<std::type_index, Ref<Component>> map_;
};

class Device {
 public:
  Device(const Catalog& catalog, DeviceOptions options);
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  ~Device();

  // The device whose frame is running on this thread (or that a DeviceScope selected).
  static Device& Current();
  static Device* CurrentOrNull();

  const std::string& name() const { return options_.name; }
  const Catalog& catalog() const { return catalog_; }
  World& world() { return *world_; }
  Time& time() { return time_; }
  const Time& time() const { return time_; }
  Random& random() { return random_; }
  Log& log() { return log_; }
  Preferences& prefs() { return prefs_; }
  Application& app() { return app_; }
  SceneLoader& scenes() { return *scenes_; }
  Instances& instances() { return instances_; }

  // Engine subsystems of this device (physics world, navigation, audio mixer, input...),
  // made on first use from the device. They outlive the world, so components may
  // unregister from them while the world is torn down.
  template <class T>
  T& Subsystem() {
    auto& slot = subsystems_[typeid(T)];
    if (!slot) slot = std::make_shared<T>(*this);
    return *static_cast<T*>(slot.get());
  }
  // Installs the implementation of a service client interface (backend, remote
  // configuration, ...); the app wires embedded or network implementations.
  template <class T>
  void Provide(std::shared_ptr<T> implementation) {
    subsystems_[typeid(T)] = std::move(implementation);
  }
  template <class T>
  T* FindSubsystem() const {
    auto it = subsystems_.find(typeid(T));
    return it == subsystems_.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // Loads the first scene (build index 0) at once.
  void Boot();
  // Runs one frame of the fixed step, or of the wall time since the last frame.
  void RunFrame();
  void RunFrame(float unscaledDelta);
  bool quitRequested() const { return app_.quitRequested(); }

  // Queues work for the delivery step of the next frame. Safe from any thread; this is how
  // services hand their results to the main thread.
  void Post(std::function<void()> work);
  // Queues work for the first delivery step at least `seconds` of unscaled time from now (a
  // service's latency); 0 behaves as Post.
  void PostAfter(double seconds, std::function<void()> work);
  // Extra steps that a subsystem adds at a fixed place in the frame (physics, services).
  // Await steps run first in the delivery step, before it takes the posted work: a service
  // that waits there for answers from outside has them delivered in this frame.
  enum class Stage { Await, Deliver, Physics };
  void AddStage(Stage stage, std::function<void()> step);

 private:
  void Deliver();

  const Catalog& catalog_;
  DeviceOptions options_;
  Log log_;
  Time time_;
  Random random_;
  Application app_;
  Preferences prefs_;
  Instances instances_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> subsystems_;  // declared before
  std::unique_ptr<World> world_;                                           // the world: outlive it
  std::unique_ptr<SceneLoader> scenes_;
  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;
  // Deques: a stage may add another (a subsystem made on first use) while they run.
  std::deque<std::function<void()>> awaitStages_;
  std::deque<std::function<void()>> deliverStages_;
  std::deque<std::function<void()>> physicsStages_;
  std::optional<std::int64_t> lastFrameNs_;
};

// Makes a device current for a scope (tests and tools that touch a device outside its frame).
class DeviceScope {
 public:
  explicit DeviceScope(Device& d);
  DeviceScope(const DeviceScope&) = delete;
  DeviceScope& operator=(const DeviceScope&) = delete;
  ~DeviceScope();

 private:
  Device* previous_;
};

}  // namespace brakmoor
