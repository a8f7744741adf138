#pragma once
// The grenade spawner in the player's hand: each time it is enabled (at the moment of
// release in the throw animation) a grenade is made there, thrown along the player's
// facing, and removed 5 s later.

#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class SceneObject;

class GrenadeInitialize : public Component {
 public:
  std::string grenade;  // object template name
  Ref<SceneObject> player;

  static constexpr float kLifetime = 5;

 protected:
  void OnEnabled() override;
};

}  // namespace brakmoor
