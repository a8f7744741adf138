#pragma once
// Puts an enemy's weapon model in its hand: when created, the model becomes a child of
// `hand`, at the hand's origin, turned (0, -90, -90).

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class SceneObject;

class EnemyWeaponHandler : public Component {
 public:
  static constexpr Vector3 kLocalEulerAngles{0, -90, -90};

  Ref<SceneObject> hand;

 protected:
  void OnCreate() override;
};

}  // namespace brakmoor
