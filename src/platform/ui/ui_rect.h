#pragma once
// Widget rectangles. A canvas is the root of a user interface and covers the screen; every
// widget under it has a rectangle placed by anchors, pivot, size and position relative to
// its parent's rectangle, which is what a renderer and the pointer hit test both use.

#include "platform/component.h"
#include "platform/math.h"

namespace brakmoor {

// A rectangle on the screen in pixels, origin at the bottom left.
struct ScreenRect {
  float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
  float width() const { return xMax - xMin; }
  float height() const { return yMax - yMin; }
  Vector2 center() const { return {(xMin + xMax) / 2, (yMin + yMax) / 2}; }
  bool Contains(Vector2 p) const { return p.x >= xMin && p.x <= xMax && p.y >= yMin && p.y <= yMax; }
};

// The root of an interface. Its rectangle is the screen: headless, the reference size itself;
// where a window draws the game, the drawable's pixels, with every widget's size and offset
// scaled by the canvas's scale (the smaller of the width and height ratios to the reference,
// so what fits the reference fits any screen, in its proportions, while anchors follow the
// screen's edges). Pointer positions are in the same pixels, origin at the bottom left.
class Canvas : public Component {
 public:
  Vector2 size{1920, 1080};  // the reference screen the interface is laid out for
  int sortingOrder = 0;      // higher canvases are drawn over lower ones

  // The screen rectangle (pixels) and the scale from reference units to it.
  ScreenRect screenRect() const;
  float scaleFactor() const;
};

class UiRect : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeDelta{100, 100};  // size beyond the anchors' span
  Vector2 anchoredPosition;     // pivot offset from the anchors' reference point

  // Fills the parent.
  void Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }
};

// The rectangle of an object under a canvas: its own UiRect placed in its parent's
// rectangle; an object without a UiRect covers its parent's rectangle. None when the object
// is not under a canvas.
bool ScreenRectOf(const GameObject& object, ScreenRect* out);
Canvas* CanvasOf(const GameObject& object);

}  // namespace brakmoor
