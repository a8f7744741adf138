#include "platform/camera.h"

#include <cmath>
#include <numbers>

#include "platform/game_object.h"

namespace brakmoor {

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
  const float halfHeight = std::tan(fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f);
  const Vector3 local{(viewport.x * 2 - 1) * halfHeight * aspect, (viewport.y * 2 - 1) * halfHeight, 1};
  const Quaternion rotation = transform().rotation();
  const Vector3 direction = (rotation * local).normalized();
  return {transform().position() + rotation * (local * nearClipPlane), direction};
}

}  // namespace brakmoor
