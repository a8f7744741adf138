#pragma once
// Small pieces the start-up screens share: showing and hiding panels, and the spinner that
// turns 12 degrees a frame (not a second) around (0, 180, angle), restarting at exactly 360.

#include "platform/scene_object.h"
#include "platform/handle.h"
#include "platform/ui/graphic.h"

namespace brakmoor {

inline void Show(const Ref<SceneObject>& panel, bool shown) {
  if (panel) panel->SetActive(shown);
}

inline void TurnSpinner(float& speed, const Ref<Image>& circle) {
  speed += 12;
  if (speed == 360) speed = 0;
  if (circle) circle->transform().SetLocalEulerAngles({0, 180, speed});
}

}  // namespace brakmoor
