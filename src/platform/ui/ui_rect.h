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

// The root of an interface. Rectangles (and pointer positions) are in interface units, origin
// at the bottom left: the canvas covers the reference size, widened or heightened to the
// screen's aspect where a window draws the game (so anchors follow the screen's edges and what
// fits the reference fits any screen). A window shows one unit as pixelScale() pixels and
// divides its pointer's pixels by it; at the reference's aspect the layout is the headless one.
class Canvas : public Component {
 public:
  Vector2 size{1920, 1080};  // the reference screen the interface is laid out for
  int sortingOrder = 0;      // higher canvases are drawn over lower ones

  // The screen in interface units, and the drawable's pixels per unit (1 headless).
  ScreenRect screenRect() const;
  float pixelScale() const;
};

class UiRect : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 sizeOverAnchors{100, 100};  // size beyond the anchors' span
  Vector2 anchorOffset;     // pivot offset from the anchors' reference point

  // Fills the parent.
  void Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeOverAnchors = {0, 0};
    anchorOffset = {0, 0};
  }
};

// The rectangle of an object under a canvas: its own UiRect placed in its parent's
// rectangle; an object without a UiRect covers its parent's rectangle. None when the object
// is not under a canvas.
bool ScreenRectOf(const SceneObject& object, ScreenRect* out);
Canvas* CanvasOf(const SceneObject& object);

}  // namespace brakmoor
