#include "platform/scene_loader.h"

#include "platform/catalog.h"
#include "platform/log.h"
#include "platform/world.h"

namespace brakmoor {

std::shared_ptr<const SceneLoad> SceneLoader::LoadInBackground(std::string_view name) {
  return Queue(catalog_.FindScene(name), "named " + std::string(name));
}

std::shared_ptr<const SceneLoad> SceneLoader::LoadInBackground(int buildIndex) {
  return Queue(catalog_.FindScene(buildIndex), "with build index " + std::to_string(buildIndex));
}

std::shared_ptr<const SceneLoad> SceneLoader::Queue(const SceneEntry* entry, const std::string& what) {
  if (!entry) {
    log_.Error("No scene " + what);
    return nullptr;
  }
  auto load = std::make_shared<SceneLoad>();
  load->sceneName = entry->name;
  queue_.push_back({entry, load, loadFrames_});
  return load;
}

void SceneLoader::Step() {
  if (queue_.empty()) return;
  Pending& p = queue_.front();
  if (p.framesLeft > 0) {
    --p.framesLeft;
    p.load->progress = 0.9f * static_cast<float>(loadFrames_ - p.framesLeft) / static_cast<float>(loadFrames_);
    return;
  }
  // A ready load shows 0.9 for one whole frame before the swap, so what waits on it (a
  // progress bar) is drawn full once.
  if (!p.heldReady && loadFrames_ > 0) {
    p.heldReady = true;
    return;
  }
  // Ready: swap the scenes now.
  Pending done = std::move(p);
  queue_.pop_front();
  activeName_ = done.entry->name;
  activeIndex_ = done.entry->buildIndex;
  world_.ReplaceScene(nextHandle_++, done.entry->build);
  done.load->progress = 1.0f;
  done.load->isDone = true;
}

}  // namespace brakmoor
