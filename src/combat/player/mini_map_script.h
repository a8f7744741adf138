#pragma once
// The minimap camera of the single-player levels: above the player at its own height,
// looking straight down and turned with the player's heading.

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class SceneObject;

class MiniMapScript : public Component {
 public:
  Ref<SceneObject> player;  // followed through its transform

 protected:
  void OnLateFrame() override;
};

}  // namespace brakmoor
