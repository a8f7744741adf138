#pragma once
// The fingers the pilots play with on a character's own controls: which pointer does what,
// the look field's drag that turns the view by a wanted angle in the coming frame, and what
// the buttons show.

#include <string>

#include "bot/pilot_hands.h"
#include "platform/math.h"

namespace brakmoor {

class SceneObject;
class Input;
class Transform;
class Joystick;

namespace fingers {

// One finger each: the joystick, the look field, the fire button, and taps on the others.
inline constexpr int kStickPointer = 1, kLookPointer = 2, kFirePointer = 3, kTapPointer = 4;

// A drag of d pixels on the look field turns the character by d * dt * 4 degrees in the
// frame that reads it, and pitches the camera by the vertical drag the same way.
inline constexpr float kDegreesPerPixelSecond = 4;

// The widget at `path` under the controls `ui`, hidden ones too; null when there is none.
SceneObject* Widget(Transform* ui, const char* path);
// The count shown on a consumable button ("MedicineButton/MedicineAmount"); 0 when the
// button or its label is missing.
int CountOn(const Transform* ui, const std::string& button);

// The look finger: down where nothing covers the look field ("TouchField" under the
// controls), dragged by exactly the pixels of the coming frame's turn and pitch, and lifted
// and put down again far from where it went down.
class LookFinger {
 public:
  void Drag(Input& input, Transform& ui, float yawError, float elevationError, float dt);
  void Lift(Input& input);
  bool down() const { return down_; }

 private:
  bool down_ = false;
  Vector2 anchor_, at_;
};

// A pilot's hands as fingers on the on-screen controls: the look finger, the fire finger,
// the joystick finger and one finger for taps.
class FingerHands : public PilotHands {
 public:
  explicit FingerHands(Input& input) : input_(input) {}
  void Look(Transform& ui, float yawDegrees, float elevationDegrees, float dt) override;
  bool Fire(Transform& ui, bool down) override;
  bool Tap(Transform& ui, const char* path) override;
  void Walk(Joystick* stick, Vector2 axes) override;
  void LetGo() override;

 private:
  Input& input_;
  LookFinger look_;
  bool fireDown_ = false;
  bool stickHeld_ = false;
};

}  // namespace fingers
}  // namespace brakmoor
