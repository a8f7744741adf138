#pragma once
// Being hurt, on the screen: a red edge that flashes on the side the hit came from (the top
// for a shooter ahead, the bottom for one behind) and fades, and below a low health a red
// edge all round that pulses, with a warning line.

#include <array>
#include <optional>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class Camera;
class Image;
class Label;

class HurtIndicator : public Component {
 public:
  enum Edge { Top, Bottom, Left, Right };
  std::array<Ref<Image>, 4> edges;  // by Edge; each object hidden while its edge is clear
  Ref<Label> warning;               // the low-health line
  Ref<Camera> camera;               // directions are taken as this view sees them

  static constexpr float kFadeSeconds = 1.2f;
  static constexpr float kLowHealth = 30;

  // A hit from `from` (a point in the world); without one, every edge.
  void Hurt(std::optional<Vector3> from);
  // The health now: the warning shows below kLowHealth while alive.
  void ShowHealth(float health);

  // How strongly each edge shows the last hit now, 0..1.
  float HitStrength(Edge edge) const;
  bool warningShown() const { return low_; }

 protected:
  void OnFrame() override;

 private:
  std::array<float, 4> weight_{};  // of the last hit, by edge
  double hurtAt_ = -1;             // unscaled time of the last hit
  bool low_ = false;
};

}  // namespace brakmoor
