#pragma once
// What the bot reads off the screen: objects below a panel, whether they show, a label's text.

#include <string>

#include "platform/scene_object.h"
#include "platform/ui/graphic.h"

namespace brakmoor::bot {

// The first object named `name` at or below `root`, hidden ones too.
inline SceneObject* Descendant(SceneObject* root, const std::string& name) {
  if (!root) return nullptr;
  if (root->name() == name) return root;
  for (SceneObject* child : root->transform().children())
    if (SceneObject* found = Descendant(child, name)) return found;
  return nullptr;
}

inline bool Shown(const SceneObject* o) { return o && o->activeInScene(); }

// The text of the label on `o`; empty without one.
inline std::string TextOf(const SceneObject* o) {
  const Label* label = o ? o->FindComponent<Label>() : nullptr;
  return label ? label->text : std::string();
}

}  // namespace brakmoor::bot
