/*
 * Sets the bullet's damage, facing and velocity once at launch; its removal is scheduled at start,
 * and a contact brings it forward.
 */
#include "combat/player_bullet_script.h"

#include "platform/game_object.h"
#include "platform/physics/physics_body.h"
#include "platform/world.h"

namespace brakmoor {

void PlayerBulletScript::LaunchBullet(Vector3 direction, float bulletDamage, float bulletSpeed) {
  damage = bulletDamage;
  transform().SetRotation(Quaternion::LookRotation(direction));
  // Without a physics body the bullet still gets its damage and facing, but no velocity.
  if (auto* body = gameObject().GetComponent<PhysicsBody>()) body->SetVelocity(direction * bulletSpeed);
}

void PlayerBulletScript::OnStart() { world().Destroy(gameObject(), kLifetime); }

void PlayerBulletScript::OnContact(const Contact&) { world().Destroy(gameObject()); }

}  // namespace brakmoor
