// The scene writer: what the world shows, as mesh items, views and light. It reads objects
// and components and changes none of them.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "platform/camera.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/primitive_mesh.h"
#include "platform/render/figure.h"
#include "platform/render/figure_pose.h"
#include "platform/render/rendering.h"
#include "platform/world.h"

namespace brakmoor {

namespace {

// A figure tipping over in its death, and what it carries goes down with it: `turn` about the
// feet at `pivot`, in the world. What it carried keeps its own bearing, so a rifle held level
// comes to lie flat across the body.
struct Fall {
  const SceneObject* figure;
  Vector3 pivot;
  Quaternion turn;
};

// The fall of the nearest falling figure above `t`; none for most meshes.
const Fall* FallAbove(const std::vector<Fall>& falls, const Transform& t) {
  if (falls.empty()) return nullptr;
  for (const Transform* p = t.parent(); p; p = p->parent())
    for (const Fall& f : falls)
      if (&p->sceneObject() == f.figure) return &f;
  return nullptr;
}

// A shape of `size` (full extents) centred at `center` in the object's space.
void AddShape(Frame& frame, const Transform& t, MeshShape shape, Vector3 size, Vector3 center, Color color,
              MeshSurface surface, const Fall* fall = nullptr) {
  const Vector3 scale = t.worldScale();
  const Quaternion rotation = t.rotation();
  Vector3 at = t.position() + rotation * Scale(center, scale);
  if (fall) at = fall->pivot + fall->turn * (at - fall->pivot);
  const Vector3 extents = Scale(size, scale);
  // Glow casts no shadow, nor does the ground (nothing lies under it): the shadow map then
  // holds only what stands on it, which keeps the sun's pass cheap.
  const bool glow = surface != MeshSurface::Plain;
  if (shape == MeshShape::Capsule) {
    // A capsule is a cylinder between two spheres, so its ends stay round at any height.
    const float d = std::max(extents.x, extents.z);
    const float body = std::max(0.0f, extents.y - d);
    const Vector3 up = rotation * Vector3{0, body / 2, 0};
    frame.meshes.push_back({Matrix4::Compose(at, rotation, {extents.x, body, extents.z}), MeshShape::Cylinder, surface,
                            color, !glow});
    frame.meshes.push_back({Matrix4::Compose(at + up, rotation, {extents.x, d, extents.z}), MeshShape::Sphere, surface,
                            color, !glow});
    frame.meshes.push_back({Matrix4::Compose(at - up, rotation, {extents.x, d, extents.z}), MeshShape::Sphere, surface,
                            color, !glow});
    return;
  }
  frame.meshes.push_back({Matrix4::Compose(at, rotation, extents), shape, surface, color, !glow});
}

// How far a point is from the nearest view drawn on the screen.
float DistanceToEye(const Frame& frame, Vector3 p) {
  float d = std::numeric_limits<float>::infinity();
  for (const CameraView& v : frame.cameras)
    if (!v.target && !v.orthographic) d = std::min(d, (p - v.position).magnitude());
  return d;
}

void AddEffect(Frame& frame, const EffectLook& e, const Transform& t, double now) {
  const double age = e.born < 0 ? 0 : now - e.born;
  const float s = e.seconds > 0 ? static_cast<float>(std::clamp(age / e.seconds, 0.0, 1.0)) : 1;
  const Vector3 p = t.position();
  const Quaternion r = t.rotation();
  const Vector3 back = r * Vector3{0, 0, -1};
  Color c = e.color;
  switch (e.kind) {
    case EffectKind::Tracer: {
      // A thin streak reaching back along the flight, bright at its head and fading down its
      // tail; one that passes by the eye fades out rather than filling the view.
      const float len = e.length * std::min(1.0f, 0.25f + s);
      c.a *= std::clamp((DistanceToEye(frame, p) - 1.0f) / 3.0f, 0.0f, 1.0f);
      if (c.a <= 0.01f) break;
      constexpr float kWidth = 0.035f;
      const float head = len * 0.35f, tail = len - head;
      frame.meshes.push_back({Matrix4::Compose(p + back * (head / 2), r, {kWidth, kWidth, head}), MeshShape::Box,
                              MeshSurface::Glow, c, false});
      Color faded = c;
      faded.a *= 0.35f;
      frame.meshes.push_back({Matrix4::Compose(p + back * (head + tail / 2), r, {kWidth, kWidth, tail}), MeshShape::Box,
                              MeshSurface::Glow, faded, false});
      break;
    }
    case EffectKind::Flash: {
      const float d = e.length * (0.3f + 0.7f * s);
      c.a *= 1 - s;
      if (c.a <= 0.01f) break;
      frame.meshes.push_back({Matrix4::Compose(p, r, {d, d, d}), MeshShape::Sphere, MeshSurface::Glow, c, false});
      break;
    }
    case EffectKind::Trail: {
      constexpr int kPuffs = 6;
      for (int i = 1; i <= kPuffs; ++i) {
        const float k = static_cast<float>(i) / kPuffs;
        const float d = 0.12f + 0.25f * k;
        Color puff = c;
        puff.a *= 1 - k * 0.85f;
        frame.meshes.push_back({Matrix4::Compose(p + back * (e.length * k), r, {d, d, d}), MeshShape::Sphere,
                                MeshSurface::Glow, puff, false});
      }
      break;
    }
    case EffectKind::Sparks: {
      constexpr int kSparks = 10;
      c.a *= 1 - s;
      if (c.a <= 0.01f) break;
      for (int i = 0; i < kSparks; ++i) {
        // Fixed directions round a cone, so the same effect always looks the same.
        const float a = static_cast<float>(i) * 2.39996f;
        const float up = 0.2f + 0.7f * static_cast<float>((i * 7) % kSparks) / kSparks;
        const Vector3 dir = Vector3{std::cos(a) * (1 - up), up, std::sin(a) * (1 - up)}.normalized();
        const float d = 0.06f;
        frame.meshes.push_back({Matrix4::Compose(p + dir * (e.length * s), r, {d, d, d}), MeshShape::Box,
                                MeshSurface::Glow, c, false});
      }
      break;
    }
  }
}

CameraView ViewOf(const Camera& camera, Rendering& rendering) {
  const Transform& t = camera.transform();
  CameraView v;
  v.position = t.position();
  v.rotation = t.rotation();
  v.fieldOfView = camera.fieldOfView;
  v.nearPlane = camera.nearClipPlane;
  v.farPlane = camera.farClipPlane;
  v.viewport = {camera.viewportX, camera.viewportY, camera.viewportWidth, camera.viewportHeight};
  v.depth = camera.depth;
  v.orthographic = camera.orthographic;
  v.orthographicSize = camera.orthographicSize;
  v.background = camera.background;
  v.sky = camera.sky;
  // Cameras naming the same texture get the same id and so share one image. Without a name the
  // target stays 0, the screen.
  if (!camera.targetTexture.empty()) v.target = rendering.ImageNamed(camera.targetTexture);
  return v;
}

}  // namespace

void WriteScene(Device& device, Frame& frame) {
  World& world = device.world();
  Rendering& rendering = device.Subsystem<Rendering>();
  for (const Camera* camera : world.FindAllInWorld<Camera>()) {
    if (!camera->enabled()) continue;
    CameraView v = ViewOf(*camera, rendering);
    if (v.target) {
      const auto known = std::find_if(frame.targets.begin(), frame.targets.end(),
                                      [&](const TargetImage& t) { return t.id == v.target; });
      if (known == frame.targets.end()) frame.targets.push_back({v.target, camera->targetWidth, camera->targetHeight});
    }
    frame.cameras.push_back(v);
  }
  std::stable_sort(frame.cameras.begin(), frame.cameras.end(),
                   [](const CameraView& a, const CameraView& b) { return a.depth < b.depth; });

  std::vector<Fall> falls;
  const std::vector<Figure*> figures = world.FindAllInWorld<Figure>();
  for (const Figure* figure : figures)
    if (const float fall = figure->enabled() ? FigureFall(*figure) : 0; fall > 0) {
      const Transform& t = figure->transform();
      falls.push_back({&figure->sceneObject(), t.position(),
                       t.rotation() * Quaternion::Euler(-fall, 0, 0) * t.rotation().inverse()});
    }
  for (const PrimitiveMesh* mesh : world.FindAllInWorld<PrimitiveMesh>()) {
    if (!mesh->enabled()) continue;
    AddShape(frame, mesh->transform(), mesh->shape, mesh->size, mesh->center, mesh->color, mesh->surface,
             FallAbove(falls, mesh->transform()));
  }
  const double now = device.time().time;
  for (const EffectLook* effect : world.FindAllInWorld<EffectLook>())
    if (effect->enabled()) AddEffect(frame, *effect, effect->transform(), now);
  for (const Figure* figure : figures)
    if (figure->enabled()) AddFigure(frame, *figure);
}

}  // namespace brakmoor
