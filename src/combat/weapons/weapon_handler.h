#pragma once
// Puts a weapon model in the character's hand: when created, its object becomes a child of
// `hand`, keeping its place relative to the hand as laid out.

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class SceneObject;

class WeaponHandler : public Component {
 public:
  Ref<SceneObject> hand;

 protected:
  void OnCreate() override;
};

}  // namespace brakmoor
