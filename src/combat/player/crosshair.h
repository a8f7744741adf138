#pragma once
// The crosshair: drawn where a shot fired this frame would land, which is on the view's
// centre line for anything but the nearest things (the bullet leaves the muzzle, beside the
// camera, along that line). It turns red while that shot would meet a target: an enemy in a
// level, an opponent in a match.

#include <functional>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class Camera;
class Image;
class SceneObject;
class SlotAttack;

class Crosshair : public Component {
 public:
  Ref<SlotAttack> attack;  // whose shot it shows
  Ref<Camera> camera;      // the view it is drawn in
  Ref<Image> image;        // its own picture, tinted
  Color color{1, 1, 1, 0.9f};
  Color onTargetColor{1, 0.15f, 0.1f, 1};
  // Whether a volume's object is something to shoot at; by default what is tagged "Enemy".
  std::function<bool(const SceneObject&)> isTarget;

  // How far a bullet flies before it is removed.
  static constexpr float kReach = 350;

  // Where this frame's shot lands (the end of its reach when it meets nothing), where that
  // shows in the view (0..1 from the bottom left) and whether it meets a target.
  struct Aim {
    Vector3 point;
    bool meets = false;
    bool onTarget = false;
    Vector2 viewport{0.5f, 0.5f};
  };
  const Aim& aim() const { return aim_; }

 protected:
  void OnCreate() override;
  // After the camera has followed the player this frame.
  void OnLateFrame() override;

 private:
  Aim aim_;
};

}  // namespace brakmoor
