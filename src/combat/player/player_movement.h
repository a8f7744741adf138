#pragma once
// The player's walking, sprinting, crouching and turning under the on-screen controls:
// the joystick moves the character (set directly, not by physics), a drag on the look field
// turns it, the crouch and sprint buttons switch speed, capsule and camera offset, and
// footsteps play by the launched chapter's ground.

#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class AnimationController;
class CameraScript;
class CapsuleVolume;
class FixedTouchField;
class GameManager;
class SceneObject;
class Image;
class Joystick;
class PlayerAnimation;
class SoundSource;

// A step of a body moved by setting its position: it ends at the first fixed solid volume met
// and slides along it, at the body's height. `self`'s own volumes do not stop it.
Vector3 UnblockedStep(const SceneObject& self, const CapsuleVolume* capsule, Vector3 step);
// The clips of a footstep set named on the state hub, from the device's clip library.
std::vector<AudioClip> FootstepClips(const std::vector<std::string>& names);

// One frame of walking by the stick, for every character its owner moves: the animation's
// "Vertical" and "Horizontal" take the axes, and `self` moves along its forward by
// `vertical` and its right by `horizontal` at `speed` for `dt`, blocked as UnblockedStep
// says. Returns the motion per second.
Vector3 WalkByStick(SceneObject& self, const CapsuleVolume* capsule, AnimationController* animator, float horizontal,
                    float vertical, float speed, float dt);

// The stance buttons. Crouch flips `crouch` and tells the animation. Sprint does nothing
// while crouched; otherwise it flips `sprint`, tints the button and tells the animation.
void ToggleCrouch(bool& crouch, PlayerAnimation* animation);
void ToggleSprint(bool crouch, bool& sprint, Image* button, Color sprintColor, Color walkColor,
                  PlayerAnimation* animation);

// What every character that its owner moves by the on-screen stick carries: its animation
// controller, the look field and the joystick in use, the three joystick objects and the
// footstep source with its six footstep sets.
struct StickCharacter {
  Ref<AnimationController> animator;
  Ref<FixedTouchField> touchField;
  Ref<Joystick> joystick;
  Ref<SceneObject> FixedJoystickObject, FloatingJoystickObject, VariableJoystickObject;
  Ref<SoundSource> footStepAudioSource;
  std::vector<AudioClip> Concret_Fast, Concret_Slow, Dirt_Fast, Dirt_Slow, Grass_Fast, Grass_Slow;

  // The footstep sets named on the state hub.
  void CopyFootstepSets(const GameManager& hub);
  // Shows exactly the one joystick object that the state hub's `JoystickMode` chooses (0
  // fixed, 1 floating, 2 variable) and takes its joystick.
  void ShowChosenJoystick();
};

class PlayerMovement : public Component, public StickCharacter {
 public:
  // Found when the object is created.
  Ref<PlayerAnimation> playerAnimation;
  Ref<CameraScript> cameraScript;
  Ref<CapsuleVolume> capsule;

  Vector3 stand{0.6f, 0.55f, -2.5f};
  Vector3 crouch{0.6f, 0, -2.5f};
  Color walkColor, sprintColor;
  Ref<Image> SprintImage;
  float speed = 0;
  float walkSpeed = 4, sprintSpeed = 7, crouchSpeed = 2;
  float walk_Step_Distance = 0.4f, sprint_Step_Distance = 0.25f, crouch_Step_Distance = 0.5f;
  float accumulated_Distance = 0;
  float step_Distance = 0;
  float Horizontal = 0, Vertical = 0;
  bool Crouch = false, Sprint = false, crouchClicked = false;

  void OnCrouchUIClick();
  void OnSprintUIClick();
  void StandForBazookaFire();

  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void Footsteps(Vector3 movement);
  void CrouchControl();
};

}  // namespace brakmoor
