#pragma once
// The player's health and medicine kit. For now it holds what the weapons need: the label
// that shows the medicine count. Damage, healing and death come with the level managers.

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class Label;

class PlayerHealth : public Component {
 public:
  float health = 100;
  float healingAmount = 70;
  bool playerDied = false;
  Ref<Label> healthText;

  // Enemy bullets, knives and blasts: takes `damage` off the health.
  void TakeDamage(float damage);
};

}  // namespace brakmoor
