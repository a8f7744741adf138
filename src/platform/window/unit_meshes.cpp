/*
 * Generates the unit primitives as plain triangle lists, three vertices per triangle and no index
 * buffer. The shape builders pass their corners through Triangle, which settles the winding, so
 * they need only supply correct normals.
 */
#include "platform/window/unit_meshes.h"

#include <cmath>
#include <numbers>

#include "platform/math.h"

namespace brakmoor {

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Callers may list corners either way round: when the cross product opposes the summed normals, b
// and c swap together with their normals. For Quad's first triangle the cross product is (0, 0, 1)
// and the normals sum to (0, 0, -3), so the dot product is -3 and it is flipped.
void Triangle(std::vector<MeshVertex>& out, Vector3 a, Vector3 b, Vector3 c, Vector3 na, Vector3 nb, Vector3 nc) {
  // Keep every triangle counter-clockwise about its outward normal.
  if (Dot(Cross(b - a, c - a), na + nb + nc) < 0) std::swap(b, c), std::swap(nb, nc);
  for (auto [p, n] : {std::pair{a, na}, std::pair{b, nb}, std::pair{c, nc}})
    out.push_back({{p.x, p.y, p.z}, {n.x, n.y, n.z}});
}

// Expects n, u and v to be perpendicular unit axes; the two triangles share the diagonal from p[0]
// to p[2].
void Face(std::vector<MeshVertex>& out, Vector3 n, Vector3 u, Vector3 v) {
  const Vector3 c = n * 0.5f;
  const Vector3 p[4] = {c - u * 0.5f - v * 0.5f, c + u * 0.5f - v * 0.5f, c + u * 0.5f + v * 0.5f,
                        c - u * 0.5f + v * 0.5f};
  Triangle(out, p[0], p[1], p[2], n, n, n);
  Triangle(out, p[0], p[2], p[3], n, n, n);
}

std::vector<MeshVertex> Box() {
  std::vector<MeshVertex> out;
  const Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  Face(out, x, y, z), Face(out, -x, y, z), Face(out, y, x, z), Face(out, -y, x, z), Face(out, z, x, y),
      Face(out, -z, x, y);
  return out;
}

// On the unit sphere a point is its own normal, so positions are just halved. In the first and
// last ring two corners of each patch meet at the pole, and the triangle that would have no area
// is skipped, which leaves 168 triangles.
std::vector<MeshVertex> Sphere() {
  constexpr int kRings = 8, kSegments = 12;
  std::vector<MeshVertex> out;
  auto at = [](int ring, int seg) {
    const float t = kPi * static_cast<float>(ring) / kRings;
    const float p = 2 * kPi * static_cast<float>(seg) / kSegments;
    return Vector3{std::sin(t) * std::cos(p), std::cos(t), std::sin(t) * std::sin(p)};
  };
  for (int r = 0; r < kRings; ++r)
    for (int s = 0; s < kSegments; ++s) {
      const Vector3 a = at(r, s), b = at(r + 1, s), c = at(r + 1, s + 1), d = at(r, s + 1);
      if (r > 0) Triangle(out, a * 0.5f, b * 0.5f, d * 0.5f, a, b, d);
      if (r < kRings - 1) Triangle(out, b * 0.5f, c * 0.5f, d * 0.5f, b, c, d);
    }
  return out;
}

// Sides take radial normals to shade as round, while the caps repeat the rim points with vertical
// normals to keep a hard edge.
std::vector<MeshVertex> Cylinder() {
  constexpr int kSegments = 12;
  std::vector<MeshVertex> out;
  const Vector3 up{0, 0.5f, 0};
  for (int s = 0; s < kSegments; ++s) {
    const float p0 = 2 * kPi * static_cast<float>(s) / kSegments, p1 = 2 * kPi * static_cast<float>(s + 1) / kSegments;
    const Vector3 n0{std::cos(p0), 0, std::sin(p0)}, n1{std::cos(p1), 0, std::sin(p1)};
    const Vector3 a = n0 * 0.5f, b = n1 * 0.5f;
    Triangle(out, a - up, b - up, b + up, n0, n1, n1);
    Triangle(out, a - up, b + up, a + up, n0, n1, n0);
    Triangle(out, up, a + up, b + up, Vector3::up(), Vector3::up(), Vector3::up());
    Triangle(out, -up, b - up, a - up, -Vector3::up(), -Vector3::up(), -Vector3::up());
  }
  return out;
}

std::vector<MeshVertex> Quad() {
  std::vector<MeshVertex> out;
  const Vector3 n{0, 0, -1};
  const Vector3 p[4] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  Triangle(out, p[0], p[1], p[2], n, n, n);
  Triangle(out, p[0], p[2], p[3], n, n, n);
  return out;
}

}  // namespace

std::vector<MeshVertex> UnitMesh(MeshShape shape) {
  switch (shape) {
    case MeshShape::Box:
      return Box();
    case MeshShape::Sphere:
      return Sphere();
    case MeshShape::Capsule:  // the scene writer draws a capsule as a cylinder and two spheres
    case MeshShape::Cylinder:
      return Cylinder();
    case MeshShape::Quad:
      return Quad();
  }
  return Box();
}

}  // namespace brakmoor
