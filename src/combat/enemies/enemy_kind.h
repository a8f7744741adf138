#pragma once
// The four Campaign enemy kinds and what each kind decides: its weapon stats in the state
// hub, the length and count of its bursts, its special weapon and its fire sound.

#include "platform/math.h"
#include "state/game_manager.h"

namespace brakmoor {

class EnemyAnimation;

enum class Enemy { enemy1 = 0, enemy2 = 1, enemy3 = 2, enemy4 = 3 };

enum class EnemyState { Idle = 0, Attack = 1, ConsumableAttack = 2, Walk = 3, Walking = 4 };

// The Survival enemy never idles or walks.
enum class SurvivalEnemyState { None = 0, Attack = 1, ConsumableAttack = 2 };

struct EnemyKind {
  EnemyStrength GameManager::*strength;  // damage and fire rate of the launched chapter
  float attackTimeLeft;                  // seconds of one burst
  float attackCount1;                    // bursts per cycle
  float attackCount2;                    // special attacks per cycle
  float consumableDamage;                // of the knife; unused by the others
  void (EnemyAnimation::*special)();     // the special attack's trigger; null for none
  void (EnemyAnimation::*fireSound)();
  bool loopingFireSound;  // started once per burst and stopped at its end
  bool firesForward;      // bullets leave along the muzzle's forward, else its left
};

const EnemyKind& KindOf(Enemy enemy);

}  // namespace brakmoor
