#pragma once
// What a device can build: scenes by name and build index, and object templates by name.
// Builders create objects and set their fields and references, the work an editor does.
// A catalog is filled once at start-up and shared, read-only, by every device.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brakmoor {

class SceneObject;
class World;

using SceneBuilder = std::function<void(World&)>;
using TemplateBuilder = std::function<SceneObject&(World&)>;

struct SceneEntry {
  std::string name;
  int buildIndex = -1;  // -1: loadable by name only
  SceneBuilder build;
};

class Catalog {
 public:
  void AddScene(std::string name, int buildIndex, SceneBuilder build);
  void AddTemplate(std::string name, TemplateBuilder build);

  const SceneEntry* FindScene(std::string_view name) const;
  const SceneEntry* FindScene(int buildIndex) const;
  const TemplateBuilder* FindTemplate(std::string_view name) const;
  const std::vector<SceneEntry>& scenes() const { return scenes_; }

 private:
  std::vector<SceneEntry> scenes_;
  std::vector<std::pair<std::string, TemplateBuilder>> templates_;
};

}  // namespace brakmoor
