#include "bot/match_pilot.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "bot/fingers.h"
#include "bot/view_angles.h"
#include "multiplayer/match/multi_player_health.h"
#include "multiplayer/team_rules.h"
#include "platform/camera.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/random.h"
#include "platform/clients/room_client.h"
#include "platform/time.h"
#include "platform/ui/input.h"
#include "platform/ui/joystick.h"
#include "platform/world.h"

namespace brakmoor {
namespace {

using bot::ElevationOf;
using bot::kRadToDeg;
using bot::WrapDegrees;
using bot::YawOf;
using fingers::kFirePointer;
using fingers::kStickPointer;
using fingers::kTapPointer;
using fingers::Widget;

// The match camera pitches within this many degrees either way.
constexpr float kPitchLimit = 26;
// The fire button is held while the shot passes this close to the aim point, let go past the
// wider one (the head box is 0.4 wide, the body 0.7).
constexpr float kOnTarget = 0.12f, kOffTarget = 0.3f;
// Beyond this it closes in while it shoots; nearer than this it stops closing in.
constexpr float kEngageRange = 30, kCloseRange = 6;
// Without a line to any opponent for this long, it side-steps while it walks.
constexpr double kBlockedSeconds = 2, kSideStepSeconds = 1.5;
constexpr float kDodgeMin = 1.0f, kDodgeMax = 2.2f;
constexpr float kGrenadeMin = 7, kGrenadeMax = 13, kKnifeRange = 12;
// A missile goes at a target well clear of its own blast, and not far enough to miss.
constexpr float kMissileMin = 9, kMissileMax = 35;
// The slot bar's rifle slot and the bazooka's.
constexpr const char* kRifleSlot = "WeaponSlots/Slot0";
constexpr const char* kBazookaSlot = "WeaponSlots/Slot3";
// Where the rifle's muzzle sits on the avatar, for the line of the shot.
constexpr Vector3 kMuzzle{0.25f, 1.2f, 0.35f};

SceneObject* RootOf(SceneObject* o) {
  while (o && o->transform().parent()) o = &o->transform().parent()->sceneObject();
  return o;
}

const PropertyTable* PropertiesOf(const JoinedRoom& room, std::int32_t number) {
  for (const RoomMember& m : room.members)
    if (m.number == number) return &m.properties;
  return nullptr;
}

struct Opponent {
  SceneObject* avatar = nullptr;
  Vector3 head;
  float distance = 0;
  bool inLine = false;  // nothing between the eye and the head, nor between the muzzle and the head
};

}  // namespace

struct MatchPilot::State {
  explicit State(std::uint64_t seed) : random(seed) {}

  Random random;
  Ref<SceneObject> avatar;
  fingers::LookFinger look;
  bool fireDown = false, stickHeld = false;
  Ref<SceneObject> target;
  double lastSight = 0, sideStepUntil = 0, dodgeUntil = 0;
  float sideStep = 1, dodge = 1;
  double nextTap = 0, nextGrenade = 8, nextKnife = 4, nextMissile = 6;
  // A launch takes three frames: the bazooka's slot, one press of the fire button, the rifle's slot.
  enum class Launch { None, SlotChosen, Fired } launch = Launch::None;

  void ReleaseAll(Input& input) {
    if (fireDown) input.PointerUp(kFirePointer, input.PointerPosition(kFirePointer));
    look.Lift(input);
    if (stickHeld) input.PointerUp(kStickPointer, input.PointerPosition(kStickPointer));
    fireDown = stickHeld = false;
  }
};

MatchPilot::MatchPilot(Device& device, Options options)
    : device_(device), options_(options), state_(std::make_unique<State>(options.seed)) {}
MatchPilot::~MatchPilot() = default;

// What one step sees: the room, this device's avatar and its interface, the clock, where the
// view and the muzzle are, and the opponents with the line to each one's head.
struct MatchPilot::View {
  Input* input = nullptr;
  RoomClient* client = nullptr;
  const JoinedRoom* room = nullptr;
  SceneObject* own = nullptr;
  Transform* ui = nullptr;
  float dt = 0;  // the game time the coming frame will run
  double now = 0;
  Vector3 eye, forward, muzzle;
  std::vector<Opponent> opponents;
  // Chosen from the opponents: the one to shoot, and the nearest (both null when none).
  const Opponent* target = nullptr;
  const Opponent* nearest = nullptr;
};

// What one step will do.
struct MatchPilot::Plan {
  Vector2 axes{0, 0};  // the joystick
  float wantYaw = 0;
  float yawError = 0, elevationError = 0;
  float miss = 1e9f;  // how far the coming frame's shot passes the target's head
};

void MatchPilot::Step() {
  View view;
  if (!Perceive(view)) return;
  ChooseTarget(view);
  if (Heal(view)) return;
  const Plan plan = Decide(view);
  Look(view, plan);
  LaunchMissile(view, plan);
  PullTrigger(view, plan);
  Throw(view, plan);
  Walk(view, plan);
}

bool MatchPilot::Perceive(View& v) {
  State& s = *state_;
  World& world = device_.world();
  v.input = &device_.Subsystem<Input>();
  const Time& clock = device_.time();
  v.client = device_.FindSubsystem<RoomClient>();
  v.room = v.client ? v.client->ThisRoom() : nullptr;
  if (!v.room) {
    s.ReleaseAll(*v.input);
    return false;
  }

  // The avatars of the match: this device's own, and the others'.
  std::vector<std::pair<SceneObject*, std::int32_t>> others;
  for (SceneObject* o : world.RootObjects()) {
    if (!o->activeInScene() || !o->HasTag("Player")) continue;
    const auto info = v.client->InfoOf(*o);
    if (!info) continue;
    if (info->ownedHere) {
      v.own = o;
    } else {
      others.emplace_back(o, info->ownerNumber);
    }
  }
  if (s.avatar.get() != v.own) {  // a new avatar: no finger of the last one stays down
    s.ReleaseAll(*v.input);
    s = State(options_.seed);
    s.avatar = Ref<SceneObject>(v.own);
  }
  v.ui = v.own ? v.own->transform().Find("GamePlay UI") : nullptr;
  v.dt = clock.realDeltaTime * clock.timeScale;
  if (!v.ui || !v.ui->sceneObject().activeInScene() || v.dt <= 0) {
    s.ReleaseAll(*v.input);
    return false;
  }
  v.now = clock.time;
  const Transform& body = v.own->transform();
  const Camera* camera = v.own->FindComponentBelow<Camera>();
  v.eye = camera ? camera->transform().position() : body.ToWorldPoint({0, 1.6f, 0});
  v.forward = camera ? camera->transform().forward() : body.forward();
  v.muzzle = body.ToWorldPoint(kMuzzle);

  // The opponents: every other living member's avatar but a teammate's, with the line to its head.
  const PropertyTable* mine = PropertiesOf(*v.room, v.client->LocalMemberNumber());
  PhysicsWorld& physics = device_.Subsystem<PhysicsWorld>();
  QueryOptions ignoreSelf;
  ignoreSelf.ignore = v.own;
  auto clear = [&](Vector3 from, Vector3 to, const SceneObject* avatar) {
    const auto hit = physics.CastSegment(from, to, ignoreSelf);
    return !hit || RootOf(&hit->sceneObject()) == avatar;
  };
  for (auto [avatar, owner] : others) {
    if (Teammates(PropertiesOf(*v.room, owner), mine)) continue;
    if (const auto* health = avatar->FindComponent<MultiPlayerHealth>(); health && health->health <= 0) continue;
    Opponent o;
    o.avatar = avatar;
    const BoxVolume* head = avatar->FindComponentBelow<BoxVolume>();
    o.head = head ? head->transform().ToWorldPoint(head->center) : avatar->transform().ToWorldPoint({0, 1.6f, 0});
    o.distance = Distance(o.head, v.muzzle);
    o.inLine = clear(v.eye, o.head, avatar) && clear(v.muzzle, o.head, avatar);
    v.opponents.push_back(o);
  }
  return true;
}

void MatchPilot::ChooseTarget(View& v) {
  State& s = *state_;
  // The one it had while it still has a line to it, else the nearest it has a line to.
  for (const Opponent& o : v.opponents)
    if (o.inLine && o.avatar == s.target.get()) v.target = &o;
  if (!v.target)
    for (const Opponent& o : v.opponents)
      if (o.inLine && (!v.target || o.distance < v.target->distance)) v.target = &o;
  for (const Opponent& o : v.opponents)
    if (!v.nearest || o.distance < v.nearest->distance) v.nearest = &o;
  s.target = Ref<SceneObject>(v.target ? v.target->avatar : nullptr);
  if (v.target || v.opponents.empty()) s.lastSight = v.now;
}

bool MatchPilot::Heal(const View& v) {
  State& s = *state_;
  // A medicine kit when hurt, while the button shows one; the tap takes the frame.
  const auto* health = v.own->FindComponent<MultiPlayerHealth>();
  SceneObject* medicine = Widget(v.ui, "MedicineButton");
  if (health && health->health < MultiPlayerHealth::kHealBelow && fingers::CountOn(v.ui, "MedicineButton") > 0 &&
      medicine && v.now >= s.nextTap && v.input->Tap(*medicine, nullptr, kTapPointer)) {
    s.nextTap = v.now + 0.5;
    return true;
  }
  return false;
}

MatchPilot::Plan MatchPilot::Decide(const View& v) {
  State& s = *state_;
  Plan p;
  const double now = v.now;
  const Opponent* target = v.target;
  const Opponent* nearest = v.nearest;
  const Vector3 position = v.own->transform().position();

  // The walk: side to side while it fights, closer when the target is far, toward the
  // nearest opponent while it sees none, side-stepping when no line has opened for a while.
  if (target && now >= s.dodgeUntil) {
    s.dodge = -s.dodge;
    s.dodgeUntil = now + s.random.Range(kDodgeMin, kDodgeMax);
  }
  if (target) {
    p.axes = target->distance > kEngageRange ? Vector2{s.dodge * 0.6f, 0.8f}
             : target->distance < kCloseRange ? Vector2{s.dodge, -0.3f}
                                              : Vector2{s.dodge, 0};
  } else if (nearest && std::abs(WrapDegrees(YawOf(nearest->head - position) - YawOf(v.forward))) < 45) {
    p.axes = {0, 1};
    if (now - s.lastSight > kBlockedSeconds && now >= s.sideStepUntil) {
      s.sideStep = s.random.Value() < 0.5f ? -1.0f : 1.0f;
      s.sideStepUntil = now + kSideStepSeconds;
      s.lastSight = now;
    }
    if (now < s.sideStepUntil) p.axes = {s.sideStep * 0.9f, 0.45f};
  }

  // The look: from where the muzzle is onto the target's head, or level toward the nearest.
  p.wantYaw = YawOf(v.forward);
  float wantElevation = ElevationOf(v.forward);
  if (target) {
    const Vector3 d = target->head - v.muzzle;
    p.wantYaw = YawOf(d);
    wantElevation = ElevationOf(d);
  } else if (nearest) {
    p.wantYaw = YawOf(nearest->head - position);
    wantElevation = 0;
  }
  wantElevation = std::clamp(wantElevation, -kPitchLimit, kPitchLimit);
  p.yawError = WrapDegrees(p.wantYaw - YawOf(v.forward));
  p.elevationError = wantElevation - ElevationOf(v.forward);

  // How far the shot along the coming frame's view passes the target's head.
  if (target) {
    const float yaw = p.wantYaw / kRadToDeg, elevation = ElevationOf(v.forward) / kRadToDeg;
    const Vector3 shot{std::cos(elevation) * std::sin(yaw), std::sin(elevation), std::cos(elevation) * std::cos(yaw)};
    p.miss = Cross(shot, target->head - v.muzzle).magnitude();
  }
  return p;
}

void MatchPilot::Look(const View& v, const Plan& p) {
  state_->look.Drag(*v.input, *v.ui, p.yawError, p.elevationError, v.dt);
}

void MatchPilot::LaunchMissile(const View& v, const Plan& p) {
  State& s = *state_;
  Input& input = *v.input;
  const Opponent* target = v.target;
  // A missile, now and then: the bazooka's slot, the fire button pressed once, the rifle's slot again.
  if (s.launch != State::Launch::None) {
    SceneObject* fire = Widget(v.ui, "FireButton");
    if (s.launch == State::Launch::SlotChosen && fire && fire->activeInScene() &&
        input.Press(*fire, nullptr, kFirePointer)) {
      s.fireDown = true;
      s.launch = State::Launch::Fired;
    } else {
      if (s.fireDown) input.PointerUp(kFirePointer, input.PointerPosition(kFirePointer));
      s.fireDown = false;
      if (SceneObject* rifle = Widget(v.ui, kRifleSlot); rifle && input.Tap(*rifle, nullptr, kTapPointer)) {
        s.launch = State::Launch::None;
        s.nextMissile = v.now + s.random.Range(12.0f, 24.0f);
        s.nextTap = v.now + 0.5;
      }
    }
  } else if (SceneObject* bazooka = Widget(v.ui, kBazookaSlot);
             options_.launchMissiles && target && bazooka && bazooka->activeInScene() && v.now >= s.nextMissile &&
             v.now >= s.nextTap && target->distance > kMissileMin && target->distance < kMissileMax &&
             std::abs(p.yawError) < 3 && input.Tap(*bazooka, nullptr, kTapPointer)) {
    if (s.fireDown) input.PointerUp(kFirePointer, input.PointerPosition(kFirePointer));
    s.fireDown = false;
    s.launch = State::Launch::SlotChosen;
  }
}

void MatchPilot::PullTrigger(const View& v, const Plan& p) {
  State& s = *state_;
  if (s.launch != State::Launch::None) return;  // the launch holds the fire finger
  // Held while the shot along the coming frame's view meets the target.
  Input& input = *v.input;
  SceneObject* fire = Widget(v.ui, "FireButton");
  const bool wantFire = v.target && fire && fire->activeInScene() && p.miss < (s.fireDown ? kOffTarget : kOnTarget);
  if (s.fireDown && !wantFire) {
    input.PointerUp(kFirePointer, input.PointerPosition(kFirePointer));
    s.fireDown = false;
  } else if (!s.fireDown && wantFire && input.Press(*fire, nullptr, kFirePointer)) {
    s.fireDown = true;
  }
}

void MatchPilot::Throw(const View& v, const Plan& p) {
  State& s = *state_;
  const double now = v.now;
  const Opponent* target = v.target;
  // Now and then: a grenade at a target at throwing range, a knife at a near one.
  if (!target || now < s.nextTap || s.launch != State::Launch::None) return;
  SceneObject* grenade = Widget(v.ui, "GrenadeButton");
  SceneObject* knife = Widget(v.ui, "KnifeButton");
  if (options_.throwGrenades && grenade && grenade->activeInScene() && fingers::CountOn(v.ui, "GrenadeButton") > 0 &&
      now >= s.nextGrenade && target->distance > kGrenadeMin && target->distance < kGrenadeMax &&
      std::abs(p.yawError) < 5 && v.input->Tap(*grenade, nullptr, kTapPointer)) {
    s.nextGrenade = now + s.random.Range(10.0f, 20.0f);
    s.nextTap = now + 0.5;
  } else if (options_.throwKnives && knife && knife->activeInScene() && fingers::CountOn(v.ui, "KnifeButton") > 0 &&
             now >= s.nextKnife && target->distance < kKnifeRange && p.miss < kOffTarget &&
             v.input->Tap(*knife, nullptr, kTapPointer)) {
    s.nextKnife = now + s.random.Range(5.0f, 10.0f);
    s.nextTap = now + 0.5;
  }
}

void MatchPilot::Walk(const View& v, const Plan& p) {
  State& s = *state_;
  Input& input = *v.input;
  // The avatar's joystick that shows.
  Joystick* stick = nullptr;
  for (Joystick* j : v.ui->sceneObject().FindComponentsBelow<Joystick>())
    if (j->sceneObject().activeInScene()) stick = j;
  if (!stick) {
    if (s.stickHeld) input.PointerUp(kStickPointer, input.PointerPosition(kStickPointer));
    s.stickHeld = false;
  } else if (p.axes.x != 0 || p.axes.y != 0) {
    s.stickHeld = input.HoldJoystick(*stick, p.axes, kStickPointer);
  } else if (s.stickHeld) {
    input.HoldJoystick(*stick, {0, 0}, kStickPointer);
    s.stickHeld = false;
  }
}

}  // namespace brakmoor
