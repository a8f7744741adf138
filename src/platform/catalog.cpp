/*
 * Registers scene and template builders and looks them up by linear search, with duplicates
 * rejected on adding so that a lookup has at most one match. The Find methods return pointers into
 * the vectors, so a later Add may invalidate them.
 */
#include "platform/catalog.h"

#include <stdexcept>

namespace brakmoor {

void Catalog::AddScene(std::string name, int buildIndex, SceneBuilder build) {
  // Negative indices are exempt from the duplicate check, since any number of scenes may be
  // loadable by name only. Throwing before the push leaves the catalog unchanged.
  if (FindScene(name) || (buildIndex >= 0 && FindScene(buildIndex)))
    throw std::logic_error("scene registered twice: " + name);
  scenes_.push_back({std::move(name), buildIndex, std::move(build)});
}

void Catalog::AddTemplate(std::string name, TemplateBuilder build) {
  if (FindTemplate(name)) throw std::logic_error("template registered twice: " + name);
  templates_.emplace_back(std::move(name), std::move(build));
}

const SceneEntry* Catalog::FindScene(std::string_view name) const {
  for (const auto& s : scenes_)
    if (s.name == name) return &s;
  return nullptr;
}

const SceneEntry* Catalog::FindScene(int buildIndex) const {
  // Without this, asking for -1 would return the first scene that has no build index.
  if (buildIndex < 0) return nullptr;
  for (const auto& s : scenes_)
    if (s.buildIndex == buildIndex) return &s;
  return nullptr;
}

const TemplateBuilder* Catalog::FindTemplate(std::string_view name) const {
  for (const auto& [n, b] : templates_)
    if (n == name) return &b;
  return nullptr;
}

}  // namespace brakmoor
