#pragma once
// What the bot reads off the screen: objects below a panel, whether they show, a label's text.

#include <string>

#include "platform/game_object.h"
#include "platform/ui/graphic.h"

namespace brakmoor::bot {

// The first object named `name` at or below `root`, hidden ones too.
inline GameObject* Descendant(GameObject* root, const std::string& name) {
  if (!root) return nullptr;
  if (root->name() == name) return root;
  for (GameObject* child : root->transform().children())
    if (GameObject* found = Descendant(child, name)) return found;
  return nullptr;
}

inline bool Shown(const GameObject* o) { return o && o->activeInHierarchy(); }

// The text of the label on `o`; empty without one.
inline std::string TextOf(const GameObject* o) {
  const Label* label = o ? o->GetComponent<Label>() : nullptr;
  return label ? label->text : std::string();
}

}  // namespace brakmoor::bot
