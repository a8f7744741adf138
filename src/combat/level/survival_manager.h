#pragma once
// The Survival level's manager: a countdown the player must outlast while enemies come in
// waves, each wave at a venue other than the last one's. The end of the countdown wins and
// settles the level like a Campaign level; the player's death loses it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "combat/level/level_settlement.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "state/profile_types.h"

namespace brakmoor {

class AnimationController;
class EnemyHealth;
class SceneObject;
class Image;
class Label;
class PlayerAnimation;
class PlayerAttack;
class PlayerHealth;
class PlayerMovement;
class SurvivalEnemyScript;

class SurvivalManager : public Component {
 public:
  using SpawnPoints = std::vector<Ref<SceneObject>>;

  // The live manager of the level, or null.
  static SurvivalManager* Instance();

  // Copied from the state hub before the first frame.
  TemplateRef Player1, Player2, Player3, Player4;
  TemplateRef SurvEnemy1, SurvEnemy2, SurvEnemy3, SurvEnemy4;

  Ref<Label> countDown;
  Ref<SceneObject> levelCompleteScreen, levelInCompleteScreen;
  Ref<Label> silverAmount;
  Ref<Image> mission1Logo, mission2Logo, mission3Logo;
  // enemy{kind}SpawnPoint{venue}, venue by venue.
  SpawnPoints enemy1SpawnPoint1, enemy2SpawnPoint1, enemy3SpawnPoint1, enemy4SpawnPoint1;
  SpawnPoints enemy1SpawnPoint2, enemy2SpawnPoint2, enemy3SpawnPoint2, enemy4SpawnPoint2;
  SpawnPoints enemy1SpawnPoint3, enemy2SpawnPoint3, enemy3SpawnPoint3, enemy4SpawnPoint3;
  SpawnPoints enemy1SpawnPoint4, enemy2SpawnPoint4, enemy3SpawnPoint4, enemy4SpawnPoint4;
  Ref<SceneObject> playerSpawnPoint;

  std::vector<Ref<SurvivalEnemyScript>> SurvivalEnemyMovement;
  std::vector<Ref<EnemyHealth>> enemyHealth;
  Ref<PlayerHealth> playerHealth;
  Ref<PlayerAttack> playerAttack;
  Ref<PlayerMovement> playerMovement;
  Ref<PlayerAnimation> playerAnimation;
  Ref<AnimationController> animator;

  bool enemyDied = false, playerDied = false;
  std::string level;
  std::int32_t spawnVenue = 1;
  float currentTime = 0, startingTime = 100;
  bool assigned = false, assigned2 = false;  // the win, the loss settled

  // The spawn points of one enemy kind (1 to 4) at one venue (1 to 4).
  SpawnPoints& SpawnPointsOf(int kind, int venue);

  void GameOver();
  void OnPlayerDied();
  void SpawnEnemies();

  SceneObject* player() const;

  const CallTable* calls() const override;

 protected:
  void OnEnabled() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  ResultPanels Panels() const;
  // The wave after a wiped-out one, at a venue other than the last.
  void NextWave();
  // The player's components and every enemy's health and state machine.
  void StopEveryone();

  Ref<SceneObject> player_;
};

}  // namespace brakmoor
