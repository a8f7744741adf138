/*
 * Maps viewport points to world rays and world points back to the viewport, for a perspective
 * view; both directions use the half-height of the view at distance 1, so they must change
 * together.
 */
#include "platform/camera.h"

#include <cmath>
#include <numbers>

#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/screen.h"

namespace brakmoor {

Ray Camera::RayThroughViewport(Vector3 viewport) const {
  const float halfHeight = std::tan(fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f);
  const Vector3 local{(viewport.x * 2 - 1) * halfHeight * aspect, (viewport.y * 2 - 1) * halfHeight, 1};
  const Quaternion rotation = transform().rotation();
  const Vector3 direction = (rotation * local).normalized();
  // With local z at 1, scaling by nearClipPlane lands on the near plane; the normalized direction
  // would fall short of it off-centre.
  return {transform().position() + rotation * (local * nearClipPlane), direction};
}

Vector3 Camera::WorldToViewport(Vector3 world) const {
  const float halfHeight = std::tan(fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f);
  const Vector3 local = transform().rotation().inverse() * (world - transform().position());
  // A point level with the camera would divide by almost zero, so it reports the view's centre.
  if (std::abs(local.z) < 1e-6f) return {0.5f, 0.5f, local.z};
  return {(local.x / (local.z * halfHeight * aspect) + 1) / 2, (local.y / (local.z * halfHeight) + 1) / 2, local.z};
}

void Camera::OnCreate() {
  if (const ScreenSize* s = device().FindSubsystem<ScreenSize>(); s && targetTexture.empty())
    aspect = s->AspectOf(viewportWidth, viewportHeight);
}

}  // namespace brakmoor
