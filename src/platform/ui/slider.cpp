/*
 * Turns a pointer's horizontal position into a value between two ends, running the change actions
 * only when the stored value changes.
 */
#include "platform/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.h"
#include "platform/ui/ui_rect.h"

namespace brakmoor {

float Slider::Clamp(float v) const {
  // The ends may come in either order, but std::clamp needs the lower first.
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(std::isfinite(v) ? v : lo, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::SetValue(float v) {
  const float c = Clamp(v);
  if (c == value_) return;
  value_ = c;
  changeActions.Run(value_);
}

float Slider::normalizedValue() const {
  return maxValue == minValue ? 0 : (value_ - minValue) / (maxValue - minValue);
}

void Slider::DragTo(const PointerEvent& e) {
  if (!acceptsInput) return;
  ScreenRect r;
  if (!ScreenRectOf(sceneObject(), &r) || r.width() <= 0) return;
  const float t = std::clamp((e.position.x - r.xMin) / r.width(), 0.0f, 1.0f);
  // With ends 10 and 0, a quarter along gives 10 + 0.25 * -10 = 7.5.
  SetValue(minValue + t * (maxValue - minValue));
}

}  // namespace brakmoor
