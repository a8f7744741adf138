#pragma once
// An articulated figure made of primitives (torso, head, arms, legs, headgear, boots), drawn
// for a character and posed by the animation controller on its object: the current state's
// name chooses a pose and the state's clock moves it (walk and sprint cycles, the recoil of a
// shot, the arc of a throw, the fall of a death). The figure changes nothing in the game.

#include <string>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace brakmoor {

enum class FigurePose : std::uint8_t {
  Idle, Walk, Sprint, Crouch, CrouchWalk, Aim, Fire, CrouchFire, Reload, Throw, Hit, Death,
};

enum class Headgear : std::uint8_t { None, Helmet, GasMask, Cap };

struct FigureLook {
  Color jacket{0.3f, 0.35f, 0.2f, 1};
  Color trousers{0.25f, 0.28f, 0.18f, 1};
  Color skin{0.8f, 0.65f, 0.5f, 1};
  Color headgearColor{0.25f, 0.3f, 0.2f, 1};
  Color boots{0.12f, 0.1f, 0.08f, 1};
  Headgear headgear = Headgear::Helmet;
  float height = 1.8f;  // standing, feet on the object's origin
};

class Figure final : public Component {
 public:
  FigureLook look;
  // Animation state name to pose; a state not listed is drawn as Idle.
  std::vector<std::pair<std::string, FigurePose>> poses;
  int layer = 0;
  // A float parameter of the animation controller that raises (positive) or lowers the
  // arms that hold the rifle, in degrees less `aimOffset`; none when empty.
  std::string aimParameter;
  float aimOffset = 0;

  FigurePose PoseOf(const std::string& state) const {
    for (const auto& [name, pose] : poses)
      if (name == state) return pose;
    return FigurePose::Idle;
  }
};

// How an effect object is drawn beside its primitive mesh: a streak behind a bullet, a flash
// that grows and fades, a trail of smoke behind a missile, sparks flying from where it began.
enum class EffectKind : std::uint8_t { Tracer, Flash, Trail, Sparks };

class EffectLook final : public Component {
 public:
  EffectLook() = default;
  EffectLook(EffectKind k, Color c, float len, float s) : kind(k), color(c), length(len), seconds(s) {}
  EffectKind kind = EffectKind::Flash;
  Color color{1, 0.8f, 0.4f, 1};
  float length = 1;      // a tracer's or trail's length; a flash's or the sparks' reach
  float seconds = 0.3f;  // how long a flash grows or sparks fly
  double born = -1;      // game time of its first frame (set when first drawn)

 protected:
  void OnStart() override;
};

}  // namespace brakmoor
