/*
 * Finds where a ray first enters a box, sphere or capsule, with no hit if it misses, starts inside
 * or enters at maxDistance or beyond. Capsule tests its cylinder wall first, then reuses Sphere
 * for the two ends. The distances are true lengths only because the direction is a unit vector.
 */
#include "platform/physics/ray_shapes.h"

#include <cmath>
#include <limits>

namespace brakmoor::ray_shapes {
namespace {

float& At(Vector3& v, int i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; }

}  // namespace

// Slabs: the ray is inside the box between the last entry and the first exit.
std::optional<Hit> Box(Vector3 o, Vector3 d, Vector3 h, float maxDistance) {
  float enter = -std::numeric_limits<float>::infinity(), exit = std::numeric_limits<float>::infinity();
  int axis = -1;
  for (int i = 0; i < 3; ++i) {
    const float oi = At(o, i), di = At(d, i), hi = At(h, i);
    // A ray parallel to this pair of faces would divide by almost zero; it either misses outright
    // or leaves the interval unchanged.
    if (std::fabs(di) < 1e-12f) {
      if (oi < -hi || oi > hi) return std::nullopt;
      continue;
    }
    const float inv = 1 / di;
    float t1 = (-hi - oi) * inv, t2 = (hi - oi) * inv;
    if (t1 > t2) std::swap(t1, t2);
    if (t1 > enter) {
      enter = t1;
      axis = i;
    }
    if (t2 < exit) exit = t2;
  }
  // A negative entry means the origin is inside or the box is behind. From (0, 0, -5) along +z
  // with half extents of 1, z gives 4 and 6, so the hit is at 4.
  if (axis < 0 || enter > exit || enter < 0 || enter >= maxDistance) return std::nullopt;
  Vector3 n;
  At(n, axis) = At(d, axis) > 0 ? -1.0f : 1.0f;
  return Hit{enter, n};
}

std::optional<Hit> Sphere(Vector3 o, Vector3 d, float r, float maxDistance) {
  const float b = Dot(o, d), c = Dot(o, o) - r * r;
  if (c <= 0 || b > 0) return std::nullopt;  // inside, or moving away
  const float disc = b * b - c;
  if (disc < 0) return std::nullopt;
  const float t = -b - std::sqrt(disc);
  if (t >= maxDistance) return std::nullopt;
  return Hit{t, (o + d * t) / r};
}

std::optional<Hit> Capsule(Vector3 o, Vector3 d, float r, float halfLength, int axis, float maxDistance) {
  // Inside: nearer to the core segment than the radius.
  Vector3 nearest;
  At(nearest, axis) = std::fmax(-halfLength, std::fmin(halfLength, At(o, axis)));
  if ((o - nearest).squaredMagnitude() <= r * r) return std::nullopt;

  std::optional<Hit> best;
  // The side of the cylinder.
  Vector3 op = o, dp = d;
  At(op, axis) = 0;
  At(dp, axis) = 0;
  const float a = Dot(dp, dp);
  if (a > 1e-12f) {
    const float b = Dot(op, dp), c = Dot(op, op) - r * r;
    const float disc = b * b - a * c;
    if (disc >= 0) {
      const float t = (-b - std::sqrt(disc)) / a;
      const float along = At(o, axis) + At(d, axis) * t;
      if (t >= 0 && t < maxDistance && std::fabs(along) <= halfLength) best = Hit{t, (op + dp * t) / r};
    }
  }
  // The end caps.
  for (float end : {-halfLength, halfLength}) {
    Vector3 c;
    At(c, axis) = end;
    // A wall hit shortens the reach, so the half of an end sphere buried in the cylinder cannot
    // replace it.
    if (auto hit = Sphere(o - c, d, r, best ? best->distance : maxDistance)) best = hit;
  }
  return best;
}

}  // namespace brakmoor::ray_shapes
