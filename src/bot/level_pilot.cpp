#include "bot/level_pilot.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "bot/fingers.h"
#include "bot/view_angles.h"
#include "combat/enemies/enemy_health.h"
#include "combat/player/camera_script.h"
#include "combat/player/player_health.h"
#include "combat/player/player_movement.h"
#include "combat/projectiles/enemy_explosion.h"
#include "combat/projectiles/enemy_grenade_script.h"
#include "combat/projectiles/enemy_missile.h"
#include "combat/weapons/player_attack.h"
#include "combat/weapons/weapon_manager.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/navigation/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/random.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui_rect.h"
#include "platform/world.h"

namespace brakmoor {
namespace {

using bot::ElevationOf;
using bot::kRadToDeg;
using bot::WrapDegrees;
using bot::YawOf;
using fingers::CountOn;
using fingers::Widget;

// Bullets leave the muzzle along the view: on target when the line through the muzzle
// passes this close to the aim point (the head box is 0.3 wide); released past the wider one.
constexpr float kOnTarget = 0.1f, kOffTarget = 0.25f;
// Beyond this the pilot closes in rather than stands and shoots.
constexpr float kEngageRange = 40;
// A grenade flies about 10 units before it lands; a knife is thrown at nearer enemies.
constexpr float kGrenadeMin = 7, kGrenadeMax = 13, kGroupRadius = 5;
constexpr float kKnifeRange = 12;
// Below this health, after a recent hit, the pilot steps back for a moment.
constexpr float kBackOffHealth = 40;
constexpr double kBackOffSeconds = 1.5, kBackOffPause = 6, kHurtWindow = 1;
// Without a line to any enemy for this long, it side-steps while it walks.
constexpr double kBlockedSeconds = 2, kSideStepSeconds = 2;
// Grenades and missiles are watched this far ahead; their blast reaches 2.5, kept clear by a margin.
constexpr float kThreatSeconds = 2, kBlastReach = 3.5f;
// The side-to-side step while fighting turns after a time drawn from this range.
constexpr float kDodgeMin = 1.2f, kDodgeMax = 2.5f;

struct Seen {
  EnemyHealth* health = nullptr;
  Vector3 aim;  // the head, led by the enemy's walk over the bullet's flight
  float distance = 0;
  bool shootable = false;  // nothing between the eye and the head, nor between muzzle and head
};

// The way out of the reach of the enemy grenades and missiles in flight and of the blasts,
// near `at`; `side` picks the side when one flies straight at it.
std::optional<Vector3> Threat(const std::vector<const SceneObject*>& flying,
                              const std::vector<const SceneObject*>& blasts, Vector3 gravity, Vector3 at, float side) {
  std::optional<Vector3> danger;
  float nearest = kBlastReach;
  Vector3 heading;
  auto consider = [&](Vector3 point, Vector3 velocity) {
    const Vector3 d{at.x - point.x, 0, at.z - point.z};
    if (d.magnitude() < nearest) nearest = d.magnitude(), danger = point, heading = velocity;
  };
  auto flight = [&](const SceneObject& o) {
    const PhysicsBody* b = o.FindComponent<PhysicsBody>();
    if (!b) return;
    const Vector3 p = o.transform().position(), v = b->velocity(), g = b->useGravity ? gravity : Vector3::zero();
    for (float t = 0; t <= kThreatSeconds; t += 0.05f) {
      const Vector3 q = p + v * t + g * (0.5f * t * t);
      consider(q, v);
      if (q.y < at.y) break;  // down by then
    }
  };
  for (const SceneObject* o : flying) flight(*o);
  for (const SceneObject* o : blasts) consider(o->transform().position(), Vector3::zero());
  if (!danger) return std::nullopt;
  Vector3 away{at.x - danger->x, 0, at.z - danger->z};
  // Straight at the player: aside, across its flight.
  if (away.magnitude() < 0.3f) away = Cross(Vector3::up(), Vector3{heading.x, 0, heading.z}) * side;
  if (away.magnitude() < 1e-3f) return std::nullopt;
  return away.normalized();
}

}  // namespace

struct LevelPilot::State {
  explicit State(std::uint64_t seed) : random(seed) {}

  Random random;
  Ref<SceneObject> player;
  bool fireDown = false;
  Ref<EnemyHealth> target;
  std::vector<std::pair<Ref<EnemyHealth>, bool>> sight;  // whether each enemy's head was in line
  // What the pilot reads of each enemy object, looked up once per object rather than every
  // frame; an entry whose object is gone (or whose address a new object took) is looked up again.
  struct EnemyParts {
    Ref<SceneObject> object;
    Ref<EnemyHealth> health;
    Ref<BoxVolume> head;
    Ref<NavAgent> agent;
  };
  std::unordered_map<const SceneObject*, EnemyParts> parts;

  const EnemyParts& PartsOf(SceneObject& o) {
    EnemyParts& p = parts[&o];
    if (p.object.get() != &o || !p.health)
      p = {Ref<SceneObject>(o), Ref<EnemyHealth>(o.FindComponent<EnemyHealth>()),
           Ref<BoxVolume>(o.FindComponent<BoxVolume>()), Ref<NavAgent>(o.FindComponent<NavAgent>())};
    return p;
  }
  double nextTap = 0, nextGrenade = 0, nextKnife = 0;
  double lastSight = 0, sideStepUntil = 0;
  float sideStep = 1;
  float dodge = 1;
  double dodgeUntil = 0;
  float lastHealth = -1;
  double lastHurt = -1e9, backOffUntil = -1e9, nextBackOff = 0;
};

// What one step sees: the character and its interface, the clock, where the view and the
// muzzle are, the enemies and the enemy grenades, missiles and blasts.
struct LevelPilot::View {
  SceneObject* player = nullptr;
  Transform* ui = nullptr;
  PlayerMovement* movement = nullptr;
  PlayerHealth* health = nullptr;
  float dt = 0;  // the game time the coming frame will run
  double now = 0;
  Vector3 eye, muzzle, forward;
  std::vector<Seen> enemies;
  std::vector<const SceneObject*> flying, blasts;
  Vector3 gravity;
  // Chosen from the enemies: the one to shoot, and the nearest (both null when none).
  const Seen* target = nullptr;
  const Seen* nearest = nullptr;
};

// What one step will do.
struct LevelPilot::Plan {
  bool backingOff = false;
  Vector2 axes{0, 0};  // the joystick
  float yawError = 0, elevationError = 0;
  float miss = 1e9f;  // how far the coming frame's shot passes the target's aim point
  bool wantFire = false;
};

LevelPilot::LevelPilot(Device& device) : LevelPilot(device, Options{}) {}
LevelPilot::LevelPilot(Device& device, Options options)
    : LevelPilot(device, options, std::make_unique<fingers::FingerHands>(device.Subsystem<Input>())) {}
LevelPilot::LevelPilot(Device& device, Options options, std::unique_ptr<PilotHands> hands)
    : device_(device), options_(options), hands_(std::move(hands)), state_(std::make_unique<State>(options.seed)) {}
LevelPilot::~LevelPilot() = default;

void LevelPilot::Step() {
  View view;
  if (!Perceive(view)) return;
  ChooseTarget(view);
  if (Heal(view)) return;
  const Plan plan = Decide(view);
  Act(view, plan);
}

bool LevelPilot::Perceive(View& v) {
  State& s = *state_;
  World& world = device_.world();
  const Time& clock = device_.time();

  SceneObject* player = world.FindTagged("Player");
  if (!player) return false;
  if (s.player.get() != player) {  // a new character: nothing held for the last one stays held
    hands_->LetGo();
    s = State(options_.seed);
    s.player = Ref<SceneObject>(player);
  }
  Transform* ui = player->transform().Find("GamePlay UI");
  if (!ui || !ui->sceneObject().activeInScene()) return false;
  auto* movement = player->FindComponent<PlayerMovement>();
  auto* health = player->FindComponent<PlayerHealth>();
  auto* attack = player->FindComponent<PlayerAttack>();
  if (!movement || !health || !attack || !movement->cameraScript) return false;
  if (health->playerDied) {
    hands_->LetGo();
    s.fireDown = false;
    return false;
  }
  const float dt = clock.realDeltaTime * clock.timeScale;
  if (dt <= 0) return false;  // paused
  v.player = player;
  v.ui = ui;
  v.movement = movement;
  v.health = health;
  v.dt = dt;
  v.now = clock.time;

  const Transform& cam = movement->cameraScript->transform();
  v.eye = cam.position();
  v.forward = cam.forward();
  v.muzzle = player->transform().ToWorldPoint({0.25f, 1.2f, 0.35f});
  if (attack->weaponManager)
    if (SceneObject* m = attack->weaponManager->SlotFields(attack->weaponIndex).position->get())
      v.muzzle = m->transform().position();
  PhysicsWorld& physics = device_.Subsystem<PhysicsWorld>();
  v.gravity = physics.gravity();
  QueryOptions ignoreSelf;
  ignoreSelf.ignore = player;
  auto clear = [&](Vector3 from, Vector3 to, const EnemyHealth* enemy) {
    const auto hit = physics.CastSegment(from, to, ignoreSelf);
    return !hit || hit->sceneObject().FindComponentAbove<EnemyHealth>() == enemy;
  };

  // One pass over the scene's top objects: the enemies, and the enemy grenades, missiles
  // and blasts (top objects by their template's name, each with its own component).
  std::erase_if(s.parts, [](const auto& entry) { return !entry.second.object; });
  std::vector<const State::EnemyParts*> living;
  for (SceneObject* o : world.RootObjects()) {
    if (!o->activeInScene()) continue;
    if (o->HasTag("Enemy")) {
      const State::EnemyParts& p = s.PartsOf(*o);
      if (p.health && !p.health->enemyDied) living.push_back(&p);
    } else if (o->name() == "EnemyGrenade" || o->name() == "EnemyMissile") {
      if (o->FindComponent<EnemyGrenadeScript>() || o->FindComponent<EnemyMissile>()) v.flying.push_back(o);
    } else if (o->name() == "EnemyBlast" && o->FindComponent<EnemyExplosion>()) {
      v.blasts.push_back(o);
    }
  }
  // The target's line is cast every frame, the others' in turn, every third frame each.
  std::erase_if(s.sight, [](const auto& seen) { return !seen.first; });
  const std::int64_t frame = clock.frameCount;
  for (const State::EnemyParts* p : living) {
    EnemyHealth* e = p->health.get();
    SceneObject& o = e->sceneObject();
    Seen seen;
    seen.health = e;
    const BoxVolume* head = p->head.get();
    const Vector3 at = o.transform().ToWorldPoint(head ? head->center : Vector3{0, 1.65f, 0});
    seen.distance = Distance(at, v.muzzle);
    const NavAgent* agent = p->agent.get();
    seen.aim = at + (agent ? agent->velocity() : Vector3::zero()) * (seen.distance / PlayerAttack::kBulletSpeed);
    auto known = std::find_if(s.sight.begin(), s.sight.end(), [e](const auto& k) { return k.first.get() == e; });
    if (known == s.sight.end() || e == s.target.get() ||
        (frame + static_cast<std::int64_t>(v.enemies.size())) % 3 == 0) {
      seen.shootable = clear(v.eye, at, e) && clear(v.muzzle, at, e);
      if (known == s.sight.end()) {
        s.sight.emplace_back(Ref<EnemyHealth>(e), seen.shootable);
      } else {
        known->second = seen.shootable;
      }
    } else {
      seen.shootable = known->second;
    }
    v.enemies.push_back(seen);
  }
  return true;
}

void LevelPilot::ChooseTarget(View& v) {
  State& s = *state_;
  // The one it had while it still has a line to it, else the nearest it can shoot.
  for (const Seen& e : v.enemies)
    if (e.shootable && e.health == s.target.get()) v.target = &e;
  if (!v.target)
    for (const Seen& e : v.enemies)
      if (e.shootable && (!v.target || e.distance < v.target->distance)) v.target = &e;
  for (const Seen& e : v.enemies)
    if (!v.nearest || e.distance < v.nearest->distance) v.nearest = &e;
  s.target = Ref<EnemyHealth>(v.target ? v.target->health : nullptr);
  if (v.target || v.enemies.empty()) s.lastSight = v.now;

  if (s.lastHealth >= 0 && v.health->health < s.lastHealth) s.lastHurt = v.now;
  s.lastHealth = v.health->health;
}

bool LevelPilot::Heal(const View& v) {
  State& s = *state_;
  if (v.health->health < PlayerHealth::kHealBelow && CountOn(v.ui, "MedicineButton") > 0 &&
      v.now >= s.nextTap && hands_->Tap(*v.ui, "MedicineButton")) {
    s.nextTap = v.now + 0.5;
    return true;
  }
  return false;
}

LevelPilot::Plan LevelPilot::Decide(const View& v) {
  State& s = *state_;
  const double now = v.now;
  const Seen* target = v.target;
  const Seen* nearest = v.nearest;
  Plan p;

  // A step back after a hard hit.
  if (v.health->health < kBackOffHealth && now - s.lastHurt < kHurtWindow && now >= s.nextBackOff && nearest) {
    s.backOffUntil = now + kBackOffSeconds;
    s.nextBackOff = now + kBackOffPause;
  }
  p.backingOff = now < s.backOffUntil;

  // The walk, decided first so that the aim allows for the step: side to side while it
  // fights (bullets aimed where it stood go by), closer when the target is far, back after
  // a hard hit, toward the nearest enemy while it sees none, side-stepping when no line to
  // any has opened for a while.
  const Vector3 forward = v.forward;
  const Transform& body = v.player->transform();
  if (target && now >= s.dodgeUntil) {
    s.dodge = -s.dodge;
    s.dodgeUntil = now + s.random.Range(kDodgeMin, kDodgeMax);
  }
  if (p.backingOff) {
    p.axes = {s.dodge * 0.7f, -0.7f};
  } else if (target) {
    p.axes = target->distance > kEngageRange ? Vector2{s.dodge * 0.7f, 0.7f} : Vector2{s.dodge, 0};
  } else if (nearest && std::abs(WrapDegrees(YawOf(nearest->aim - body.position()) - YawOf(forward))) < 45) {
    p.axes = {0, 1};
    if (now - s.lastSight > kBlockedSeconds && now >= s.sideStepUntil) {
      s.sideStep = s.random.Value() < 0.5f ? -1.0f : 1.0f;
      s.sideStepUntil = now + kSideStepSeconds;
      s.lastSight = now;
    }
    if (now < s.sideStepUntil) p.axes = {s.sideStep * 0.9f, 0.45f};
  }
  // Away from where a grenade or missile in flight will pass near, or a blast stands.
  if (const auto away = Threat(v.flying, v.blasts, v.gravity, body.position(), s.dodge)) {
    const Vector3 f = body.forward(), r = body.right();
    const Vector2 d{Dot(*away, r), Dot(*away, f)};
    const float m = d.magnitude();
    if (m > 1e-3f) p.axes = d / m;
  }
  // Where that puts the player and its muzzle in the coming frame.
  const Vector3 step = (body.forward() * p.axes.y + body.right() * p.axes.x) * (v.movement->speed * v.dt);
  const Vector3 pivot = body.position() + step;
  const Vector3 muzzleNext = v.muzzle + step;

  // Where to look: the aim point of the target, or level toward the nearest enemy.
  float wantYaw = YawOf(forward), wantElevation = ElevationOf(forward);
  if (target) {
    // The muzzle swings with the turn about the player's axis: the turn that lines the view
    // up with the head from where the muzzle will be, found in a few rounds.
    const Vector3 offset = muzzleNext - pivot;
    const float yawNow = YawOf(forward);
    Vector3 d = target->aim - muzzleNext;
    for (int round = 0; round < 3; ++round) {
      const float turn = WrapDegrees(YawOf(d) - yawNow) / kRadToDeg;
      const Vector3 swung{offset.x * std::cos(turn) + offset.z * std::sin(turn), offset.y,
                          -offset.x * std::sin(turn) + offset.z * std::cos(turn)};
      d = target->aim - (pivot + swung);
    }
    wantYaw = YawOf(d);
    wantElevation = ElevationOf(d);
  } else if (nearest) {
    wantYaw = YawOf(nearest->aim - pivot);
    wantElevation = 0;
  }
  wantElevation = std::clamp(wantElevation, -CameraScript::kPitchLimit, CameraScript::kPitchLimit);
  p.yawError = WrapDegrees(wantYaw - YawOf(forward));
  p.elevationError = wantElevation - ElevationOf(forward);
  // A shot of the coming frame leaves along the view as that frame's turn leaves it, at the
  // camera's pitch of this frame (the camera pitches after the shot).
  if (target) {
    const float yaw = wantYaw / kRadToDeg, elevation = ElevationOf(forward) / kRadToDeg;
    const Vector3 shot{std::cos(elevation) * std::sin(yaw), std::sin(elevation), std::cos(elevation) * std::cos(yaw)};
    p.miss = Cross(shot, target->aim - muzzleNext).magnitude();
  }

  // The trigger: held while the line through the muzzle crosses the target.
  SceneObject* fire = Widget(v.ui, "FireButton");
  p.wantFire = target && fire && fire->activeInScene() && p.miss < (s.fireDown ? kOffTarget : kOnTarget);
  return p;
}

void LevelPilot::Act(const View& v, const Plan& p) {
  State& s = *state_;
  const double now = v.now;
  const Seen* target = v.target;

  hands_->Look(*v.ui, p.yawError, p.elevationError, v.dt);

  if (s.fireDown && !p.wantFire) {
    hands_->Fire(*v.ui, false);
    s.fireDown = false;
  } else if (!s.fireDown && p.wantFire && hands_->Fire(*v.ui, true)) {
    s.fireDown = true;
  }

  // Throws, now and then: a grenade at a group, a knife at a near enemy.
  if (target && !p.backingOff && now >= s.nextTap) {
    SceneObject* grenade = Widget(v.ui, "GrenadeButton");
    SceneObject* knife = Widget(v.ui, "KnifeButton");
    int group = 0;
    for (const Seen& e : v.enemies)
      if (Distance(e.aim, target->aim) < kGroupRadius) ++group;
    if (options_.throwGrenades && grenade && grenade->activeInScene() && CountOn(v.ui, "GrenadeButton") > 0 &&
        now >= s.nextGrenade && group >= 2 && target->distance > kGrenadeMin && target->distance < kGrenadeMax &&
        std::abs(p.yawError) < 5 && hands_->Tap(*v.ui, "GrenadeButton")) {
      s.nextGrenade = now + s.random.Range(8.0f, 16.0f);
      s.nextTap = now + 0.5;
    } else if (options_.throwKnives && knife && knife->activeInScene() && CountOn(v.ui, "KnifeButton") > 0 &&
               !v.movement->Crouch && now >= s.nextKnife && target->distance < kKnifeRange && p.miss < kOffTarget &&
               hands_->Tap(*v.ui, "KnifeButton")) {
      s.nextKnife = now + s.random.Range(4.0f, 8.0f);
      s.nextTap = now + 0.5;
    }
  }

  Joystick* stick = v.movement->joystick.get();
  hands_->Walk(stick && stick->sceneObject().activeInScene() ? stick : nullptr, p.axes);
}

}  // namespace brakmoor
