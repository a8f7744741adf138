#pragma once
// On-screen joysticks reporting two axes in -1..1.
//   fixed:    the base stays where it is laid out;
//   floating: the base jumps to where the finger lands;
//   variable: like floating, and the base follows a finger that pulls past the rim.

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ui/pointer.h"

namespace brakmoor {

enum class JoystickKind { Fixed, Floating, Variable };

class Joystick : public Component, public PointerHandler {
 public:
  JoystickKind kind = JoystickKind::Fixed;
  float handleRange = 1;  // fraction of the base radius the handle may travel
  float deadZone = 0;

  float Horizontal() const { return input_.x; }
  float Vertical() const { return input_.y; }
  Vector2 Direction() const { return input_; }
  bool held() const { return held_; }
  // Where the base is, in screen pixels (for a renderer).
  Vector2 baseCenter() const { return base_; }

  void PointerPressed(const PointerEvent& e) override;
  void PointerDragged(const PointerEvent& e) override;
  void PointerReleased(const PointerEvent& e) override;
  bool TakesDrags() const override { return true; }

 protected:
  void OnDisabled() override;

 private:
  float Radius() const;
  void Track(Vector2 pointer);

  Vector2 input_;
  Vector2 base_;
  bool held_ = false;
};

}  // namespace brakmoor
