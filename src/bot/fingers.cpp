/*
 * Plays a pilot's decisions as pointer events on the on-screen controls. Widgets are found by path
 * under the controls at each call, and each kind of action keeps its own pointer id, so looking,
 * firing, walking and tapping can overlap. The held flags carry over between frames, and LetGo
 * clears them together with the pointers.
 */
#include "bot/fingers.h"

#include <charconv>
#include <cmath>
#include <optional>

#include "platform/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui_rect.h"

namespace brakmoor::fingers {

SceneObject* Widget(Transform* ui, const char* path) {
  Transform* t = ui ? ui->Find(path) : nullptr;
  return t ? &t->sceneObject() : nullptr;
}

// The name must end in a six-letter word such as Button: "MedicineButton" loses 6 of its 14
// characters, giving the child "MedicineAmount". Text that doesn't start with a number leaves n at
// 0.
int CountOn(const Transform* ui, const std::string& button) {
  if (!ui) return 0;
  const Transform* t = ui->Find(button + "/" + button.substr(0, button.size() - 6) + "Amount");
  const Label* label = t ? t->sceneObject().FindComponent<Label>() : nullptr;
  if (!label) return 0;
  int n = 0;
  std::from_chars(label->text.data(), label->text.data() + label->text.size(), n);
  return n;
}

void LookFinger::Drag(Input& input, Transform& ui, float yawError, float elevationError, float dt) {
  // Degrees to pixels: a 2 degree error with dt 0.02 needs 2 / (4 * 0.02) = 25 pixels. dt must not
  // be zero.
  const Vector2 drag{yawError / (kDegreesPerPixelSecond * dt), elevationError / (kDegreesPerPixelSecond * dt)};
  if (std::abs(drag.x) < 1e-3f && std::abs(drag.y) < 1e-3f) return;
  if (!down_ || (at_ - anchor_).magnitude() > 2000) {
    SceneObject* field = Widget(&ui, "TouchField");
    ScreenRect r;
    if (!field || !field->activeInScene() || !ScreenRectOf(*field, &r)) return;
    std::optional<Vector2> free;
    // Tries 16 spots, the centre first, and keeps the first whose topmost hit is the field itself.
    for (float fy : {0.5f, 0.65f, 0.35f, 0.8f})
      for (float fx : {0.5f, 0.35f, 0.65f, 0.2f})
        if (const Vector2 p{r.xMin + r.width() * fx, r.yMin + r.height() * fy}; !free && input.HitTest(p) == field)
          free = p;
    if (!free) return;
    // The old press is lifted only once a new spot is known; without one, the finger stays where
    // it was.
    if (down_) input.PointerUp(kLookPointer, at_);
    input.PointerDown(kLookPointer, *free);
    down_ = true;
    anchor_ = at_ = *free;
  }
  at_ = at_ + drag;
  input.PointerMove(kLookPointer, at_);
}

void LookFinger::Lift(Input& input) {
  if (down_) input.PointerUp(kLookPointer, at_);
  down_ = false;
}

void FingerHands::Look(Transform& ui, float yawDegrees, float elevationDegrees, float dt) {
  look_.Drag(input_, ui, yawDegrees, elevationDegrees, dt);
}

bool FingerHands::Fire(Transform& ui, bool down) {
  if (!down) {
    if (fireDown_) input_.PointerUp(kFirePointer, input_.PointerPosition(kFirePointer));
    fireDown_ = false;
    return true;
  }
  SceneObject* fire = Widget(&ui, "FireButton");
  // Presses once and then reports the held state; a failed press is tried again on the next call.
  if (!fireDown_ && fire) fireDown_ = input_.Press(*fire, nullptr, kFirePointer);
  return fireDown_;
}

bool FingerHands::Tap(Transform& ui, const char* path) {
  SceneObject* button = Widget(&ui, path);
  return button && input_.Tap(*button, nullptr, kTapPointer);
}

void FingerHands::Walk(Joystick* stick, Vector2 axes) {
  if (!stick) {
    if (stickHeld_) input_.PointerUp(kStickPointer, input_.PointerPosition(kStickPointer));
    stickHeld_ = false;
  } else if (axes.x != 0 || axes.y != 0) {
    stickHeld_ = input_.HoldJoystick(*stick, axes, kStickPointer);
  } else if (stickHeld_) {
    // The stick is centred once; clearing the flag makes further zero axes do nothing.
    input_.HoldJoystick(*stick, {0, 0}, kStickPointer);
    stickHeld_ = false;
  }
}

void FingerHands::LetGo() {
  // Asks the input which pointers are pressed instead of relying on the flags, which are reset
  // afterwards to match.
  for (int id : {kStickPointer, kLookPointer, kFirePointer, kTapPointer})
    if (input_.IsPressed(id)) input_.PointerUp(id, input_.PointerPosition(id));
  look_ = LookFinger();
  fireDown_ = stickHeld_ = false;
}

}  // namespace brakmoor::fingers
