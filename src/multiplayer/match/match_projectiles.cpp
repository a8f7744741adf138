/*
 * Carries bullets, knives, grenades and missiles from launch to the hit call on an avatar. Bullets
 * move by ray casts, while the thrown objects get a velocity from a remote call and wait for
 * touches. Bullets, knives and blasts describe a strike on an avatar in a MatchHit and pass it to
 * JudgeHit, which drops teammates, counts the attacker's figures and sends the damage to the
 * victim's owner. Copies of a networked object run the same touch code on several devices, so
 * ownership decides which of them counts, sends, spawns and removes.
 */
#include "multiplayer/match/match_projectiles.h"

#include "combat/player/hit_marker.h"
#include "combat/projectiles/projectile_hits.h"
#include "multiplayer/match/multi_player_health.h"
#include "multiplayer/match/room_members.h"
#include "multiplayer/team_rules.h"
#include "platform/audio/sound_source.h"
#include "platform/camera.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/contact.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/time.h"
#include "platform/clients/room_client.h"
#include "platform/world.h"
#include "state/game_manager.h"
#include "state/statistic_families.h"

namespace brakmoor {
namespace {

RoomClient* Rooms() { return Device::Current().FindSubsystem<RoomClient>(); }

SceneObject* SpawnNetworked(const std::string& templateName, Vector3 at) {
  RoomClient* client = Rooms();
  // Outside a room nothing is spawned; callers test for null before they lower a stock or send a
  // call.
  return client && client->InRoom() ? client->Spawn(templateName, at, Quaternion{}) : nullptr;
}

// Only the owner removes a networked object; the other copies go with it.
void RemoveOwned(Component& c, float seconds) {
  if (OwnedHere(c.sceneObject())) c.world().Destroy(c.sceneObject(), seconds);
}

// Aims through the middle of the view; without a camera the direction is the fallback object's own
// forward.
Vector3 ViewDirection(const Ref<SceneObject>& cameraObject, const SceneObject& fallback) {
  if (const SceneObject* o = cameraObject.get())
    if (const Camera* camera = o->FindComponent<Camera>()) return camera->RayThroughViewport({0.5f, 0.5f, 0}).direction;
  return fallback.transform().forward();
}

}  // namespace

// The touched object itself must carry the player tag; the health component is then looked for
// from there upwards. Callers take null as "not an avatar".
MultiPlayerHealth* AvatarOfVolume(SceneObject& thing) {
  if (thing.tag() != kPlayerTag) return nullptr;
  return thing.FindComponentAbove<MultiPlayerHealth>();
}

// False means teammates only. True does not mean that this device sent anything: a copy that
// neither counts nor judges also gets true, so a knife copy there still marks itself as used.
bool JudgeHit(MultiPlayerHealth& victim, std::int32_t attacker, const MatchHit& hit) {
  const std::int32_t victimOwner = OwnerOf(victim.sceneObject());
  if (Teammates(MemberProperties(victimOwner), MemberProperties(attacker))) return false;
  if (hit.countHere && !MultiPlayerHealth::LocalFiguresFinal())
    if (GameManager* hub = GameManager::Instance()) {
      hub->damageInTheScene = AddToStatistic(hub->damageInTheScene, hit.attackerDamage);
      if (hit.headshot) hub->MulHeadshotInTheScene = AddToStatistic(hub->MulHeadshotInTheScene, 1);
      HitMarker::RaiseIn(victim.world(), hit.headshot ? HitKind::Headshot : HitKind::Hit);
    }
  // Several devices may see the same touch, and each sending the call would multiply the damage.
  // With HitJudge::Attacker the device that counts the hit sends it, otherwise the one that owns
  // the victim.
  const bool judgedHere = hit.judge == HitJudge::Attacker ? hit.countHere : victim.Owned();
  if (judgedHere)
    SendCall(victim.sceneObject(), ShippedMatchRules().hitCall, CallTarget::OneMember, {hit.damage, hit.kind, attacker},
             victimOwner);
  return true;
}

// ---- Bullet

void MultiPlayerBulletScript::Initialize(std::int32_t owner, Vector3 direction, float speed, float damage) {
  Owner = owner;
  bulletDamage = damage;
  playerName = MemberName(owner);
  transform().SetRotation(Quaternion::Facing(direction));
  // Until this is set the velocity gives a step of zero length and OnFrame returns early.
  velocity_ = direction * speed;
}

void MultiPlayerBulletScript::OnStart() { world().Destroy(sceneObject(), kLifetime); }

void MultiPlayerBulletScript::OnFrame() {
  if (spent_) return;
  const Vector3 from = transform().position();
  const Vector3 step = velocity_ * time().deltaTime;
  const float length = step.magnitude();
  // A step of no length has no direction, and the division below would be by zero.
  if (length <= 0) return;
  QueryOptions options;
  options.ignore = shooter.get();
  // The ray covers the whole step, so thin things are not skipped: at speed 100 and a 0.02 s frame
  // it checks all 2 units.
  if (auto hit = device().Subsystem<PhysicsWorld>().CastRay(from, step / length, length, options)) {
    spent_ = true;
    transform().SetPosition(hit->point);
    // On an avatar a box collider is taken as the head, so changing collider shapes changes which
    // hits are headshots.
    Hit(hit->sceneObject(), hit->collider->shape() == ColliderShape::Box);
    world().Destroy(sceneObject());
    return;
  }
  transform().SetPosition(from + step);
}

void MultiPlayerBulletScript::Hit(SceneObject& thing, bool head) {
  // Called for whatever was struck, before the avatar test ends the method for other things.
  HitProtection(thing);
  MultiPlayerHealth* victim = AvatarOfVolume(thing);
  if (!victim || OwnerOf(victim->sceneObject()) == Owner) return;
  const RifleRules& rifle = MatchRulesOf(device()).rifle;
  MatchHit hit;
  hit.damage = head ? rifle.HeadshotDamage(bulletDamage) : bulletDamage;
  hit.kind = head ? "headshot" : "non-headshot";
  hit.attackerDamage = head ? rifle.headshotCounted : rifle.counted;
  hit.headshot = head;
  hit.countHere = true;  // bullets exist only on the shooter's device
  hit.judge = rifle.judge;
  assigned = JudgeHit(*victim, Owner, hit);
}

// ---- Knife

const CallTable* MultiPlayerKnifeScript::calls() const {
  static const CallTable table({CallTable::Entry("Initialize", &MultiPlayerKnifeScript::Initialize)});
  return &table;
}

void MultiPlayerKnifeScript::OnCreate() {
  if (!body) body = Ref<PhysicsBody>(sceneObject().FindComponent<PhysicsBody>());
  knifeDamage = MatchRulesOf(device()).knife.carried;
}

void MultiPlayerKnifeScript::Initialize(std::string name, Vector3 direction, float speed, float damage) {
  playerName = std::move(name);
  knifeDamage = damage;
  if (body) body->SetVelocity(direction * speed);
}

void MultiPlayerKnifeScript::OnFrame() { transform().Rotate({0, 60, 0}); }

void MultiPlayerKnifeScript::OnTriggerEntry(Collider& other) {
  // The first solid touch that counts ends the knife. Its thrower and teammates return before
  // `assigned` is set, so it flies on through them; a wall or an opponent sets it, and the owner's
  // copy removes the object.
  if (assigned || other.isTrigger) return;
  if (MultiPlayerHealth* victim = AvatarOfVolume(other.sceneObject())) {
    const std::int32_t thrower = OwnerOf(sceneObject());
    if (OwnerOf(victim->sceneObject()) == thrower) return;  // leaving its thrower's hand
    const WeaponRules& rules = MatchRulesOf(device()).knife;
    MatchHit hit;
    hit.damage = knifeDamage;
    hit.attackerDamage = rules.counted;
    hit.countHere = OwnedHere(sceneObject());
    hit.judge = rules.judge;
    if (!JudgeHit(*victim, thrower, hit)) return;
  }
  assigned = true;
  RemoveOwned(*this, 0);
}

// ---- Grenade and missile

void MatchBlastMaker::OnCreate() {
  if (!body) body = Ref<PhysicsBody>(sceneObject().FindComponent<PhysicsBody>());
}

void MatchBlastMaker::OnStart() { RemoveOwned(*this, lifetime_); }

void MatchBlastMaker::SetOff(float damage) {
  // One blast per projectile, made on the owner's device alone. If the spawn fails, exp stays
  // unset and a grenade's next contact can try again.
  if (exp || !OwnedHere(sceneObject())) return;
  SceneObject* blast = SpawnNetworked(explosion, transform().position());
  if (!blast) return;
  exp = Ref<SceneObject>(blast);
  SendCall(*blast, "Initialized", CallTarget::AllMembers, {PlayerName, damage});
}

const CallTable* MultiPlayerGrenadeCollision::calls() const {
  static const CallTable table({CallTable::Entry("Initialize", &MultiPlayerGrenadeCollision::Initialize)});
  return &table;
}

void MultiPlayerGrenadeCollision::OnCreate() {
  MatchBlastMaker::OnCreate();
  if (!audioSource) audioSource = Ref<SoundSource>(sceneObject().FindComponent<SoundSource>());
}

void MultiPlayerGrenadeCollision::Initialize(Vector3 direction, std::string name, float damage) {
  PlayHubClip(audioSource.get(), &GameManager::ThrowGrenade);
  PlayerName = std::move(name);
  grenadeDamage = damage;
  // With an upright grenade and a level unit direction this is 7 forward and 6 up, a speed of
  // about 9.2 at about 41 degrees.
  if (body) body->SetVelocity(direction * 7 + transform().up() * 6);
}

// A grenade flies on past the avatars it touches.
void MultiPlayerGrenadeCollision::OnContact(const Contact& contact) {
  if (contact.sceneObject().tag() != kPlayerTag) SetOff(grenadeDamage);
}

// ---- Blasts

const CallTable* MatchBlast::calls() const {
  static const CallTable table({CallTable::Entry("Initialized", &MatchBlast::Initialized)});
  return &table;
}

// The float takes the damage SetOff sends, so the parameters match the call; the hit itself uses
// the weapon's rules.
void MatchBlast::Initialized(std::string name, float) {
  if (!explosionAudioSource) explosionAudioSource = Ref<SoundSource>(sceneObject().FindComponent<SoundSource>());
  PlayHubClip(explosionAudioSource.get(), clip_);
  playerName = std::move(name);
}

void MatchBlast::OnTriggerEntry(Collider& other) {
  if (other.isTrigger) return;
  // Any solid touch, even the floor, starts the 3 s until removal, and the blast can still strike
  // in that time. If it meets the floor, a teammate and then two opponents, the floor starts the
  // removal, the teammate is passed over, the first opponent is hit and the second is not.
  if (!removing_) {
    removing_ = true;
    RemoveOwned(*this, 3);
  }
  if (assigned) return;
  MultiPlayerHealth* victim = AvatarOfVolume(other.sceneObject());
  if (!victim) return;
  // weapon_ points to a member of the match rules, chosen by the constructors below, so one method
  // serves both blasts.
  const WeaponRules& rules = MatchRulesOf(device()).*weapon_;
  MatchHit hit;
  hit.damage = rules.applied;
  hit.attackerDamage = rules.counted;
  hit.countHere = OwnedHere(sceneObject());
  hit.judge = rules.judge;
  if (JudgeHit(*victim, OwnerOf(sceneObject()), hit)) assigned = true;
}

MultiPlayerGrenadeExplosion::MultiPlayerGrenadeExplosion() : MatchBlast(&GameManager::ExplosionGrenade, &MatchRules::grenade) {}
MultiPlayerBazookaExplosion::MultiPlayerBazookaExplosion() : MatchBlast(&GameManager::ExplosionBazooka, &MatchRules::bazooka) {}
// Also removes a blast that touches nothing, which OnTriggerEntry alone would leave in place.
void MultiPlayerBazookaExplosion::OnStart() { RemoveOwned(*this, kLifetime); }

// ---- Missile

const CallTable* MultiPlayerMissileScript::calls() const {
  static const CallTable table({CallTable::Entry("LaunchMissile", &MultiPlayerMissileScript::LaunchMissile)});
  return &table;
}

void MultiPlayerMissileScript::LaunchMissile(Vector3 direction, std::string name, float damage) {
  PlayerName = std::move(name);
  bazookaDamage = damage;
  transform().SetRotation(Quaternion::Facing(direction));
  if (body) body->SetVelocity(direction * speed);
}

// A missile goes 1 s after its first touch, which sets off its blast unless it met another missile.
void MultiPlayerMissileScript::OnContact(const Contact& contact) {
  // Only the first contact counts, so a missile that met another missile first sets off no blast
  // on a later touch either.
  if (touched_) return;
  touched_ = true;
  RemoveOwned(*this, 1);
  if (contact.sceneObject().tag() != "Missile") SetOff(bazookaDamage);
}

// ---- Holders

void MultiPlayerKnifeInitializer::OnEnabled() {
  // Enabling the holder is the throw. It runs on the copies too, so only the player's own device
  // may go on.
  if (!player || !OwnedHere(*player)) return;
  GameManager* hub = GameManager::Instance();
  if (!hub || hub->knifeInitialize <= 0) return;
  playerName = MemberName(OwnerOf(*player));
  SceneObject* k = SpawnNetworked(knife, transform().position());
  if (!k) return;
  // Taken after the spawn has succeeded, so a failed throw costs no knife.
  hub->knifeInitialize -= 1;
  SendCall(*k, "Initialize", CallTarget::AllMembers,
           {playerName, ViewDirection(mainCam, *player), 40.0f, MatchRulesOf(device()).knife.carried});
}

void MultiPlayerGrenadeInitializer::OnEnabled() {
  if (!player || !OwnedHere(*player)) return;
  GameManager* hub = GameManager::Instance();
  if (!hub || hub->grenadeInitialize <= 0) return;
  playerName = MemberName(OwnerOf(*player));
  grenadeDamage = MatchRulesOf(device()).grenade.carried;
  SceneObject* g = SpawnNetworked(grenade, transform().position());
  if (!g) return;
  hub->grenadeInitialize -= 1;
  // The arguments follow the order of the grenade's Initialize, direction first, unlike the
  // knife's, which starts with the name. The throw goes along the player's forward, not the
  // camera's view.
  SendCall(*g, "Initialize", CallTarget::AllMembers, {player->transform().forward(), playerName, grenadeDamage});
}

}  // namespace brakmoor
