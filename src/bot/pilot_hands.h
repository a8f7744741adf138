#pragma once
// What a level pilot plays with: the look, the trigger, the button taps and the walk, worked
// through the player's own controls. The bot's hands are fingers on the on-screen controls
// (fingers::FingerHands); other hands may work the same controls through a keyboard and a mouse.

#include "platform/math.h"

namespace brakmoor {

class Joystick;
class Transform;

class PilotHands {
 public:
  virtual ~PilotHands() = default;
  // Turns the view by these degrees (right, up) in the coming frame of `dt` game seconds.
  virtual void Look(Transform& ui, float yawDegrees, float elevationDegrees, float dt) = 0;
  // Holds (true) or lets go of the fire button under the controls `ui`; false when it could
  // not be held.
  virtual bool Fire(Transform& ui, bool down) = 0;
  // One tap on the button at `path` under the controls `ui`; false when it could not be tapped.
  virtual bool Tap(Transform& ui, const char* path) = 0;
  // Walks toward `axes` (right, forward; each -1 to 1) on the character's joystick `stick`
  // (null when it is hidden); zero axes stop.
  virtual void Walk(Joystick* stick, Vector2 axes) = 0;
  // Lets go of everything held (the character died, or another one came).
  virtual void LetGo() = 0;
};

}  // namespace brakmoor
