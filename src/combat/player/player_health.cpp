/*
 * Keeps the player's health and passes each change on to the health bar and the hurt edges. Both
 * damage calls end in Damage, which lowers the health, sounds the hit and, at zero, switches the
 * character's components off; OnHealthHealing spends a kit from the count held by the state hub.
 * Show must follow every change of health, since the displays hold no link back to it.
 */
#include "combat/player/player_health.h"

#include <algorithm>
#include <string>

#include "combat/player/player_animation.h"
#include "combat/player/hurt_indicator.h"
#include "combat/player/player_health_ui.h"
#include "combat/player/player_movement.h"
#include "combat/weapons/player_attack.h"
#include "platform/audio/sound_source.h"
#include "platform/scene_object.h"
#include "platform/log.h"
#include "platform/physics/collider.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {

const CallTable* PlayerHealth::calls() const {
  static const CallTable table({CallTable::Entry("TakeDamage", &PlayerHealth::TakeDamage),
                                CallTable::Entry("OnHealthHealing", &PlayerHealth::OnHealthHealing)});
  return &table;
}

void PlayerHealth::OnCreate() {
  SceneObject& o = sceneObject();
  // Each reference is looked up only when still empty, so one set beforehand is kept.
  if (!playerMovement) playerMovement = o.FindComponent<PlayerMovement>();
  if (!playerAnimation) playerAnimation = o.FindComponent<PlayerAnimation>();
  if (!playerAttack) playerAttack = o.FindComponent<PlayerAttack>();
  if (!capsuleCollider) capsuleCollider = o.FindComponent<CapsuleVolume>();
  if (!audioSource) audioSource = o.FindComponent<SoundSource>();
}

void PlayerHealth::OnStart() {
  // The health bar belongs to the level's interface, which may be built after the character.
  if (!playerHealthUI) playerHealthUI = world().FindFirstInWorld<PlayerHealthUI>();
  Show();
}

void PlayerHealth::Show() {
  if (playerHealthUI) playerHealthUI->DisplayDamage(health);
  if (hurtIndicator) hurtIndicator->ShowHealth(health);
}

void PlayerHealth::TakeDamageFrom(float damage, Vector3 from) { Damage(damage, from); }

void PlayerHealth::TakeDamage(float damage) { Damage(damage, std::nullopt); }

void PlayerHealth::Damage(float damage, std::optional<Vector3> from) {
  // Tested before this hit is applied, so the killing hit still flashes the edges and later ones
  // do not.
  if (hurtIndicator && !playerDied) hurtIndicator->Hurt(from);
  health = std::max(health - damage, 0.0f);  // a hit takes what is left, never more
  Show();
  // A hit that leaves health sounds a hit; the one that kills, the death (once).
  if (const AudioClip& sound = health > 0 ? hitSfx : deathSfx; sound && audioSource && !playerDied)
    audioSource->PlayOnce(sound);
  if (health > 0) return;
  // playerDied is set only after the death sound and animation have tested it; setting it earlier
  // would silence both. The animation component is switched off last, once Death has been called
  // on it.
  if (!playerDied && playerAnimation) playerAnimation->Death();
  playerDied = true;
  if (playerMovement) playerMovement->SetEnabled(false);
  if (playerAttack) playerAttack->SetEnabled(false);
  if (playerAnimation) playerAnimation->SetEnabled(false);
}

void PlayerHealth::OnHealthHealing() {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  log().Info("Amount " + std::to_string(hub->medicineInitialize));
  if (hub->medicineInitialize <= 0) return;
  // At 74 a kit heals to 100, not 144; at 20 it heals to 90. At 75 or more no kit is spent.
  if (health < kHealBelow) {
    health = std::min(health + healingAmount, 100.0f);
    hub->medicineInitialize -= 1;
    if (healthText) healthText->text = std::to_string(hub->medicineInitialize);
  } else {
    log().Info("Health is greater than 75");
  }
  Show();
}

}  // namespace brakmoor
