#pragma once
// A match avatar's walking, sprinting, crouching and turning under its owner's controls,
// with the single-player movement's rule that walls, buildings and cover stop it; the
// footsteps are heard on every member's device.

#include <optional>
#include <string>
#include <vector>

#include "combat/player/player_movement.h"
#include "platform/audio/audio_clip.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class AnimationController;
class BoxVolume;
class CapsuleVolume;
class FixedTouchField;
class SceneObject;
class Image;
class Joystick;
class MultiPlayerAnimation;
class MultiPlayerCameraScript;
class SoundSource;

class MultiPlayerMovement : public Component, public StickCharacter {
 public:
  float walkSpeed = 4, sprintSpeed = 7, crouchSpeed = 2;
  float speed = 4;
  float walk_Step_Distance = 0.4f, sprint_Step_Distance = 0.25f, crouch_Step_Distance = 0.5f;
  float step_Distance = 0.4f, accumulated_Distance = 0;
  Vector3 standPosition{0.6f, 1, -2.5f}, crouchPosition{0.6f, 0, -2.5f};
  Color walkColor, sprintColor;
  Ref<Image> SprintImage;
  bool Crouch = false, Sprint = false;
  bool crouchUIClick = false;
  bool movement = false;
  float Horizontal = 0, Vertical = 0;
  std::optional<std::string> Map;

  // The local member's avatar on this device.
  static MultiPlayerMovement* LocalPlayerInstance();

  Ref<MultiPlayerCameraScript> cameraScript;
  Ref<MultiPlayerAnimation> playerAnimation;
  Ref<CapsuleVolume> bodyCollider;
  Ref<BoxVolume> headCollider;
  Ref<SceneObject> mainCam, gamePlayUI, cameraLookTarget, cameraItseflt;

  void OnCrouchUIClick();
  void OnSprintUIClick();
  void StandForBazookaFire();
  // The footstep call on every copy: surface 0 dirt, 1 grass, 2 concrete.
  void PlayFootStepSfx(std::int32_t mount, bool crouch);

  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void Stance();
  bool owned_ = false;
};

}  // namespace brakmoor
