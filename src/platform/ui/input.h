#pragma once
// Pointer input of one device. A window, a script or a bot feeds pointer events; they are
// applied in the delivery step of the next frame (before any frame hook runs), routed to the
// top-most touch target under the pointer and from there to the first pointer handler on
// that object or its parents.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/math.h"
#include "platform/ui/pointer.h"

namespace brakmoor {

class Component;
class Device;
class SceneObject;
class Joystick;

class Input {
 public:
  explicit Input(Device& device);

  void PointerDown(int pointerId, Vector2 position);
  void PointerMove(int pointerId, Vector2 position);
  void PointerUp(int pointerId, Vector2 position);
  // The mouse wheel turned by `notches` over `position` (positive away from the player):
  // scrolls the scrolling list under it.
  void Wheel(Vector2 position, float notches);

  bool IsPressed(int pointerId) const;
  // True while a pressed pointer went down on `handler` (a button's pressed look).
  bool IsHeld(const Component& handler) const;
  Vector2 PointerPosition(int pointerId) const;

  // The top-most touch target at a screen point, or null.
  SceneObject* HitTest(Vector2 position) const;
  // Empty when a player could touch `object` now; otherwise why not (hidden, not laid out,
  // covered, not accepting input).
  std::string WhyUntouchable(const SceneObject& object) const;
  std::optional<Vector2> TouchPoint(const SceneObject& object) const;

  // Conveniences for scripts and bots, built on the pointer events above.
  bool Tap(const SceneObject& object, std::string* why = nullptr, int pointerId = 0);
  bool Press(const SceneObject& object, std::string* why = nullptr, int pointerId = 0);
  bool Release(const SceneObject& object, int pointerId = 0);
  // Holds a joystick deflected by `axes` (-1..1 each); (0, 0) lets go.
  bool HoldJoystick(const Joystick& joystick, Vector2 axes, int pointerId = 1);

  // The delivery step.
  void Process();

  // The pointer events as they are queued and delivered, for recording a run and feeding it
  // back: `Queue` adds one as the calls above do, and the observer sees each frame's events
  // (none: an empty list) in the delivery step, before they are applied.
  enum class Kind { Down, Move, Up, Wheel };
  struct Event {
    Kind kind;
    int id;
    Vector2 position;
    float notches = 0;
  };
  void Queue(const Event& e) { queue_.push_back(e); }
  void ObserveDelivery(std::function<void(const std::vector<Event>&)> observer) { observer_ = std::move(observer); }

 private:
  struct Pointer {
    Vector2 position;
    Vector2 downAt;
    bool pressed = false;
    Ref<Component> target;
  };
  Component* HandlerAt(Vector2 position) const;
  void Drag(Pointer& p, const PointerEvent& e);

  Device* device_;
  std::vector<Event> queue_;
  std::map<int, Pointer> pointers_;
  std::function<void(const std::vector<Event>&)> observer_;
};

}  // namespace brakmoor
