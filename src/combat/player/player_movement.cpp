/*
 * Moves and turns the player from the on-screen controls and keeps stance, speed, footsteps and
 * camera offset in step. The buttons only flip Crouch and Sprint and tell the animation; each
 * frame OnFrame walks by the stick, turns by the look field, then lets CrouchControl turn those
 * flags into speed, capsule, step interval and camera target. A changed stance therefore reaches
 * the walking speed on the next frame. The free functions and StickCharacter hold the parts that
 * do not depend on PlayerMovement.
 */
#include "combat/player/player_movement.h"

#include <algorithm>

#include "combat/player/camera_script.h"
#include "combat/player/fixed_touch_field.h"
#include "combat/player/player_animation.h"
#include "platform/animation/animation_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/device.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {

const CallTable* PlayerMovement::calls() const {
  using P = PlayerMovement;
  static const CallTable table({
      CallTable::Entry("OnCrouchUIClick", &P::OnCrouchUIClick),
      CallTable::Entry("OnSprintUIClick", &P::OnSprintUIClick),
      CallTable::Entry("StandForBazookaFire", &P::StandForBazookaFire),
  });
  return &table;
}

void PlayerMovement::OnCreate() {
  ShowChosenJoystick();

  SceneObject& self = sceneObject();
  playerAnimation = Ref<PlayerAnimation>(self.FindComponent<PlayerAnimation>());
  animator = Ref<AnimationController>(self.FindComponent<AnimationController>());
  if (SceneObject* cam = world().FindTagged("MainCamera"))
    cameraScript = Ref<CameraScript>(cam->FindComponent<CameraScript>());
  touchField = Ref<FixedTouchField>(self.FindComponentBelow<FixedTouchField>(true));
  joystick = Ref<Joystick>(self.FindComponentBelow<Joystick>());
  capsule = Ref<CapsuleVolume>(self.FindComponent<CapsuleVolume>());
}

void PlayerMovement::OnStart() {
  Crouch = false;
  // The first frame walks before CrouchControl has run, so speed and step interval need their
  // starting values here.
  speed = walkSpeed;
  step_Distance = walk_Step_Distance;
  const GameManager* hub = GameManager::Instance();
  if (hub) CopyFootstepSets(*hub);
}

void PlayerMovement::OnCrouchUIClick() {
  ToggleCrouch(Crouch, playerAnimation.get());
  crouchClicked = true;
}

void PlayerMovement::OnSprintUIClick() {
  ToggleSprint(Crouch, Sprint, SprintImage.get(), sprintColor, walkColor, playerAnimation.get());
}

void PlayerMovement::StandForBazookaFire() {
  // Only the flag and the animation change here; the capsule, speed and camera follow in the next
  // CrouchControl.
  if (Crouch) {
    Crouch = false;
    if (playerAnimation) playerAnimation->Crouch(false);
  }
  if (playerAnimation) playerAnimation->Fire();
  crouchClicked = true;
}

void PlayerMovement::OnFrame() {
  const float dt = time().deltaTime;
  const bool firing = animator && (animator->IsInState(0, "Crouch_Fire") || animator->IsInState(0, "Bullet Fire"));
  // While a fire animation plays the character stands still, and Horizontal and Vertical keep
  // their last values. Turning and stance changes below still go on.
  if (firing) {
    if (playerAnimation) playerAnimation->Aiming(true);
  } else {
    if (playerAnimation) playerAnimation->Aiming(false);
    Horizontal = joystick ? joystick->Horizontal() : 0;
    Vertical = joystick ? joystick->Vertical() : 0;
    Footsteps(WalkByStick(sceneObject(), capsule.get(), animator.get(), Horizontal, Vertical, speed, dt));
  }

  if (touchField) transform().Rotate({0, touchField->TouchDist.x * dt * 4, 0});
  CrouchControl();

  // Read from the joystick itself, because Horizontal and Vertical are not refreshed while firing.
  const bool deflected = joystick && (joystick->Horizontal() != 0 || joystick->Vertical() != 0);
  // A crouch or bazooka press counts as movement for one frame even with the stick at rest; the
  // flag is cleared right after so that it does not last.
  if (playerAnimation) playerAnimation->Movement(deflected || crouchClicked);
  crouchClicked = false;
}

// The position is set directly, but the capsule does not pass through fixed solid volumes
// (walls, buildings, cover, the enemies' bodies): the step ends at the first one met and
// slides along it. The player stays at its height.
Vector3 WalkByStick(SceneObject& self, const CapsuleVolume* capsule, AnimationController* animator, float horizontal,
                    float vertical, float speed, float dt) {
  if (animator) {
    animator->WriteFloat("Vertical", vertical);
    animator->WriteFloat("Horizontal", horizontal);
  }
  Transform& t = self.transform();
  const Vector3 movement = t.forward() * vertical * speed + t.right() * horizontal * speed;
  t.SetPosition(t.position() + UnblockedStep(self, capsule, movement * dt));
  // This is the motion asked for, not the part that was allowed, so a player pushing against a
  // wall still makes footsteps.
  return movement;
}

void StickCharacter::ShowChosenJoystick() {
  const GameManager* hub = GameManager::Instance();
  // Without a hub the fixed joystick is chosen. A mode outside 0 to 2 matches no entry, so all
  // three objects are hidden and the joystick reference is left as it was.
  const int mode = hub ? hub->JoystickMode : 0;
  SceneObject* sticks[] = {FixedJoystickObject.get(), FloatingJoystickObject.get(), VariableJoystickObject.get()};
  for (int i = 0; i < 3; ++i) {
    if (!sticks[i]) continue;
    sticks[i]->SetActive(i == mode);
    if (i == mode)
      if (Joystick* stick = sticks[i]->FindComponent<Joystick>()) joystick = Ref<Joystick>(*stick);
  }
}

void ToggleCrouch(bool& crouch, PlayerAnimation* animation) {
  crouch = !crouch;
  if (animation) animation->Crouch(crouch);
}

void ToggleSprint(bool crouch, bool& sprint, Image* button, Color sprintColor, Color walkColor,
                  PlayerAnimation* animation) {
  // Sprint keeps its value through a crouch, so a player who crouched while sprinting sprints
  // again on standing up.
  if (crouch) return;
  sprint = !sprint;
  if (button) button->color = sprint ? sprintColor : walkColor;
  if (animation) animation->Sprint(sprint);
}

void StickCharacter::CopyFootstepSets(const GameManager& hub) {
  Concret_Fast = FootstepClips(hub.Concret_Fast);
  Concret_Slow = FootstepClips(hub.Concret_Slow);
  Dirt_Fast = FootstepClips(hub.Dirt_Fast);
  Dirt_Slow = FootstepClips(hub.Dirt_Slow);
  Grass_Fast = FootstepClips(hub.Grass_Fast);
  Grass_Slow = FootstepClips(hub.Grass_Slow);
}

Vector3 UnblockedStep(const SceneObject& self, const CapsuleVolume* capsule, Vector3 step) {
  // With no capsule, or a disabled one, nothing blocks the step and it is returned whole.
  if (!capsule || !capsule->enabled() || step == Vector3::zero()) return step;
  QueryOptions options;
  options.ignore = &self;
  Vector3 allowed = Device::Current().Subsystem<PhysicsWorld>().SlideMotion(*capsule, step, options);
  // Sliding along a sloped surface can add height, which is dropped to keep the body on its level.
  allowed.y = 0;
  return allowed;
}

std::vector<AudioClip> FootstepClips(const std::vector<std::string>& names) {
  ClipLibrary& clips = Device::Current().Subsystem<ClipLibrary>();
  std::vector<AudioClip> set;
  for (const auto& name : names) set.push_back(clips.Get(name));
  return set;
}

void PlayerMovement::Footsteps(Vector3 movement) {
  // Standing still clears the timer, so the first footstep comes a full interval after setting
  // off.
  if (movement == Vector3::zero()) {
    accumulated_Distance = 0;
    return;
  }
  // Despite its name this adds up seconds, not distance, and step_Distance is an interval in
  // seconds: about 0.4 between steps when walking, 0.25 sprinting and 0.5 crouched.
  accumulated_Distance += time().deltaTime;
  if (accumulated_Distance <= step_Distance) return;
  const GameManager* hub = GameManager::Instance();
  const int chapter = hub ? hub->CampChap : 1;
  // Chapter 1 is dirt, 2 to 4 grass, 5 and above concrete; a scene launched outside the
  // chapters (below 1) walks on dirt.
  const std::vector<AudioClip>* set = chapter <= 1   ? (Crouch ? &Dirt_Slow : &Dirt_Fast)
                                      : chapter <= 4 ? (Crouch ? &Grass_Slow : &Grass_Fast)
                                                     : (Crouch ? &Concret_Slow : &Concret_Fast);
  // An empty set has no clip to pick, so the step passes silently; the timer below restarts either
  // way.
  if (footStepAudioSource && !set->empty()) {
    footStepAudioSource->clip =
        (*set)[static_cast<std::size_t>(device().random().Range(0, static_cast<int>(set->size())))];
    footStepAudioSource->Play();
  }
  accumulated_Distance = 0;
}

void PlayerMovement::CrouchControl() {
  const float dt = time().deltaTime;
  Vector3 target;
  // Crouch is tested first and so overrides Sprint.
  if (Crouch) {
    if (capsule) {
      // Centre and height change together to keep the capsule's foot near the ground: 0.6 - 0.61
      // is -0.01 here, and 0.85 - 0.85 is 0 when standing.
      capsule->center = {0, 0.6f, 0};
      capsule->height = 1.22f;
    }
    speed = crouchSpeed;
    target = crouch;
    step_Distance = crouch_Step_Distance;
  } else {
    speed = Sprint ? sprintSpeed : walkSpeed;
    if (capsule) {
      capsule->center = {0, 0.85f, 0};
      capsule->height = 1.7f;
    }
    target = stand;
    step_Distance = Sprint ? sprint_Step_Distance : walk_Step_Distance;
  }
  // Covers a share of the remaining way each frame, 0.2 of it at a dt of 0.02. The cap at 1 makes
  // a frame longer than 0.1 s land on the target instead of passing it.
  if (cameraScript) cameraScript->cameraOffSet = Lerp(cameraScript->cameraOffSet, target, std::min(dt * 10, 1.0f));
}

}  // namespace brakmoor
