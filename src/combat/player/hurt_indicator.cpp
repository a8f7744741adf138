/*
 * Turns hits and low health into the opacity of four screen edges. Hurt stores a weight per edge
 * and the time of the hit, HitStrength fades those weights on the unscaled clock, and OnFrame
 * draws the stronger of that and the low-health pulse that ShowHealth switches on.
 */
#include "combat/player/hurt_indicator.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/scene_object.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"

namespace brakmoor {

void HurtIndicator::Hurt(std::optional<Vector3> from) {
  // Full weight on every edge stays in force when there is no point, no camera, or no sideways or
  // forward distance to take a direction from.
  weight_.fill(1);
  if (from && camera) {
    // The hit's direction on the ground, as the view faces: ahead is up the screen.
    const Vector3 local = camera->transform().rotation().inverse() * (*from - camera->transform().position());
    const float length = std::hypot(local.x, local.z);
    if (length > 1e-3f) {
      const float ahead = local.z / length, right = local.x / length;
      // A hit at local (3, 0, 4) has length 5, so Top gets 0.8, Right 0.6, Bottom and Left 0.
      weight_[Top] = std::max(0.0f, ahead);
      weight_[Bottom] = std::max(0.0f, -ahead);
      weight_[Right] = std::max(0.0f, right);
      weight_[Left] = std::max(0.0f, -right);
    }
  }
  hurtAt_ = time().unscaledTime;
  OnFrame();
}

void HurtIndicator::ShowHealth(float health) { low_ = health > 0 && health < kLowHealth; }

float HurtIndicator::HitStrength(Edge edge) const {
  if (hurtAt_ < 0) return 0;
  const double age = time().unscaledTime - hurtAt_;
  const float fade = std::clamp(1.0f - static_cast<float>(age) / kFadeSeconds, 0.0f, 1.0f);
  return weight_[static_cast<std::size_t>(edge)] * fade;
}

void HurtIndicator::OnFrame() {
  // The warning pulses about once a second, like a heartbeat.
  const float pulse = low_ ? 0.35f + 0.25f * std::sin(static_cast<float>(time().unscaledTime) * 6.3f) : 0;
  for (int e = 0; e < 4; ++e) {
    Image* image = edges[static_cast<std::size_t>(e)].get();
    if (!image) continue;
    // The larger value wins, not the sum: a fresh full hit gives 0.85 and hides the pulse, which
    // swings between 0.1 and 0.6.
    const float a = std::clamp(std::max(HitStrength(static_cast<Edge>(e)) * 0.85f, pulse), 0.0f, 1.0f);
    const bool on = a > 0.01f;
    SceneObject& o = image->sceneObject();
    if (o.activeFlag() != on) o.SetActive(on);
    image->color = {0.85f, 0.05f, 0.03f, a};
  }
  if (Label* l = warning.get(); l && l->sceneObject().activeFlag() != low_) l->sceneObject().SetActive(low_);
}

}  // namespace brakmoor
