/*
 * Moves a match avatar on its owner's device; on the other members' copies OnFrame returns at
 * once, so there only OnStart and the remotely called methods act. Each owned frame reads the
 * joystick, walks, times the footsteps, turns by the touch drag and then applies the stance. The
 * button handlers only set state such as Crouch and Sprint. Stance turns those flags into speed,
 * step interval, collider shapes and camera offset, so a new speed is first used by the next
 * frame's walk.
 */
#include "multiplayer/match/multi_player_movement.h"

#include <algorithm>

#include "combat/player/fixed_touch_field.h"
#include "combat/player/player_movement.h"
#include "multiplayer/constant_string.h"
#include "multiplayer/match/multi_player_animation.h"
#include "multiplayer/match/multi_player_camera_script.h"
#include "multiplayer/match/room_members.h"
#include "platform/animation/animation_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "state/game_manager.h"

namespace brakmoor {
namespace {

void Show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

// Collider measures for one posture. Stance writes a whole shape at a time, so body and head
// cannot end up in different postures.
struct StanceShape {
  Vector3 bodyCentre;
  float bodyHeight;
  Vector3 headCentre, headSize;
};
constexpr StanceShape kCrouched{{0.05f, 0.5f, 0}, 1, {0.14f, 1.1f, 0.03f}, {0.3f, 0.28f, 0.5f}};
constexpr StanceShape kStanding{{0, 0.7f, 0}, 1.46f, {0.06f, 1.6f, -0.1f}, {0.4f, 0.31f, 0.6f}};

}  // namespace

const CallTable* MultiPlayerMovement::calls() const {
  using M = MultiPlayerMovement;
  static const CallTable table({
      CallTable::Entry("OnCrouchUIClick", &M::OnCrouchUIClick),
      CallTable::Entry("OnSprintUIClick", &M::OnSprintUIClick),
      CallTable::Entry("StandForBazookaFire", &M::StandForBazookaFire),
      CallTable::Entry("PlayFootStepSfx", &M::PlayFootStepSfx),
  });
  return &table;
}

MultiPlayerMovement* MultiPlayerMovement::LocalPlayerInstance() {
  return Device::Current().instances().Get<MultiPlayerMovement>();
}

void MultiPlayerMovement::OnCreate() {
  SceneObject& self = sceneObject();
  playerAnimation = Ref<MultiPlayerAnimation>(self.FindComponentBelow<MultiPlayerAnimation>(true));
  animator = Ref<AnimationController>(self.FindComponentBelow<AnimationController>(true));
  if (mainCam) cameraScript = Ref<MultiPlayerCameraScript>(mainCam->FindComponent<MultiPlayerCameraScript>());
  // Each avatar carries its own controls; the owner's are the ones shown and read.
  touchField = Ref<FixedTouchField>(self.FindComponentBelow<FixedTouchField>(true));
  bodyCollider = Ref<CapsuleVolume>(self.FindComponent<CapsuleVolume>());
  // An assigned head box is kept; the search only fills a gap.
  if (!headCollider) headCollider = Ref<BoxVolume>(self.FindComponentBelow<BoxVolume>(true));
}

// Ownership is known once the room service has registered the object, after its creation.
void MultiPlayerMovement::OnStart() {
  owned_ = OwnedHere(sceneObject());
  if (owned_) {
    // Only the owned avatar claims the instance, because LocalPlayerInstance must not find another
    // member's copy.
    device().instances().Claim(this);
    ShowChosenJoystick();
  }
  Crouch = false;
  speed = walkSpeed;
  step_Distance = walk_Step_Distance;
  if (const GameManager* hub = GameManager::Instance())
    CopyFootstepSets(*hub);
  if (RoomClient* client = device().FindSubsystem<RoomClient>(); client && client->ThisRoom())
    Map = StringProperty(client->ThisRoom()->properties, ConstantString::CustomRoomModeKey);
  Show(gamePlayUI, owned_);
  Show(cameraLookTarget, owned_);
  Show(cameraItseflt, owned_);
}

void MultiPlayerMovement::OnFrame() {
  if (!owned_) return;
  const float dt = time().deltaTime;
  const bool firing = animator && (animator->IsInState(0, "Crouch_Fire") || animator->IsInState(0, "Bullet Fire"));
  // While a fire animation plays the stick moves nothing, and Horizontal, Vertical and the step
  // timer keep their last values.
  if (firing) {
    if (playerAnimation) playerAnimation->Aiming(true);
  } else {
    if (playerAnimation) playerAnimation->Aiming(false);
    Horizontal = joystick ? joystick->Horizontal() : 0;
    Vertical = joystick ? joystick->Vertical() : 0;
    WalkByStick(sceneObject(), bodyCollider.get(), animator.get(), Horizontal, Vertical, speed, dt);
    if (Horizontal == 0 && Vertical == 0) {
      accumulated_Distance = 0;
    } else {
      accumulated_Distance += dt;
      // Despite the names, both values are seconds. With the walking interval of 0.4 and frames of
      // 0.15 s the sum runs 0.15, 0.30, 0.45, so the third frame sounds a step; the surplus 0.05
      // is dropped.
      if (accumulated_Distance > step_Distance) {
        // The surface sent is always 1, grass. Crouch travels with the call because the receiving
        // copies pick the slow or fast set from it.
        SendCall(sceneObject(), "PlayFootStepSfx", CallTarget::AllMembers, {std::int32_t{1}, Crouch});
        accumulated_Distance = 0;
      }
    }
  }
  // Outside the firing branch, so the owner can still turn while shooting. A drag of 10 in a 0.02
  // s frame turns by 10 * 0.02 * 4 = 0.8.
  if (touchField) transform().Rotate({0, touchField->TouchDist.x * dt * 4, 0});
  Stance();
  // The stick is read again because Horizontal and Vertical are stale during fire. A crouch click
  // counts as movement for one frame, which is why the flag is cleared last.
  const bool deflected = joystick && (joystick->Horizontal() != 0 || joystick->Vertical() != 0);
  movement = deflected || crouchUIClick;
  if (playerAnimation) playerAnimation->Movement(movement);
  crouchUIClick = false;
}

void MultiPlayerMovement::Stance() {
  const StanceShape& shape = Crouch ? kCrouched : kStanding;
  // Crouch outranks Sprint: with both set the speed is 2 and the step interval 0.5, and sprinting
  // resumes once Crouch is cleared.
  speed = Crouch ? crouchSpeed : Sprint ? sprintSpeed : walkSpeed;
  step_Distance = Crouch ? crouch_Step_Distance : Sprint ? sprint_Step_Distance : walk_Step_Distance;
  if (CapsuleVolume* body = bodyCollider.get()) {
    body->center = shape.bodyCentre;
    body->height = shape.bodyHeight;
  }
  if (BoxVolume* head = headCollider.get()) {
    // The shape gives the head centre in the parent's space while the box wants it relative to its
    // own object. For a head at height 1.5 the standing 1.6 becomes 0.1.
    head->center = shape.headCentre - head->transform().localPosition();
    head->size = shape.headSize;
  }
  if (cameraScript) {
    const Vector3 target = Crouch ? crouchPosition : standPosition;
    // Closes a share of the remaining gap each frame, 20% at 0.02 s. The cap at 1 keeps a frame
    // longer than 0.1 s from overshooting the target.
    cameraScript->cameraOffSet = Lerp(cameraScript->cameraOffSet, target, std::min(time().deltaTime * 10, 1.0f));
  }
}

void MultiPlayerMovement::OnCrouchUIClick() {
  ToggleCrouch(Crouch, playerAnimation.get());
  crouchUIClick = true;
}

void MultiPlayerMovement::OnSprintUIClick() {
  ToggleSprint(Crouch, Sprint, SprintImage.get(), sprintColor, walkColor, playerAnimation.get());
}

// Clears the crouch before firing, on the flag and the animation alike; Stance reads the flag for
// the colliders and speed.
void MultiPlayerMovement::StandForBazookaFire() {
  Crouch = false;
  if (playerAnimation) {
    playerAnimation->Crouch(false);
    playerAnimation->Fire();
  }
  crouchUIClick = true;
}

// An unknown surface or an empty set leaves the clip as it was, so the last one plays again.
void MultiPlayerMovement::PlayFootStepSfx(std::int32_t mount, bool crouch) {
  if (!footStepAudioSource) return;
  const std::vector<AudioClip>* set = nullptr;
  switch (mount) {
    case 0: set = crouch ? &Dirt_Slow : &Dirt_Fast; break;
    case 1: set = crouch ? &Grass_Slow : &Grass_Fast; break;
    case 2: set = crouch ? &Concret_Slow : &Concret_Fast; break;
    default: break;
  }
  if (set && !set->empty())
    footStepAudioSource->clip = (*set)[static_cast<std::size_t>(device().random().Range(0, static_cast<int>(set->size())))];
  footStepAudioSource->Play();
}

}  // namespace brakmoor
