#pragma once
// Scene loading in the background. A load's progress climbs over a few frames and stops
// at 0.9 when the scene is ready; it stays there for one whole frame, and on the scene step
// after that the old scene's objects (except those kept across loads) are destroyed, the
// new scene is built, and the load is done.

#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace brakmoor {

class Catalog;
class Log;
class World;
struct SceneEntry;

struct SceneLoad {
  float progress = 0;
  bool isDone = false;
  std::string sceneName;
};

class SceneLoader {
 public:
  SceneLoader(World& world, const Catalog& catalog, Log& log) : world_(world), catalog_(catalog), log_(log) {}

  // Frames a load takes to become ready (0: ready and activated within the current frame).
  void SetLoadFrames(int frames) { loadFrames_ = frames < 0 ? 0 : frames; }

  // Null (and an error line) when there is no such scene.
  std::shared_ptr<const SceneLoad> LoadInBackground(std::string_view name);
  std::shared_ptr<const SceneLoad> LoadInBackground(int buildIndex);

  // The scene step of the frame.
  void Step();

  const std::string& activeSceneName() const { return activeName_; }
  int activeBuildIndex() const { return activeIndex_; }
  bool loading() const { return !queue_.empty(); }

 private:
  struct Pending {
    const SceneEntry* entry;
    std::shared_ptr<SceneLoad> load;
    int framesLeft;
    bool heldReady = false;
  };
  std::shared_ptr<const SceneLoad> Queue(const SceneEntry* entry, const std::string& what);

  World& world_;
  const Catalog& catalog_;
  Log& log_;
  std::deque<Pending> queue_;
  int loadFrames_ = 3;
  std::string activeName_;
  int activeIndex_ = -1;
  int nextHandle_ = 1;
};

}  // namespace brakmoor
