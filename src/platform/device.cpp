#include "platform/device.h"

#include <chrono>
#include <stdexcept>

#include "platform/catalog.h"

namespace brakmoor {
namespace {
thread_local Device* tCurrent = nullptr;

std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
}  // namespace

Device& Device::Current() {
  if (!tCurrent) throw std::logic_error("no device is current on this thread");
  return *tCurrent;
}

Device* Device::CurrentOrNull() { return tCurrent; }

DeviceScope::DeviceScope(Device& d) : previous_(tCurrent) { tCurrent = &d; }
DeviceScope::~DeviceScope() { tCurrent = previous_; }

Device::Device(const Catalog& catalog, DeviceOptions options)
    : catalog_(catalog), options_(std::move(options)), random_(options_.seed) {
  DeviceScope scope(*this);
  // The echo starts before the data folder and preferences are read, so their lines reach it.
  if (!options_.logFile.empty())
    log_.EchoToFile(options_.logFile);
  else if (options_.echoLog)
    log_.EchoToStderr(options_.name == "device" ? "" : "[" + options_.name + "] ");
  app_.Open(options_.dataDir.empty() ? Application::DefaultDataDir() : options_.dataDir, log_);
  prefs_.Open(app_.dataDir() / "preferences.json", log_);
  world_ = std::make_unique<World>(*this);
  scenes_ = std::make_unique<SceneLoader>(*world_, catalog_, log_);
  scenes_->SetLoadFrames(options_.sceneLoadFrames);
}

Device::~Device() {
  DeviceScope scope(*this);
  prefs_.Save();
  world_.reset();
  // The services go while the delivery queue they may still post to from their threads is
  // there.
  subsystems_.clear();
}

void Device::Boot() {
  DeviceScope scope(*this);
  const int frames = options_.sceneLoadFrames;
  scenes_->SetLoadFrames(0);
  if (scenes_->LoadInBackground(0)) scenes_->Step();
  scenes_->SetLoadFrames(frames);
}

void Device::RunFrame() {
  if (options_.fixedStep) return RunFrame(*options_.fixedStep);
  const std::int64_t now = NowNs();
  float dt = lastFrameNs_ ? static_cast<float>(now - *lastFrameNs_) * 1e-9f : 1.0f / 60.0f;
  lastFrameNs_ = now;
  // A long stall (a debugger, a suspended laptop) counts as one ordinary long frame.
  if (dt > 0.1f) dt = 0.1f;
  RunFrame(dt);
}

// The frame order. Several game rules depend on it; docs/ARCHITECTURE.md describes it.
void Device::RunFrame(float unscaledDelta) {
  DeviceScope scope(*this);
  time_.Advance(unscaledDelta);      // 1. time
  Deliver();                         // 2. service results and network events
  for (std::size_t i = 0; i < physicsStages_.size(); ++i) physicsStages_[i]();  // 3. physics step, contacts, triggers
  world_->StartPending();            // 4. start hooks of newly enabled components
  world_->RunFrameHooks();           // 5. every-frame hooks
  world_->RunTimed();                // 6. due calls by name, timed destruction, sequences
  world_->RunLateFrameHooks();       // 7. after-movement hooks
  world_->SweepDestroyed();          // 8. deferred destruction
  scenes_->Step();                   // 9. scene-load progress and scene swap
  prefs_.Save(time_.unscaledTime);   // 10. preferences changed this frame
}

void Device::Post(std::function<void()> work) {
  std::lock_guard lock(postMutex_);
  posted_.push_back(std::move(work));
}

void Device::PostAfter(double seconds, std::function<void()> work) {
  const double due = time_.unscaledTime + (seconds > 0 ? seconds : 0);
  Post([this, due, work = std::move(work)]() mutable {
    if (time_.unscaledTime >= due)
      work();
    else
      PostAfter(due - time_.unscaledTime, std::move(work));
  });
}

void Device::AddStage(Stage stage, std::function<void()> step) {
  (stage == Stage::Await ? awaitStages_ : stage == Stage::Deliver ? deliverStages_ : physicsStages_)
      .push_back(std::move(step));
}

void Device::Deliver() {
  // Work posted during this step (by input handlers, stages or delivered results) waits
  // for the next frame: an answer is never delivered in the step that asked for it.
  for (std::size_t i = 0; i < awaitStages_.size(); ++i) awaitStages_[i]();
  std::vector<std::function<void()>> work;
  {
    std::lock_guard lock(postMutex_);
    work.swap(posted_);
  }
  for (std::size_t i = 0; i < deliverStages_.size(); ++i) deliverStages_[i]();
  for (auto& w : work) w();
}

}  // namespace brakmoor
