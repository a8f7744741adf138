/*
 * Decides by object name or Joystick component what is left undrawn and which key hint appears,
 * both switched off while touch controls show.
 */
#include "platform/ui/control_looks.h"

#include "platform/scene_object.h"
#include "platform/ui/joystick.h"

namespace brakmoor {

bool ControlLooks::Hidden(const SceneObject& object) const {
  if (touchShown_) return false;
  return object.FindComponent<Joystick>() || touchOnly_.contains(object.name());
}

const std::string* ControlLooks::KeyHint(const SceneObject& object) const {
  if (touchShown_ || hints_.empty()) return nullptr;
  const auto it = hints_.find(object.name());
  // Points into hints_, so use it before SetKeyHints replaces the map.
  return it == hints_.end() ? nullptr : &it->second;
}

}  // namespace brakmoor
