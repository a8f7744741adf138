#pragma once
// Called by the throw animations at the moment of release: re-enables the knife or grenade
// spawner in the hand, which throws one.

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class ThrowRelease : public Component {
 public:
  Ref<Component> knifeSpawner;
  Ref<Component> grenadeSpawner;

  void ReleaseKnife();
  void ReleaseGrenade();

  const CallTable* calls() const override;
};

}  // namespace brakmoor
