/*
 * Runs the common life of projectiles, grenades and blasts. Creation fills in component references
 * not already set, the start step begins timers, sounds and throws, and a contact or trigger entry
 * then ends the object or sets it off. Contact handlers of projectiles must go through Spend
 * before acting, which keeps one projectile to one hit.
 */
#include "combat/projectiles/projectile_base.h"

#include "combat/projectiles/projectile_hits.h"
#include "platform/audio/sound_source.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {

AudioClip HubClip(const ClipRef& name) {
  if (name.empty()) return {};
  return Device::Current().Subsystem<ClipLibrary>().Get(name);
}

void PlayHubClip(SoundSource* source, ClipRef GameManager::*clip) {
  const GameManager* hub = GameManager::Instance();
  if (!source || !hub) return;
  source->clip = HubClip(hub->*clip);
  source->Play();
}

// --- Projectile

void Projectile::OnCreate() {
  if (!body) body = sceneObject().FindComponent<PhysicsBody>();
}

Vector3 Projectile::CameFrom() const {
  // The recorded start is preferred because a collision may already have changed the velocity.
  // Before the first frame, a bullet at z = 30 moving along +z gives z = 20; one at rest gives its
  // own position.
  if (started_) return origin_;
  const Vector3 at = transform().position();
  const Vector3 v = body ? body->velocity() : Vector3::zero();
  return v.magnitude() > 0 ? at - v.normalized() * 10 : at;
}

void Projectile::OnStart() {
  started_ = true;
  origin_ = transform().position();
  // A lifetime of 0 sets no timer, so missiles, which keep that default, last until they touch
  // something.
  if (const float seconds = Lifetime(); seconds > 0) world().Destroy(sceneObject(), seconds);
}

bool Projectile::Spend() {
  if (spent_) return false;
  spent_ = true;
  world().Destroy(sceneObject());
  return true;
}

// The step is per frame, not per second: four frames make a full turn at any frame rate.
void SpinningKnife::OnFrame() { transform().Rotate({0, 90, 0}); }

void MissileBase::OnContact(const Contact&) {
  if (!Spend()) return;
  // The missile's removal waits for the end of the frame, so its position can still be read here.
  if (!exp) exp = world().Spawn(explosion, transform().position());
  if (exp) world().Destroy(*exp, kBlastLifetime);
}

// --- ThrownGrenade

void ThrownGrenade::OnCreate() {
  if (!body) body = sceneObject().FindComponent<PhysicsBody>();
  if (!audioSource) audioSource = sceneObject().FindComponent<SoundSource>();
}

void ThrownGrenade::OnStart() {
  PlayHubClip(audioSource.get(), &GameManager::ThrowGrenade);
  const Transform& thrower = grenadePosition ? grenadePosition->transform() : transform();
  // For a level thrower this is 10 ahead and 5 up, about 11.2 in all at some 27 degrees.
  if (body) body->SetVelocity(thrower.forward() * kForwardSpeed + thrower.up() * kUpSpeed);
}

void ThrownGrenade::OnTriggerEntry(Collider& other) {
  // Our own solid volume entering someone else's trigger is not a touch of ours.
  if (other.isTrigger) return;
  if (other.sceneObject().HasTag(ignoredTag_)) return;
  Detonate();
}

SceneObject* ThrownGrenade::Blast() {
  if (!exp) exp = world().Spawn(explosion, transform().position());
  return exp.get();
}

// --- Blast

void Blast::OnCreate() {
  if (!audioSource) audioSource = sceneObject().FindComponent<SoundSource>();
}

void Blast::OnStart() { PlayHubClip(audioSource.get(), clip_); }

}  // namespace brakmoor
