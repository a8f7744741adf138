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
  bool catchesPointer = true;  // the touch-target flag
};

// Where a label's lines sit in its rectangle.
enum class TextAlign { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

class Label : public Graphic {
 public:
  Label() { catchesPointer = false; }
  std::string text;  // UTF-8
  float fontSize = 28;
  bool bold = false;
  bool richText = false;  // text may carry markup: <color=#rrggbb>, <color=red>, <b>, <size=N>
  TextAlign alignment = TextAlign::MiddleCenter;
  bool wrap = true;       // long lines break between words to fit the rectangle's width
};

class Image : public Graphic {
 public:
  std::string sprite;
  float fillAmount = 1;   // 0..1, for filled bars and radial timers
  bool fillCenter = true;
};

}  // namespace brakmoor
