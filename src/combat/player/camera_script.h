#pragma once
// The main camera behind the player: placed at an offset from the player's look target,
// pulled in front of any wall between the two, and pitched by the look field's vertical
// drag within ±26 degrees. The camera is a child of the player, so it turns with it.

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class FixedTouchField;
class SceneObject;
class PlayerAnimation;
class PlayerMovement;

class Transform;

// One frame of a camera behind a player: at `offset` from the look target along the player's
// right, up and forward axes, pulled in front of the first volume met on the way out from
// the look target raised by the offset's height and `pullBack` behind it (the player's own
// volumes do not stop it); then its pitch moves with the look field's vertical drag within
// ±kPitchLimit. Returns the new pitch.
float FollowPlayer(Transform& camera, const SceneObject& player, Vector3 lookTarget, Vector3 offset, float pullBack,
                   float pitch, const FixedTouchField* touchField);

// While the character lies dead: one frame of the camera drawing back and up from the body
// as it falls (it falls backward, toward the camera), to look down on where it lies.
void PullBackFromBody(Vector3& offset, float& pitch, float deltaTime);

class CameraScript : public Component {
 public:
  Ref<FixedTouchField> touchField;
  Ref<PlayerAnimation> playerAnimation;
  Ref<PlayerMovement> playerMovement;
  Ref<SceneObject> player;
  Ref<SceneObject> cameraLookTarget;
  Vector3 cameraOffSet;
  float rotationY = 0;

  static constexpr float kPitchLimit = 26;
  static constexpr float kWallGap = 0.2f;
  // Where the camera ends up over a dead player's body, and its pitch there (looking down).
  static constexpr Vector3 kBodyViewOffset{0.4f, 1.45f, -6};
  static constexpr float kBodyViewPitch = 26;

 protected:
  void OnCreate() override;
  // After all movement, so the camera sees where the player went this frame.
  void OnLateFrame() override;
};

}  // namespace brakmoor
