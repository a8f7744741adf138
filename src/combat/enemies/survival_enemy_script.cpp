/*
 * Alternates between the inherited Attack and ConsumableAttack, switching on their return values.
 */
#include "combat/enemies/survival_enemy_script.h"

namespace brakmoor {

const CallTable* SurvivalEnemyScript::calls() const {
  static const CallTable table({CallTable::Entry("None", &SurvivalEnemyScript::None)});
  return &table;
}

void SurvivalEnemyScript::OnStart() {
  survivalEnemyState = SurvivalEnemyState::Attack;
  TakeWeaponState();
}

void SurvivalEnemyScript::OnFrame() {
  Aim();
  // The order matters: special attacks can begin in the frame the bursts run out, while the return
  // to Attack waits for the next frame.
  if (survivalEnemyState == SurvivalEnemyState::Attack && !Attack())
    survivalEnemyState = SurvivalEnemyState::ConsumableAttack;
  if (survivalEnemyState == SurvivalEnemyState::ConsumableAttack && ConsumableAttack())
    survivalEnemyState = SurvivalEnemyState::Attack;
}

}  // namespace brakmoor
