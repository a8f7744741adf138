#include "platform/render/matrix.h"

#include <cmath>
#include <initializer_list>
#include <numbers>

namespace brakmoor {

Matrix4 Matrix4::Compose(Vector3 position, Quaternion rotation, Vector3 scale) {
  const Vector3 x = rotation * Vector3{scale.x, 0, 0};
  const Vector3 y = rotation * Vector3{0, scale.y, 0};
  const Vector3 z = rotation * Vector3{0, 0, scale.z};
  Matrix4 r;
  r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z, r.m[3] = 0;
  r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z, r.m[7] = 0;
  r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z, r.m[11] = 0;
  r.m[12] = position.x, r.m[13] = position.y, r.m[14] = position.z, r.m[15] = 1;
  return r;
}

// A rotation's inverse is its transpose, so the axes go in as rows, and the dot products undo the
// move in the turned frame. Scale has no place here.
Matrix4 Matrix4::View(Vector3 position, Quaternion rotation) {
  // The inverse of the camera's placement: rows are its axes.
  const Vector3 x = rotation * Vector3::right();
  const Vector3 y = rotation * Vector3::up();
  const Vector3 z = rotation * Vector3::forward();
  Matrix4 r;
  r.m[0] = x.x, r.m[4] = x.y, r.m[8] = x.z, r.m[12] = -Dot(x, position);
  r.m[1] = y.x, r.m[5] = y.y, r.m[9] = y.z, r.m[13] = -Dot(y, position);
  r.m[2] = z.x, r.m[6] = z.y, r.m[10] = z.z, r.m[14] = -Dot(z, position);
  r.m[3] = 0, r.m[7] = 0, r.m[11] = 0, r.m[15] = 1;
  return r;
}

// With n = 1 and f = 3, m[10] is 2 and m[14] is -3: z = 1 gives -1 / 1 = -1, and z = 3 gives 3 / 3
// = 1. n and f must differ, and aspect must not be zero.
Matrix4 Matrix4::Perspective(float verticalFovDeg, float aspect, float n, float f) {
  const float t = 1.0f / std::tan(verticalFovDeg * 0.5f * std::numbers::pi_v<float> / 180.0f);
  Matrix4 r;
  // Clears the identity's diagonal too; a 1 left in m[15] would add to w.
  for (float& v : r.m) v = 0;
  r.m[0] = t / aspect;
  r.m[5] = t;
  // View space looks along +Z: w = z, depth -1 at the near plane and 1 at the far one.
  r.m[10] = (f + n) / (f - n);
  r.m[11] = 1;
  r.m[14] = -2 * f * n / (f - n);
  return r;
}

// Sets only what differs from the identity, so w stays 1 and depth is linear in z.
Matrix4 Matrix4::Orthographic(float halfWidth, float halfHeight, float n, float f) {
  Matrix4 r;
  r.m[0] = 1 / halfWidth;
  r.m[5] = 1 / halfHeight;
  r.m[10] = 2 / (f - n);
  r.m[14] = -(f + n) / (f - n);
  return r;
}

// The product applies `o` first, then this matrix.
Matrix4 Matrix4::operator*(const Matrix4& o) const {
  Matrix4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
      r.m[c * 4 + row] = s;
    }
  return r;
}

Vector3 Matrix4::ToWorldPoint(Vector3 p) const {
  const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  const float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
  const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // A point with w near zero has no finite image, so it comes back undivided.
  return std::abs(w) > 1e-12f ? Vector3{x / w, y / w, z / w} : Vector3{x, y, z};
}

bool OutsideClipVolume(const Matrix4& c) {
  // A face keeps the points where w + s * (x, y or z) >= 0. Over the cube's corners that
  // value is largest at the centre's value plus half of each axis's reach.
  for (int row = 0; row < 3; ++row)
    for (float s : {-1.0f, 1.0f}) {
      auto at = [&](int col) { return c.m[col * 4 + 3] + s * c.m[col * 4 + row]; };
      const float farthest = at(3) + 0.5f * (std::abs(at(0)) + std::abs(at(1)) + std::abs(at(2)));
      if (farthest < 0) return true;
    }
  return false;
}

Vector3 Matrix4::ToWorldVector(Vector3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

}  // namespace brakmoor
