#pragma once
// 4x4 matrices for drawing: column-major (element [c * 4 + r]), acting on column vectors,
// in the engine's frame (Y up, forward +Z, left-handed). A view looks along +Z; the
// projections map it to clip space with depth -1..1.

#include "platform/math.h"

namespace brakmoor {

struct Matrix4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Matrix4 Identity() { return {}; }
  // Scale, then rotate, then move.
  static Matrix4 Compose(Vector3 position, Quaternion rotation, Vector3 scale);
  // The view of a camera at `position` turned by `rotation`: world to view space.
  static Matrix4 View(Vector3 position, Quaternion rotation);
  static Matrix4 Perspective(float verticalFovDeg, float aspect, float nearPlane, float farPlane);
  static Matrix4 Orthographic(float halfWidth, float halfHeight, float nearPlane, float farPlane);

  Matrix4 operator*(const Matrix4& o) const;
  Vector3 ToWorldPoint(Vector3 p) const;  // with the perspective divide
  Vector3 ToWorldVector(Vector3 v) const;  // no translation
  float operator()(int row, int col) const { return m[col * 4 + row]; }
};

// Whether the unit cube (-0.5 to 0.5 on each axis) taken through `unitToClip` (a model, then
// a view's projection) lies wholly beyond one face of the clip volume, so that nothing of it
// can be drawn. A box that reaches round a corner of the volume, outside it but beyond no
// single face, counts as inside.
bool OutsideClipVolume(const Matrix4& unitToClip);

}  // namespace brakmoor
