#pragma once
// A muzzle flash removes itself 1 s after its first frame.

#include "platform/component.h"
#include "platform/world.h"

namespace brakmoor {

class DestroyMuzzleFlash : public Component {
 public:
  static constexpr float kLifetime = 1;

 protected:
  void OnStart() override { world().Destroy(sceneObject(), kLifetime); }
};

}  // namespace brakmoor
