/*
 * Small value types for positions, colours and rotations, passed by copy and mostly usable in
 * constant expressions. Rotations act on vectors through Quaternion's operator*, which is built on
 * Cross and expects a quaternion of unit length, as inverse does. The longer conversions to and
 * from angles are defined in math.cpp, and they rely on the zero results and sign conventions set
 * here.
 */
#pragma once
// Vectors and rotations of the engine layer: Y up, forward +Z, angles in degrees.

#include <cmath>

namespace brakmoor {

// Must stay three packed floats: the navigation mesh build hands arrays of these to Recast as
// plain float triples.
struct Vector3 {
  float x = 0, y = 0, z = 0;

  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }

  constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vector3 operator-() const { return {-x, -y, -z}; }
  constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vector3& operator+=(Vector3 o) { return *this = *this + o; }
  constexpr Vector3& operator-=(Vector3 o) { return *this = *this - o; }
  constexpr Vector3& operator*=(float s) { return *this = *this * s; }
  // Compares exactly, without a tolerance, so values that went through different arithmetic rarely
  // match.
  constexpr bool operator==(const Vector3&) const = default;

  float magnitude() const { return std::sqrt(x * x + y * y + z * z); }
  constexpr float squaredMagnitude() const { return x * x + y * y + z * z; }
  // A vector no longer than 1e-6 gives zero instead of a division by almost nothing; callers such
  // as Facing test for that zero.
  Vector3 normalized() const {
    const float m = magnitude();
    return m > 1e-6f ? *this / m : zero();
  }
};

constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }
constexpr float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the operands sets the sign: up cross forward is right, (0, 1, 0) x (0, 0, 1) = (1,
// 0, 0).
constexpr Vector3 Cross(Vector3 a, Vector3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
constexpr Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
// t is not clamped, so 1.5 between 0 and 10 gives 15.
constexpr Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2& operator+=(Vector2 o) { return *this = *this + o; }
  constexpr bool operator==(const Vector2&) const = default;

  float magnitude() const { return std::sqrt(x * x + y * y); }
};

// Colour with components in 0..1.
struct Color {
  // Unlike the vectors, a default colour is not zero but opaque white.
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
};

struct Quaternion {
  // The defaults are the identity rotation, which is why identity() can return {}.
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {}; }
  // Rotation by the given angles in degrees: about Z, then X, then Y.
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 deg) { return Euler(deg.x, deg.y, deg.z); }
  static Quaternion AngleAxis(float deg, Vector3 axis);
  // The rotation whose forward is `forward` and whose up is as close to `up` as possible.
  static Quaternion Facing(Vector3 forward, Vector3 up = Vector3::up());

  // Angles in degrees, each in [0, 360), such that Euler(eulerAngles()) is this rotation.
  Vector3 eulerAngles() const;
  // The conjugate, which is the inverse only at unit length; normalize first if products have let
  // the length drift.
  Quaternion inverse() const { return {-x, -y, -z, w}; }
  Quaternion normalized() const;

  // a * b applies b first, then a. The order matters, as rotations do not commute.
  constexpr Quaternion operator*(Quaternion o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  // Gives the same result as q * v * inverse(q) with two cross products, for a unit quaternion. A
  // turn of 90 degrees about Y has y = w = 0.7071; for v = (0, 0, 1) t is (1.414, 0, 0), and the
  // sum is (1, 0, 0), so positive yaw turns forward toward right.
  Vector3 operator*(Vector3 v) const {
    const Vector3 q{x, y, z};
    const Vector3 t = Cross(q, v) * 2.0f;
    return v + t * w + Cross(q, t);
  }
  // q and -q compare unequal though they rotate alike; use Angle to compare rotations.
  constexpr bool operator==(const Quaternion&) const = default;
};

// Angle in degrees between two rotations.
float Angle(Quaternion a, Quaternion b);

}  // namespace brakmoor
