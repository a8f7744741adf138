#pragma once
// Things a renderer draws in a rectangle: labels and images. Graphics with the touch-target
// flag are what the pointer hits.

#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace brakmoor {

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;  // the touch-target flag
};

class Label : public Graphic {
 public:
  Label() { raycastTarget = false; }
  std::string text;
  float fontSize = 28;
  bool richText = false;  // text may carry markup such as <color=...>
};

class Image : public Graphic {
 public:
  std::string sprite;
  float fillAmount = 1;   // 0..1, for filled bars and radial timers
  bool fillCenter = true;
};

}  // namespace brakmoor
