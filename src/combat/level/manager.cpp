/*
 * Runs a Campaign level from the first spawn to its settlement. OnStart takes the templates and
 * the level name from the state hub, spawns the character and the enemies, and then collects their
 * components into the lists that OnFrame polls. OnFrame turns a death of the player or of the
 * whole enemy list into a delayed call of OnPlayerDied or OnEnemyDied. These hand SettleLevel the
 * outcome, the panels and a callback that stops whoever still acts. The assigned flags let each
 * outcome settle once, and PauseMenu reads them to leave the time scale alone afterwards.
 */
#include "combat/level/manager.h"

#include <string>

#include "combat/enemies/enemy_health.h"
#include "combat/enemies/enemy_movement.h"
#include "combat/enemies/enemy_weapon_manager.h"
#include "combat/level/level_settlement.h"
#include "combat/level/level_table.h"
#include "combat/player/player_animation.h"
#include "combat/player/player_health.h"
#include "combat/player/player_movement.h"
#include "combat/weapons/player_attack.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/log.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "state/game_manager.h"
#include "state/player_engagement.h"
#include "state/statistic_families.h"

namespace brakmoor {

Manager* Manager::Instance() { return Device::Current().instances().Get<Manager>(); }

const CallTable* Manager::calls() const {
  // OnFrame schedules these methods by name, so the strings here and in its CallLater and
  // IsCallPending calls must stay the same.
  static const CallTable table({CallTable::Entry("OnEnemyDied", &Manager::OnEnemyDied),
                                CallTable::Entry("OnPlayerDied", &Manager::OnPlayerDied)});
  return &table;
}

SceneObject* Manager::player() const { return player_.get(); }

void Manager::OnEnabled() {
  if (!device().instances().Claim(this)) world().Destroy(sceneObject());
  GameManager* hub = GameManager::Instance();
  if (PlayerEngagement* e = PlayerEngagement::Instance(); e && hub) e->SetInsideCampSurv(AddToStatistic(hub->VisitInsideCampSurv, 1));
}

void Manager::OnStart() {
  if (GameManager* hub = GameManager::Instance()) {
    // The name has to be in place before SpawnPlayer, which parses it to choose the character's
    // facing.
    level = hub->level;
    Player1 = hub->Player1, Player2 = hub->Player2, Player3 = hub->Player3, Player4 = hub->Player4;
    Enemy1 = hub->Enemy1, Enemy2 = hub->Enemy2, Enemy3 = hub->Enemy3, Enemy4 = hub->Enemy4;
  }
  SpawnPlayer();
  SpawnEnemies();

  World& w = world();
  // The searches come after both spawns; run earlier, they would miss the enemies just created,
  // and the win check would not wait for them.
  for (EnemyMovement* m : w.FindAllInWorld<EnemyMovement>()) enemyMovement.emplace_back(m);
  for (EnemyHealth* h : w.FindAllInWorld<EnemyHealth>()) enemyHealth.emplace_back(h);
  for (EnemyWeaponManager* m : w.FindAllInWorld<EnemyWeaponManager>()) enemyWeaponManager.emplace_back(m);
  if (player_) {
    playerHealth = player_->FindComponent<PlayerHealth>();
    playerAttack = player_->FindComponent<PlayerAttack>();
    playerMovement = player_->FindComponent<PlayerMovement>();
    playerAnimation = player_->FindComponent<PlayerAnimation>();
  }

  // Taken once from the fresh list. Entries are not erased when an enemy goes, so the total stays
  // put while AliveEnemies falls.
  TotalEnemies = static_cast<std::int32_t>(enemyHealth.size());
  if (GameManager* hub = GameManager::Instance())
    for (const Ref<EnemyHealth>& h : enemyHealth) h->Health = hub->enemyHealth;
}

void Manager::SpawnPlayer() {
  if (!playerSpawnPoint) return;
  const GameManager* hub = GameManager::Instance();
  // Without a hub the first character is used, from whatever template the Player1 field already
  // holds.
  const int avatar = hub ? hub->equippedAvatar : 0;
  const TemplateRef* templates[] = {&Player1, &Player2, &Player3, &Player4};
  // The range test stands before the lookup because avatar indexes a table of four. On failure
  // player_ stays null, and the component lookups in OnStart are skipped.
  if (avatar < 0 || avatar > 3 || templates[avatar]->empty()) {
    log().Error("no character template for equipped avatar " + std::to_string(avatar));
    return;
  }
  const Transform& at = playerSpawnPoint->transform();
  // The chapter-1 levels share one scene whose spawn point sets the facing; the first
  // character takes its world orientation, the others its orientation under its parent.
  Quaternion facing{};
  // "Level1.3" takes its facing from the spawn point, while "Level2.1", "Level1.3.1" and names
  // that do not parse keep the default value.
  if (const auto id = ParseLevelName(level); id && !id->survival && id->chapter == 1)
    facing = avatar == 0 ? at.rotation() : at.localRotation();
  player_ = world().Spawn(*templates[avatar], at.position(), facing);
}

void Manager::SpawnEnemies() {
  const std::vector<Ref<SceneObject>>* points[] = {&enemy1SpawnPoint, &enemy2SpawnPoint, &enemy3SpawnPoint,
                                                  &enemy4SpawnPoint};
  const TemplateRef* templates[] = {&Enemy1, &Enemy2, &Enemy3, &Enemy4};
  // The two tables run in parallel: points[2] pairs with Enemy3. Empty points and kinds without a
  // template are skipped, so a level may use fewer than four kinds.
  for (int kind = 0; kind < 4; ++kind)
    for (const Ref<SceneObject>& p : *points[kind])
      if (p && !templates[kind]->empty()) world().Spawn(*templates[kind], p->transform().position(), {});
}

void Manager::OnFrame() {
  // The enemies still in the scene, dead or not, from the list kept since the start: no scan
  // of the scene every frame.
  AliveEnemies = 0;
  for (const Ref<EnemyHealth>& h : enemyHealth)
    if (h && !h->sceneObject().destroying() && h->sceneObject().activeInScene()) ++AliveEnemies;
  if (EnemiesCounting)
    EnemiesCounting->text = "ALIVE " + std::to_string(AliveEnemies) + "  / TOTAL " + std::to_string(TotalEnemies);

  // An enemy removed after its death counts as dead.
  enemyDied = !enemyHealth.empty();
  // The flag starts true only for a list with entries; otherwise a level without enemies would
  // count as won on its first frame. One enemy still alive is enough to clear it.
  for (const Ref<EnemyHealth>& h : enemyHealth)
    if (h && !h->enemyDied) enemyDied = false;
  if (enemyDied) {
    HideGamePlayUI(player_.get());
    // This branch is reached on every frame once all enemies are dead, so the pending check keeps
    // calls from piling up. After the call has run, another may be scheduled, which the assigned
    // flag then turns into a no-op.
    if (!IsCallPending("OnEnemyDied")) CallLater("OnEnemyDied", kSettleDelay);
  }

  // Latched: nothing in this class clears playerDied again, so the loss stays due even if the
  // health component goes away.
  if (playerHealth && playerHealth->playerDied) playerDied = true;
  if (playerDied) {
    HideGamePlayUI(player_.get());
    if (!IsCallPending("OnPlayerDied")) CallLater("OnPlayerDied", kSettleDelay);
  }
}

ResultPanels Manager::Panels() const {
  return {levelCompleteScreen, levelInCompleteScreen, {mission1Logo, mission2Logo, mission3Logo}, silverAmount};
}

void Manager::OnEnemyDied() {
  if (assigned) return;
  assigned = true;
  // Without a health component the health is reported as 0, which falls short of the 70 that the
  // second mission asks for.
  SettleLevel(device(),
              {.won = true, .survival = false, .level = level, .health = playerHealth ? playerHealth->health : 0},
              Panels(), [this] {
                if (playerAttack) playerAttack->SetEnabled(false);
              });
}

void Manager::OnPlayerDied() {
  if (assigned2) return;
  assigned2 = true;
  // Health is left at its default of 0, since missions are judged for a won level alone. Unlike
  // the win, a loss leaves living enemies behind, so their health and movement are switched off
  // along with the player's attack.
  SettleLevel(device(), {.won = false, .survival = false, .level = level}, Panels(), [this] {
    if (playerAttack) playerAttack->SetEnabled(false);
    for (const Ref<EnemyHealth>& h : enemyHealth)
      if (h) h->SetEnabled(false);
    for (const Ref<EnemyMovement>& m : enemyMovement)
      if (m) m->SetEnabled(false);
  });
}

}  // namespace brakmoor
