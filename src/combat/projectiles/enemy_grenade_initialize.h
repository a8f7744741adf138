#pragma once
// The grenade spawner in an enemy's hand: each time it is enabled (at the release moment
// of the throw animation) a grenade is made there, thrown along the enemy's facing.

#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class EnemyWeaponManager;
class SceneObject;

class EnemyGrenadeInitialize : public Component {
 public:
  std::string grenade;  // object template
  Ref<EnemyWeaponManager> enemyWeaponManager;
  Ref<SceneObject> enemy;

 protected:
  void OnEnabled() override;
};

}  // namespace brakmoor
