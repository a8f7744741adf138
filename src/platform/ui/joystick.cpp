/*
 * Turns finger positions into two axes: a press sets the base, Track measures from it, and release
 * or disabling zeroes the axes.
 */
#include "platform/ui/joystick.h"

#include <algorithm>

#include "platform/scene_object.h"
#include "platform/ui/ui_rect.h"

namespace brakmoor {

float Joystick::Radius() const {
  ScreenRect r;
  if (!ScreenRectOf(sceneObject(), &r)) return 1;
  return std::max(1.0f, std::min(r.width(), r.height()) / 2);
}

void Joystick::PointerPressed(const PointerEvent& e) {
  ScreenRect r;
  ScreenRectOf(sceneObject(), &r);
  base_ = kind == JoystickKind::Fixed ? r.center() : e.position;
  held_ = true;
  Track(e.position);
}

void Joystick::PointerDragged(const PointerEvent& e) {
  if (held_) Track(e.position);
}

void Joystick::PointerReleased(const PointerEvent&) {
  held_ = false;
  input_ = {};
}

void Joystick::OnDisabled() {
  held_ = false;
  input_ = {};
}

void Joystick::Track(Vector2 pointer) {
  const float radius = Radius() * std::max(handleRange, 0.01f);
  Vector2 offset = (pointer - base_) / radius;
  const float m = offset.magnitude();
  if (m > 1) {
    // Moves the base by the overshoot: with radius 50 and the finger 80 away, m is 1.6 and the
    // base moves 30.
    if (kind == JoystickKind::Variable) base_ += (pointer - base_) * ((m - 1) / m);
    offset = offset / m;
  }
  // No rescaling: with deadZone 0.2 the output jumps from 0 to 0.2.
  input_ = m < deadZone ? Vector2{} : offset;
}

}  // namespace brakmoor
