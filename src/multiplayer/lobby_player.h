#pragma once
// The avatar a member walks around the pre-match lobby: its controller (the owner's stick and
// look drag, footsteps heard by everyone, and on the room host the countdown every member's
// label follows, ending in the match), its animation parameters and its camera.

#include <vector>

#include "combat/player/player_movement.h"
#include "platform/audio/audio_clip.h"
#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class AnimationController;
class CapsuleVolume;
class FixedTouchField;
class SceneObject;
class Joystick;
class Label;
class LobbyPlayerAnimation;
class LobbyPlayerCameraScript;
class SoundSource;

// How long the room host counts down in the lobby before the match, on both countdowns.
inline constexpr float kLobbyCountdownSeconds = 20;

class LobbyPlayerController : public Component, public StickCharacter {
 public:
  float speed = 7;
  float seconds = kLobbyCountdownSeconds;  // the room host's countdown
  float step_Distance = 0.4f;
  float accumulated_Distance = 0;
  bool paused = false;
  bool assigned = false;  // the match scene has been asked for
  float horizontal = 0, vertical = 0;

  Ref<LobbyPlayerCameraScript> cameraScript;
  Ref<LobbyPlayerAnimation> playerAnimation;
  Ref<CapsuleVolume> capsule;
  Ref<SceneObject> mainCam, cameraLookTarget, GamePlayUI, PauseScreen;
  Ref<Label> CountDownText, PlayerTeamText;

  // Remote calls.
  void Counting(float time);
  void PlayFootStepSfx();
  // Buttons.
  void Pause();
  void Resume();
  void MakePause();
  void LeaveLobby();

  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  bool Owned() const;
  void SendAll(const char* method, const CallArgs& args, bool cached);
};

// The room host's second countdown, on every lobby avatar: the host's own avatar counts from
// its own 20 s and sends each value to every copy's label, as the host's controller does (and
// holds with it); a new host therefore starts again from 20.
class LobbyTimeCountDown : public Component {
 public:
  float countdown = kLobbyCountdownSeconds;
  Ref<Label> timeCountDown;
  bool assigned = false;

 protected:
  void OnStart() override;
  void OnFrame() override;
};

class LobbyPlayerAnimation : public Component {
 public:
  Ref<AnimationController> animator;
  Ref<Joystick> joystick;
  void StandMovement();
  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
};

class LobbyPlayerCameraScript : public Component {
 public:
  Ref<SceneObject> player, cameraLookTarget;
  Vector3 cameraOffSet{0.6f, 1, -3};
  float rotationY = 0;
  Ref<FixedTouchField> touchField;

  static constexpr float kPitchLimit = 26;

 protected:
  void OnLateFrame() override;
};

}  // namespace brakmoor
