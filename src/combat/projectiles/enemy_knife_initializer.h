#pragma once
// The knife spawner in an enemy's hand: each time it is enabled (at the release moment of
// the throw animation) a knife flies off toward where the enemy faces, carrying the
// weapon manager's consumable damage.

#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class EnemyWeaponManager;
class SceneObject;

class EnemyKnifeInitializer : public Component {
 public:
  static constexpr float kForwardSpeed = 15;
  static constexpr float kDropSpeed = 0.5f;

  std::string knife;  // object template
  Ref<EnemyWeaponManager> enemyWeaponManager;
  Ref<SceneObject> enemy;

 protected:
  void OnEnabled() override;
};

}  // namespace brakmoor
