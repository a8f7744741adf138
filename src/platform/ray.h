#pragma once
// A half-line: an origin and a unit direction.

#include "platform/math.h"

namespace brakmoor {

struct Ray {
  Vector3 origin;
  Vector3 direction = Vector3::forward();

  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace brakmoor
