#pragma once
// The knife spawner in the player's hand: each time it is enabled (at the moment of release
// in the throw animation) a knife leaves the hand along the centre of the view.

#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class Camera;

class KnifeInitialize : public Component {
 public:
  static constexpr float kDamage = 50;
  static constexpr float kSpeed = 30;

  std::string knife;       // object template name
  Ref<Camera> mainCamera;  // found when enabled unless set

 protected:
  void OnEnabled() override;
};

}  // namespace brakmoor
