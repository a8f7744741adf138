/*
 * Builds quaternions from angles, axes and directions, and reads angles back from them. Euler
 * multiplies three AngleAxis turns and eulerAngles inverts exactly that product, so their order
 * and formulas must change together. Facing goes through a rotation matrix instead. The
 * trigonometry runs in radians, with degrees converted on the way in and out.
 */
#include "platform/math.h"

#include <algorithm>
#include <numbers>

namespace brakmoor {
namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;

// fmod keeps the sign, so -30 needs the added turn to become 330. A tiny negative such as -1e-9
// rounds to 360 in that addition, and the last test brings it to 0.
float Wrap360(float deg) {
  float r = std::fmod(deg, 360.0f);
  if (r < 0) r += 360.0f;
  if (r >= 360.0f) r -= 360.0f;
  return r;
}
}  // namespace

Quaternion Quaternion::AngleAxis(float deg, Vector3 axis) {
  const Vector3 n = axis.normalized();
  const float half = deg * kDegToRad * 0.5f;
  const float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quaternion Quaternion::Euler(float xDeg, float yDeg, float zDeg) {
  return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) *
         AngleAxis(zDeg, Vector3::forward());
}

Quaternion Quaternion::normalized() const {
  const float m = std::sqrt(x * x + y * y + z * z + w * w);
  if (m < 1e-9f) return identity();
  return {x / m, y / m, z / m, w / m};
}

Quaternion Quaternion::Facing(Vector3 forward, Vector3 up) {
  const Vector3 f = forward.normalized();
  if (f.squaredMagnitude() < 1e-12f) return identity();
  Vector3 r = Cross(up, f).normalized();
  // When forward lies along up the cross product vanishes, so +Z stands in as the hint: looking
  // straight up gives r = (-1, 0, 0) and u = +Z.
  if (r.squaredMagnitude() < 1e-12f) r = Cross(Vector3::forward(), f).normalized();
  if (r.squaredMagnitude() < 1e-12f) r = Vector3::right();
  const Vector3 u = Cross(f, r);
  // Rotation matrix with columns r, u, f converted to a quaternion.
  const float m00 = r.x, m01 = u.x, m02 = f.x;
  const float m10 = r.y, m11 = u.y, m12 = f.y;
  const float m20 = r.z, m21 = u.z, m22 = f.z;
  const float trace = m00 + m11 + m22;
  Quaternion q;
  // In each branch s is four times the component that becomes 0.25 * s, picked to stay well above
  // zero because the others are divided by it. Facing -Z has the diagonal -1, 1, -1, so the third
  // branch gives s = 4 and y = 1.
  if (trace > 0) {
    const float s = std::sqrt(trace + 1.0f) * 2.0f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Vector3 Quaternion::eulerAngles() const {
  // Inverse of Euler(): q = Ry * Rx * Rz, so the matrix element m12 = -sin(x).
  const Quaternion q = normalized();
  // Rounding can push the sine just past 1, where asin would return NaN.
  const float sinX = std::clamp(2.0f * (q.w * q.x - q.y * q.z), -1.0f, 1.0f);
  float ex, ey, ez;
  // Within about 0.8 degrees of vertical, yaw and roll turn about the same line, so yaw takes the
  // whole turn and roll is 0.
  if (std::abs(sinX) > 0.9999f) {
    ex = std::copysign(90.0f, sinX);
    ey = std::atan2(2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z)) * -kRadToDeg;
    ez = 0;
  } else {
    ex = std::asin(sinX) * kRadToDeg;
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y)) * kRadToDeg;
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z)) * kRadToDeg;
  }
  return {Wrap360(ex), Wrap360(ey), Wrap360(ez)};
}

float Angle(Quaternion a, Quaternion b) {
  const Quaternion d = a.inverse() * b;
  // q and -q are the same rotation; dropping the sign of w keeps the result in 0..180.
  const float w = std::clamp(std::abs(d.normalized().w), 0.0f, 1.0f);
  return 2.0f * std::acos(w) * kRadToDeg;
}

}  // namespace brakmoor
