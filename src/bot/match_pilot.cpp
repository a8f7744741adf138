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

void MatchPilot::Step() {
  State& s = *state_;
  World& world = device_.world();
  Input& input = device_.Subsystem<Input>();
  const Time& clock = device_.time();
  RoomClient* client = device_.FindSubsystem<RoomClient>();
  const JoinedRoom* room = client ? client->ThisRoom() : nullptr;
  if (!room) {
    s.ReleaseAll(input);
    return;
  }

  // The avatars of the match: this device's own, and the others'.
  SceneObject* own = nullptr;
  std::vector<std::pair<SceneObject*, std::int32_t>> others;
  for (SceneObject* o : world.RootObjects()) {
    if (!o->activeInScene() || !o->HasTag("Player")) continue;
    const auto info = client->InfoOf(*o);
    if (!info) continue;
    if (info->ownedHere) {
      own = o;
    } else {
      others.emplace_back(o, info->ownerNumber);
    }
  }
  if (s.avatar.get() != own) {  // a new avatar: no finger of the last one stays down
    s.ReleaseAll(input);
    s = State(options_.seed);
    s.avatar = Ref<SceneObject>(own);
  }
  Transform* ui = own ? own->transform().Find("GamePlay UI") : nullptr;
  const float dt = clock.realDeltaTime * clock.timeScale;
  if (!ui || !ui->sceneObject().activeInScene() || dt <= 0) {
    s.ReleaseAll(input);
    return;
  }
  const double now = clock.time;
  const Transform& body = own->transform();
  const Camera* camera = own->FindComponentBelow<Camera>();
  const Vector3 eye = camera ? camera->transform().position() : body.ToWorldPoint({0, 1.6f, 0});
  const Vector3 forward = camera ? camera->transform().forward() : body.forward();
  const Vector3 muzzle = body.ToWorldPoint(kMuzzle);

  // The opponents: every other living member's avatar but a teammate's, with the line to its head.
  const PropertyTable* mine = PropertiesOf(*room, client->LocalMemberNumber());
  PhysicsWorld& physics = device_.Subsystem<PhysicsWorld>();
  QueryOptions ignoreSelf;
  ignoreSelf.ignore = own;
  auto clear = [&](Vector3 from, Vector3 to, const SceneObject* avatar) {
    const auto hit = physics.CastSegment(from, to, ignoreSelf);
    return !hit || RootOf(&hit->sceneObject()) == avatar;
  };
  std::vector<Opponent> opponents;
  for (auto [avatar, owner] : others) {
    if (Teammates(PropertiesOf(*room, owner), mine)) continue;
    if (const auto* health = avatar->FindComponent<MultiPlayerHealth>(); health && health->health <= 0) continue;
    Opponent o;
    o.avatar = avatar;
    const BoxVolume* head = avatar->FindComponentBelow<BoxVolume>();
    o.head = head ? head->transform().ToWorldPoint(head->center) : avatar->transform().ToWorldPoint({0, 1.6f, 0});
    o.distance = Distance(o.head, muzzle);
    o.inLine = clear(eye, o.head, avatar) && clear(muzzle, o.head, avatar);
    opponents.push_back(o);
  }
  // The one it had while it still has a line to it, else the nearest it has a line to.
  const Opponent* target = nullptr;
  const Opponent* nearest = nullptr;
  for (const Opponent& o : opponents)
    if (o.inLine && o.avatar == s.target.get()) target = &o;
  if (!target)
    for (const Opponent& o : opponents)
      if (o.inLine && (!target || o.distance < target->distance)) target = &o;
  for (const Opponent& o : opponents)
    if (!nearest || o.distance < nearest->distance) nearest = &o;
  s.target = Ref<SceneObject>(target ? target->avatar : nullptr);
  if (target || opponents.empty()) s.lastSight = now;

  // A medicine kit when hurt, while the button shows one; the tap takes the frame.
  const auto* health = own->FindComponent<MultiPlayerHealth>();
  if (SceneObject* medicine = Widget(ui, "MedicineButton");
      health && health->health < MultiPlayerHealth::kHealBelow && fingers::CountOn(ui, "MedicineButton") > 0 &&
      medicine && now >= s.nextTap && input.Tap(*medicine, nullptr, kTapPointer)) {
    s.nextTap = now + 0.5;
    return;
  }

  // The walk: side to side while it fights, closer when the target is far, toward the
  // nearest opponent while it sees none, side-stepping when no line has opened for a while.
  Vector2 axes{0, 0};
  if (target && now >= s.dodgeUntil) {
    s.dodge = -s.dodge;
    s.dodgeUntil = now + s.random.Range(kDodgeMin, kDodgeMax);
  }
  if (target) {
    axes = target->distance > kEngageRange ? Vector2{s.dodge * 0.6f, 0.8f}
           : target->distance < kCloseRange ? Vector2{s.dodge, -0.3f}
                                            : Vector2{s.dodge, 0};
  } else if (nearest && std::abs(WrapDegrees(YawOf(nearest->head - body.position()) - YawOf(forward))) < 45) {
    axes = {0, 1};
    if (now - s.lastSight > kBlockedSeconds && now >= s.sideStepUntil) {
      s.sideStep = s.random.Value() < 0.5f ? -1.0f : 1.0f;
      s.sideStepUntil = now + kSideStepSeconds;
      s.lastSight = now;
    }
    if (now < s.sideStepUntil) axes = {s.sideStep * 0.9f, 0.45f};
  }

  // The look: from where the muzzle is onto the target's head, or level toward the nearest.
  float wantYaw = YawOf(forward), wantElevation = ElevationOf(forward);
  if (target) {
    const Vector3 d = target->head - muzzle;
    wantYaw = YawOf(d);
    wantElevation = ElevationOf(d);
  } else if (nearest) {
    wantYaw = YawOf(nearest->head - body.position());
    wantElevation = 0;
  }
  wantElevation = std::clamp(wantElevation, -kPitchLimit, kPitchLimit);
  const float yawError = WrapDegrees(wantYaw - YawOf(forward));
  const float elevationError = wantElevation - ElevationOf(forward);
  s.look.Drag(input, *ui, yawError, elevationError, dt);

  // A missile, now and then: the bazooka's slot, the fire button pressed once, the rifle's slot again.
  SceneObject* fire = Widget(ui, "FireButton");
  if (s.launch != State::Launch::None) {
    if (s.launch == State::Launch::SlotChosen && fire && fire->activeInScene() &&
        input.Press(*fire, nullptr, kFirePointer)) {
      s.fireDown = true;
      s.launch = State::Launch::Fired;
    } else {
      if (s.fireDown) input.PointerUp(kFirePointer, input.PointerPosition(kFirePointer));
      s.fireDown = false;
      if (SceneObject* rifle = Widget(ui, kRifleSlot); rifle && input.Tap(*rifle, nullptr, kTapPointer)) {
        s.launch = State::Launch::None;
        s.nextMissile = now + s.random.Range(12.0f, 24.0f);
        s.nextTap = now + 0.5;
      }
    }
  } else if (SceneObject* bazooka = Widget(ui, kBazookaSlot);
             options_.launchMissiles && target && bazooka && bazooka->activeInScene() && now >= s.nextMissile &&
             now >= s.nextTap && target->distance > kMissileMin && target->distance < kMissileMax &&
             std::abs(yawError) < 3 && input.Tap(*bazooka, nullptr, kTapPointer)) {
    if (s.fireDown) input.PointerUp(kFirePointer, input.PointerPosition(kFirePointer));
    s.fireDown = false;
    s.launch = State::Launch::SlotChosen;
  }

  // The trigger: held while the shot along the coming frame's view meets the target.
  float miss = 1e9f;
  if (target) {
    const float yaw = wantYaw / kRadToDeg, elevation = ElevationOf(forward) / kRadToDeg;
    const Vector3 shot{std::cos(elevation) * std::sin(yaw), std::sin(elevation), std::cos(elevation) * std::cos(yaw)};
    miss = Cross(shot, target->head - muzzle).magnitude();
  }
  const bool wantFire = s.launch == State::Launch::None && target && fire && fire->activeInScene() &&
                        miss < (s.fireDown ? kOffTarget : kOnTarget);
  if (s.launch != State::Launch::None) {
    // the launch holds the fire finger
  } else if (s.fireDown && !wantFire) {
    input.PointerUp(kFirePointer, input.PointerPosition(kFirePointer));
    s.fireDown = false;
  } else if (!s.fireDown && wantFire && input.Press(*fire, nullptr, kFirePointer)) {
    s.fireDown = true;
  }

  // Throws, now and then: a grenade at a target at throwing range, a knife at a near one.
  if (target && now >= s.nextTap && s.launch == State::Launch::None) {
    SceneObject* grenade = Widget(ui, "GrenadeButton");
    SceneObject* knife = Widget(ui, "KnifeButton");
    if (options_.throwGrenades && grenade && grenade->activeInScene() && fingers::CountOn(ui, "GrenadeButton") > 0 &&
        now >= s.nextGrenade && target->distance > kGrenadeMin && target->distance < kGrenadeMax &&
        std::abs(yawError) < 5 && input.Tap(*grenade, nullptr, kTapPointer)) {
      s.nextGrenade = now + s.random.Range(10.0f, 20.0f);
      s.nextTap = now + 0.5;
    } else if (options_.throwKnives && knife && knife->activeInScene() && fingers::CountOn(ui, "KnifeButton") > 0 &&
               now >= s.nextKnife && target->distance < kKnifeRange && miss < kOffTarget &&
               input.Tap(*knife, nullptr, kTapPointer)) {
      s.nextKnife = now + s.random.Range(5.0f, 10.0f);
      s.nextTap = now + 0.5;
    }
  }

  // The stick: the avatar's joystick that shows.
  Joystick* stick = nullptr;
  for (Joystick* j : ui->sceneObject().FindComponentsBelow<Joystick>())
    if (j->sceneObject().activeInScene()) stick = j;
  if (!stick) {
    if (s.stickHeld) input.PointerUp(kStickPointer, input.PointerPosition(kStickPointer));
    s.stickHeld = false;
  } else if (axes.x != 0 || axes.y != 0) {
    s.stickHeld = input.HoldJoystick(*stick, axes, kStickPointer);
  } else if (s.stickHeld) {
    input.HoldJoystick(*stick, {0, 0}, kStickPointer);
    s.stickHeld = false;
  }
}

}  // namespace brakmoor
