/*
 * Runs a Survival level as a race between a countdown and the player's death. OnStart spawns the
 * character and the first wave, then lists the enemies. OnFrame counts down, and each time the
 * listed enemies are all dead NextWave picks another venue, spawns there and rebuilds the lists. A
 * countdown that reaches zero settles the win at once through GameOver, while a death settles the
 * loss through OnPlayerDied after a delay. Both pass StopEveryone to SettleLevel, and either
 * assigned flag ends the waves.
 */
#include "combat/level/survival_manager.h"

#include <charconv>
#include <locale>
#include <stdexcept>
#include <string>

#include "combat/enemies/enemy_health.h"
#include "combat/enemies/survival_enemy_script.h"
#include "combat/level/level_settlement.h"
#include "combat/player/player_animation.h"
#include "combat/player/player_health.h"
#include "combat/player/player_movement.h"
#include "combat/weapons/player_attack.h"
#include "platform/animation/animation_controller.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "state/game_manager.h"
#include "state/player_engagement.h"
#include "state/statistic_families.h"

namespace brakmoor {

namespace {

constexpr std::int32_t kVisitReport = 10;
// The wave draw picks among the first three venues; the fourth is never drawn.
constexpr int kDrawnVenues = 3;

// The decimal separator of the user's locale; a point when the locale names none.
char DecimalSeparator() {
  // Looked up on first use and kept, so the locale is not built again for each frame's countdown
  // text. std::locale("") throws a runtime_error when the environment names a locale the system
  // does not have.
  static const char separator = [] {
    try {
      return std::use_facet<std::numpunct<char>>(std::locale("")).decimal_point();
    } catch (const std::runtime_error&) {
      return '.';
    }
  }();
  return separator;
}

// Fixed-point with two decimals: 87.25, 0.00.
std::string TwoDecimals(float seconds) {
  char buffer[64];
  // to_chars ignores the locale and writes a point, which is replaced below. The largest float
  // needs 39 digits before the point, so 64 characters are enough. No terminator is written, hence
  // the string is built from the end pointer.
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, seconds, std::chars_format::fixed, 2);
  std::string text(buffer, r.ptr);
  if (const auto point = text.find('.'); point != std::string::npos) text[point] = DecimalSeparator();
  return text;
}

}  // namespace

SurvivalManager* SurvivalManager::Instance() { return Device::Current().instances().Get<SurvivalManager>(); }

const CallTable* SurvivalManager::calls() const {
  static const CallTable table({CallTable::Entry("GameOver", &SurvivalManager::GameOver),
                                CallTable::Entry("OnPlayerDied", &SurvivalManager::OnPlayerDied),
                                CallTable::Entry("SpawnEnemies", &SurvivalManager::SpawnEnemies)});
  return &table;
}

SceneObject* SurvivalManager::player() const { return player_.get(); }

SurvivalManager::SpawnPoints& SurvivalManager::SpawnPointsOf(int kind, int venue) {
  // Rows are venues and columns are kinds, both shifted to start at 0: kind 3 at venue 2 is
  // byVenue[1][2], enemy3SpawnPoint2. The table holds addresses of this object's members, so it
  // cannot be a shared static.
  SpawnPoints* const byVenue[4][4] = {
      {&enemy1SpawnPoint1, &enemy2SpawnPoint1, &enemy3SpawnPoint1, &enemy4SpawnPoint1},
      {&enemy1SpawnPoint2, &enemy2SpawnPoint2, &enemy3SpawnPoint2, &enemy4SpawnPoint2},
      {&enemy1SpawnPoint3, &enemy2SpawnPoint3, &enemy3SpawnPoint3, &enemy4SpawnPoint3},
      {&enemy1SpawnPoint4, &enemy2SpawnPoint4, &enemy3SpawnPoint4, &enemy4SpawnPoint4},
  };
  // Checked before the lookup, so a bad kind or venue throws instead of reading outside the table.
  if (kind < 1 || kind > 4 || venue < 1 || venue > 4) throw std::out_of_range("enemy kind or venue");
  return *byVenue[venue - 1][kind - 1];
}

void SurvivalManager::OnEnabled() {
  if (!device().instances().Claim(this)) world().Destroy(sceneObject());
  GameManager* hub = GameManager::Instance();
  if (PlayerEngagement* e = PlayerEngagement::Instance(); e && hub)
    e->SetInsideCampSurv(AddToStatistic(hub->VisitInsideCampSurv, kVisitReport));
}

void SurvivalManager::OnStart() {
  // The first wave comes at venue 1, so the second is drawn from venues 2 and 3.
  spawnVenue = 1;
  currentTime = startingTime;
  GameManager* hub = GameManager::Instance();
  if (hub) {
    Player1 = hub->Player1, Player2 = hub->Player2, Player3 = hub->Player3, Player4 = hub->Player4;
    SurvEnemy1 = hub->SurvEnemy1, SurvEnemy2 = hub->SurvEnemy2, SurvEnemy3 = hub->SurvEnemy3,
    SurvEnemy4 = hub->SurvEnemy4;
  }
  if (playerSpawnPoint) {
    const int avatar = hub ? hub->equippedAvatar : 0;
    const TemplateRef* templates[] = {&Player1, &Player2, &Player3, &Player4};
    if (avatar < 0 || avatar > 3 || templates[avatar]->empty())
      log().Error("no character template for equipped avatar " + std::to_string(avatar));
    else
      player_ = world().Spawn(*templates[avatar], playerSpawnPoint->transform().position(), {});
  }
  // Must precede the searches below, or the lists would lack the first wave and OnFrame would take
  // it for wiped out.
  SpawnEnemies();

  World& w = world();
  for (EnemyHealth* h : w.FindAllInWorld<EnemyHealth>()) enemyHealth.emplace_back(h);
  for (SurvivalEnemyScript* s : w.FindAllInWorld<SurvivalEnemyScript>()) SurvivalEnemyMovement.emplace_back(s);
  if (player_) {
    playerHealth = player_->FindComponent<PlayerHealth>();
    playerAttack = player_->FindComponent<PlayerAttack>();
    playerMovement = player_->FindComponent<PlayerMovement>();
    playerAnimation = player_->FindComponent<PlayerAnimation>();
    animator = player_->FindComponent<AnimationController>();
  }
  // Without an animation controller on the player, the first one in the world stands in, and
  // StopEveryone will disable that one.
  if (!animator) animator = w.FindFirstInWorld<AnimationController>();
  if (hub) level = hub->level;
}

void SurvivalManager::SpawnEnemies() {
  const TemplateRef* templates[] = {&SurvEnemy1, &SurvEnemy2, &SurvEnemy3, &SurvEnemy4};
  for (int kind = 1; kind <= 4; ++kind)
    for (const Ref<SceneObject>& p : SpawnPointsOf(kind, spawnVenue))
      if (p && !templates[kind - 1]->empty()) world().Spawn(*templates[kind - 1], p->transform().position(), {});
}

void SurvivalManager::OnFrame() {
  currentTime -= time().deltaTime;
  // True on every frame after the end as well; the assigned flag in GameOver keeps the win from
  // settling twice. The condition below also asks the health component directly, because
  // playerDied is not updated until later in the frame.
  if (currentTime <= 0) {
    currentTime = 0;
    // A player who died before the end has lost; the loss below settles it.
    if (!playerDied && !(playerHealth && playerHealth->playerDied)) {
      HideGamePlayUI(player_.get());
      GameOver();
    }
  }
  // Written after the clamp and before the return below, so the label ends on zero and not on a
  // negative time or the last positive one.
  if (countDown) countDown->text = TwoDecimals(currentTime);
  // A settled level brings no more waves.
  if (assigned || assigned2) return;

  // An enemy removed after its death counts as dead.
  enemyDied = true;
  // The flag starts true, so an empty list also calls for a wave, unlike in a Campaign level,
  // where it means no win.
  for (const Ref<EnemyHealth>& h : enemyHealth)
    if (h && !h->enemyDied) enemyDied = false;
  if (enemyDied) {
    enemyDied = false;
    NextWave();
  }

  // Latched like the Campaign flag: if the countdown runs out during the two seconds before the
  // loss settles, the win stays blocked.
  if (playerHealth && playerHealth->playerDied) playerDied = true;
  if (playerDied) {
    HideGamePlayUI(player_.get());
    // Reached on every frame until the loss is settled, so a call already waiting must not be
    // joined by a second one.
    if (!IsCallPending("OnPlayerDied")) CallLater("OnPlayerDied", kSettleDelay);
  }
}

void SurvivalManager::NextWave() {
  int venue = spawnVenue;
  while (venue == spawnVenue) venue = device().random().Range(1, kDrawnVenues + 1);
  // Set before the spawn because SpawnEnemies reads the venue from this field. After venue 2 the
  // loop above redraws each 2 and stops at 1 or 3; with three venues there are two others to find.
  spawnVenue = venue;
  SpawnEnemies();
  // Dead enemies whose objects are still there are taken in again; they count as dead.
  World& w = world();
  // Without the rebuild OnFrame would still see just the old wave, all dead, and start another one
  // on every frame.
  enemyHealth.clear();
  for (EnemyHealth* h : w.FindAllInWorld<EnemyHealth>()) enemyHealth.emplace_back(h);
  SurvivalEnemyMovement.clear();
  for (SurvivalEnemyScript* s : w.FindAllInWorld<SurvivalEnemyScript>()) SurvivalEnemyMovement.emplace_back(s);
}

void SurvivalManager::StopEveryone() {
  // The casts give the four pointers one common type for the braced list. A component that was not
  // found stays null and is skipped.
  for (Component* c : {static_cast<Component*>(playerAttack.get()), static_cast<Component*>(playerMovement.get()),
                       static_cast<Component*>(playerAnimation.get()), static_cast<Component*>(animator.get())})
    if (c) c->SetEnabled(false);
  for (const Ref<EnemyHealth>& h : enemyHealth)
    if (h) h->SetEnabled(false);
  for (const Ref<SurvivalEnemyScript>& s : SurvivalEnemyMovement)
    if (s) s->SetEnabled(false);
}

ResultPanels SurvivalManager::Panels() const {
  return {levelCompleteScreen, levelInCompleteScreen, {mission1Logo, mission2Logo, mission3Logo}, silverAmount};
}

// Called straight from OnFrame, without the delay a loss gets, so the level is settled in the very
// frame the countdown ends.
void SurvivalManager::GameOver() {
  if (assigned) return;
  assigned = true;
  SettleLevel(device(),
              {.won = true, .survival = true, .level = level, .health = playerHealth ? playerHealth->health : 0},
              Panels(), [this] { StopEveryone(); });
}

void SurvivalManager::OnPlayerDied() {
  if (assigned2) return;
  assigned2 = true;
  // Health keeps its default of 0, as missions are not judged for a lost level.
  SettleLevel(device(), {.won = false, .survival = true, .level = level}, Panels(), [this] { StopEveryone(); });
}

}  // namespace brakmoor
