#pragma once
// A scrolling list's window: its own rectangle shows a part of its content (a child whose
// rectangle hangs from the window's top and grows down with its rows). A finger dragging over
// the window, rows and their buttons included, and the mouse wheel move the content up and
// down, never past its ends; what lies outside the window is neither drawn nor touched.

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/ui/pointer.h"

namespace brakmoor {

class UiRect;

class ScrollingList : public Component, public PointerHandler {
 public:
  Ref<UiRect> content;          // the moving child
  float unitsPerNotch = 60;  // interface units a wheel notch moves

  // How far the content is moved up (0 shows its top), and how far it can be.
  float offset() const;
  float range() const;
  // Moves the content up by `units` (down for negative ones), kept within 0..range().
  void ScrollBy(float units);
  // A wheel turned by `notches` (positive away from the player: towards the list's top).
  void Wheel(float notches) { ScrollBy(-notches * unitsPerNotch); }

  bool TakesDrags() const override { return true; }
  void PointerDragged(const PointerEvent& e) override { ScrollBy(e.delta.y); }

 protected:
  // Rows removed since the last frame leave the content shorter: keep it within its ends.
  void OnLateFrame() override { ScrollBy(0); }
};

}  // namespace brakmoor
