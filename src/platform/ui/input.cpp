/*
 * Collects pointer and wheel events in a queue and works them off once per frame, in the device's
 * Deliver stage. Process keeps one Pointer record per id, and the handler found at a Down stays
 * its target until the Up, even when the finger leaves it. HandlerAt finds that handler by
 * climbing from the object HitTest returns. The script conveniences only check and queue, so their
 * effect shows after the next Process, by the same path as real touches.
 */
#include "platform/ui/input.h"

#include <algorithm>

#include "platform/device.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "platform/ui/scrolling_list.h"
#include "platform/ui/text_entry.h"
#include "platform/ui/ui_rect.h"

namespace brakmoor {
namespace {

PointerHandler* AsHandler(Component* c) { return c ? dynamic_cast<PointerHandler*>(c) : nullptr; }

// How far a finger travels before a press inside a scrolling list becomes its scroll.
constexpr float kDragThreshold = 12;

// Starts with the object itself and climbs; a disabled list is passed over for one further out. A
// null object gives null, so a hit test's result can be passed in unchecked.
ScrollingList* EnclosingScrollingList(SceneObject* o) {
  for (; o; o = o->transform().parent() ? &o->transform().parent()->sceneObject() : nullptr)
    if (auto* s = o->FindComponent<ScrollingList>(); s && s->enabled()) return s;
  return nullptr;
}

// Depth first, in child order: later objects are drawn over earlier ones. A canvas nested
// under this one is hit on its own, in its sorting order.
void Collect(SceneObject& o, Vector2 p, SceneObject*& top) {
  if (!o.activeInScene() || o.destroying()) return;
  for (Graphic* g : o.FindComponents<Graphic>()) {
    ScreenRect r;
    if (g->enabled() && g->catchesPointer && ScreenRectOf(o, &r) && r.Contains(p)) {
      // Overwrites what was found before, so the last match in drawing order wins. One matching
      // graphic is enough for an object, but its children are still searched below.
      top = &o;
      break;
    }
  }
  // A scrolling list's rows are touched only inside its window.
  if (o.FindComponent<ScrollingList>()) {
    ScreenRect window;
    if (!ScreenRectOf(o, &window) || !window.Contains(p)) return;
  }
  for (SceneObject* child : o.transform().children())
    if (!child->FindComponent<Canvas>()) Collect(*child, p, top);
}

}  // namespace

Input::Input(Device& device) : device_(&device) {
  // The stage holds this object's address, so it must not move or die while the device still runs
  // its stages.
  device.AddStage(Device::Stage::Deliver, [this] { Process(); });
}

void Input::PointerDown(int id, Vector2 p) { queue_.push_back({Kind::Down, id, p}); }
void Input::PointerMove(int id, Vector2 p) { queue_.push_back({Kind::Move, id, p}); }
void Input::PointerUp(int id, Vector2 p) { queue_.push_back({Kind::Up, id, p}); }
// The id -1 is a filler: Process handles a wheel event before it looks up a pointer record.
void Input::Wheel(Vector2 p, float notches) { queue_.push_back({Kind::Wheel, -1, p, notches}); }

// Tells the state after the last Process; a Down still in the queue does not count yet.
bool Input::IsPressed(int id) const {
  auto it = pointers_.find(id);
  return it != pointers_.end() && it->second.pressed;
}

bool Input::IsHeld(const Component& handler) const {
  for (const auto& [id, p] : pointers_)
    if (p.pressed && p.target.get() == &handler) return true;
  return false;
}

Vector2 Input::PointerPosition(int id) const {
  auto it = pointers_.find(id);
  return it == pointers_.end() ? Vector2{} : it->second.position;
}

SceneObject* Input::HitTest(Vector2 p) const {
  // Every active canvas, roots and those nested under scene objects (a character's own
  // game-play interface) alike, in creation order before sorting.
  std::vector<std::pair<int, SceneObject*>> canvases;
  for (Canvas* c : device_->world().FindAllInWorld<Canvas>())
    canvases.emplace_back(c->sortingOrder, &c->sceneObject());
  // The stable sort keeps creation order among equal sorting orders, and a later canvas overwrites
  // the hit of an earlier one. With orders 0, 1000 and 0, the second canvas is searched last and
  // wins wherever it is hit.
  std::stable_sort(canvases.begin(), canvases.end(), [](auto& a, auto& b) { return a.first < b.first; });
  SceneObject* top = nullptr;
  for (auto& [order, root] : canvases) Collect(*root, p, top);
  return top;
}

Component* Input::HandlerAt(Vector2 p) const {
  // Only the top-most object and its parents are asked. A cover without a handler on itself or
  // above it therefore blocks the touch instead of letting it through to what lies beneath.
  for (SceneObject* o = HitTest(p); o; o = o->transform().parent() ? &o->transform().parent()->sceneObject() : nullptr)
    for (const auto& c : o->components())
      if (c->enabled() && !o->destroying() && AsHandler(c.get())) return c.get();
  return nullptr;
}

std::optional<Vector2> Input::TouchPoint(const SceneObject& object) const {
  ScreenRect r;
  if (!ScreenRectOf(object, &r)) return std::nullopt;
  return r.center();
}

std::string Input::WhyUntouchable(const SceneObject& object) const {
  if (!object.activeInScene()) return "hidden";
  const auto point = TouchPoint(object);
  if (!point) return "not on a canvas";
  Component* handler = HandlerAt(*point);
  if (!handler) return "nothing to touch there";
  // The handler must be the object's own, or the object must sit inside the handler's.
  const Transform& handlerT = handler->sceneObject().transform();
  // A scrolling list takes drags over its rows, not their taps.
  const bool listOnly = dynamic_cast<ScrollingList*>(handler) && &handler->sceneObject() != &object;
  if (listOnly) return "nothing to touch there";
  if (&handler->sceneObject() != &object && !object.transform().IsChildOf(handlerT)) {
    SceneObject* hit = HitTest(*point);
    return "covered by " + (hit ? hit->name() : std::string("another widget"));
  }
  if (auto* b = dynamic_cast<Button*>(handler); b && !b->acceptsInput) return "not accepting input";
  return {};
}

// True means the Down was queued. The target is looked up again on delivery, so a change of the
// interface in between can still send it elsewhere.
bool Input::Press(const SceneObject& object, std::string* why, int id) {
  std::string reason = WhyUntouchable(object);
  if (!reason.empty()) {
    if (why) *why = reason;
    return false;
  }
  PointerDown(id, *TouchPoint(object));
  return true;
}

bool Input::Release(const SceneObject& object, int id) {
  const auto point = TouchPoint(object);
  // An object that has lost its rectangle still gets its pointer lifted, at the last delivered
  // position, so the press does not stay stuck.
  PointerUp(id, point ? *point : PointerPosition(id));
  return true;
}

bool Input::Tap(const SceneObject& object, std::string* why, int id) {
  if (!Press(object, why, id)) return false;
  return Release(object, id);
}

bool Input::HoldJoystick(const Joystick& joystick, Vector2 axes, int id) {
  ScreenRect r;
  if (!joystick.sceneObject().activeInScene() || !ScreenRectOf(joystick.sceneObject(), &r)) return false;
  const Vector2 c = r.center();
  // Axes of length 1 must reach the handle's full travel. A 200 by 160 rectangle with handleRange
  // 1 gives 80, so axes (0.5, 0) put the finger 40 right of the centre. The lower bounds keep the
  // radius above zero.
  const float radius = std::max(1.0f, std::min(r.width(), r.height()) / 2) * std::max(joystick.handleRange, 0.01f);
  if (axes.x == 0 && axes.y == 0) {
    // IsPressed cannot see a Down that is still queued, so a queue with anything in it also gets
    // the Up. An Up for a pointer without a target calls no handler.
    if (IsPressed(id) || !queue_.empty()) PointerUp(id, c);
    return true;
  }
  // The first press lands on the centre, so the Move that follows is measured from there; later
  // calls only move.
  if (!IsPressed(id)) PointerDown(id, c);
  PointerMove(id, c + axes * radius);
  return true;
}

void Input::Drag(Pointer& p, const PointerEvent& e) {
  Component* target = p.target.get();
  PointerHandler* h = AsHandler(target);
  // Measured from where the press began, not from the last move, so slow drags add up: three moves
  // of 5 in one direction reach 15 and pass the threshold of 12.
  if (h && !h->TakesDrags() && (e.position - p.downAt).magnitude() > kDragThreshold) {
    // A press inside a scrolling list that drags away is the list's scroll from here on.
    if (ScrollingList* list = EnclosingScrollingList(&target->sceneObject())) {
      // The old handler is released without a click and is no longer held. Later moves and the Up
      // go to the list.
      h->PointerReleased(e);
      p.target = Ref<Component>(static_cast<Component*>(list));
      // Passes the whole way since the press as the delta, so the distance spent below the
      // threshold is not lost to the scroll.
      list->PointerDragged({e.pointerId, e.position, e.position - p.downAt});
      return;
    }
  }
  if (h) h->PointerDragged(e);
}

void Input::Process() {
  // Handlers may queue events while these are applied; with the queue emptied first, those wait
  // for the next frame and do not disturb this loop.
  auto events = std::move(queue_);
  queue_.clear();
  if (observer_) observer_(events);
  for (const Event& e : events) {
    if (e.kind == Kind::Wheel) {
      if (ScrollingList* list = EnclosingScrollingList(HitTest(e.position))) list->Wheel(e.notches);
      continue;
    }
    Pointer& p = pointers_[e.id];
    PointerEvent pe{e.id, e.position, e.position - p.position};
    p.position = e.position;
    switch (e.kind) {
      case Kind::Down: {
        p.pressed = true;
        p.downAt = e.position;
        Component* target = HandlerAt(e.position);
        p.target = Ref<Component>(target);
        // A touch beside the field being typed into ends its edit.
        if (auto* entry = device_->FindSubsystem<TextEntry>(); entry && entry->focused() && entry->focused() != target)
          entry->Submit();
        if (auto* h = AsHandler(target)) h->PointerPressed(pe);
        break;
      }
      case Kind::Move:
        if (p.pressed) Drag(p, pe);
        break;
      case Kind::Wheel:
        break;  // handled above
      case Kind::Up: {
        p.pressed = false;
        Component* target = p.target.get();
        // Cleared before the handlers run, so IsHeld is already false for this pointer inside
        // them.
        p.target.reset();
        if (auto* h = AsHandler(target)) {
          h->PointerReleased(pe);
          // A click needs the release over the same handler as the press. The lookup comes after
          // PointerReleased, so whatever that call hid or moved is taken into account.
          if (HandlerAt(e.position) == target) h->PointerClicked(pe);
        }
        break;
      }
    }
  }
}

}  // namespace brakmoor
