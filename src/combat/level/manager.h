#pragma once
// The Campaign level's manager: spawns the equipped character and the enemies, counts the
// enemies alive, and settles the level two seconds after all enemies or the player died —
// the missions, the diamonds, the consumables, the statistics, the flags and the unlock.

#include <cstdint>
#include <string>
#include <vector>

#include "combat/level/level_settlement.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "state/profile_types.h"

namespace brakmoor {

class EnemyHealth;
class EnemyMovement;
class EnemyWeaponManager;
class SceneObject;
class Image;
class Label;
class PlayerAnimation;
class PlayerAttack;
class PlayerHealth;
class PlayerMovement;

class Manager : public Component {
 public:
  // The live manager of the level, or null.
  static Manager* Instance();

  // Copied from the state hub before the first frame.
  TemplateRef Player1, Player2, Player3, Player4;
  TemplateRef Enemy1, Enemy2, Enemy3, Enemy4;

  Ref<SceneObject> levelCompleteScreen, levelInCompleteScreen;
  Ref<Label> silverAmount;
  Ref<Image> mission1Logo, mission2Logo, mission3Logo;
  Ref<Label> EnemiesCounting;
  std::vector<Ref<SceneObject>> enemy1SpawnPoint, enemy2SpawnPoint, enemy3SpawnPoint, enemy4SpawnPoint;
  Ref<SceneObject> playerSpawnPoint;

  // Found after spawning.
  std::vector<Ref<EnemyMovement>> enemyMovement;
  std::vector<Ref<EnemyHealth>> enemyHealth;
  std::vector<Ref<EnemyWeaponManager>> enemyWeaponManager;
  Ref<PlayerHealth> playerHealth;
  Ref<PlayerAttack> playerAttack;
  Ref<PlayerMovement> playerMovement;
  Ref<PlayerAnimation> playerAnimation;

  std::int32_t TotalEnemies = 0, AliveEnemies = 0;
  bool enemyDied = false, playerDied = false;
  std::string level;
  bool assigned = false, assigned2 = false;  // the win, the loss settled

  // The win and the loss; each settles once.
  void OnEnemyDied();
  void OnPlayerDied();

  // The player's object, once spawned.
  SceneObject* player() const;

  const CallTable* calls() const override;

 protected:
  void OnEnabled() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  ResultPanels Panels() const;
  void SpawnPlayer();
  void SpawnEnemies();

  Ref<SceneObject> player_;
};

}  // namespace brakmoor
