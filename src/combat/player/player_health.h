#pragma once
// The player's health and medicine kit: damage from the enemies' bullets, knives and blasts,
// the death that stops the character, and the kit that heals up to full while health is low.

#include <optional>

#include "platform/audio/audio_clip.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class CapsuleVolume;
class HurtIndicator;
class Label;
class PlayerAnimation;
class PlayerAttack;
class PlayerHealthUI;
class PlayerMovement;
class SoundSource;

class PlayerHealth : public Component {
 public:
  // Found when the object is created (the health bar: the scene's one, unless set).
  Ref<PlayerMovement> playerMovement;
  Ref<PlayerAnimation> playerAnimation;
  Ref<PlayerAttack> playerAttack;
  Ref<PlayerHealthUI> playerHealthUI;
  Ref<CapsuleVolume> capsuleCollider;
  Ref<SoundSource> audioSource;  // where the hit and death sounds play (the object's own)
  AudioClip hitSfx, deathSfx;     // set by the template

  float health = 100;
  float healingAmount = 70;
  bool playerDied = false;
  Ref<Label> healthText;
  Ref<HurtIndicator> hurtIndicator;  // the red edges of being hurt; none, nothing shown

  // A kit is used only below this health.
  static constexpr float kHealBelow = 75;

  // Enemy bullets, knives and blasts: takes `damage` off the health; at 0 or below the
  // player dies (the death animation plays once).
  void TakeDamage(float damage);
  // The same, with the edge of the screen toward `from` (where the hit came from) showing it.
  void TakeDamageFrom(float damage, Vector3 from);
  // The medicine button.
  void OnHealthHealing();

  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void Damage(float damage, std::optional<Vector3> from);
  void Show();
};

}  // namespace brakmoor
