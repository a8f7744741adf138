#include "combat/player/crosshair.h"

#include "combat/projectiles/projectile_hits.h"
#include "combat/weapons/slot_attack.h"
#include "platform/camera.h"
#include "platform/device.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/physics/physics_world.h"
#include "platform/scene_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_rect.h"

namespace brakmoor {

void Crosshair::OnCreate() {
  if (!image) image = Ref<Image>(sceneObject().FindComponent<Image>());
  if (!isTarget) isTarget = [](const SceneObject& o) { return o.HasTag(kEnemyTag); };
}

void Crosshair::OnLateFrame() {
  const SlotAttack* shooter = attack.get();
  const Camera* view = camera.get();
  Vector3 from, direction;
  if (!shooter || !view || !shooter->ShotLine(&from, &direction)) return;
  // The same line the shot takes: the shooter's own volumes and triggers do not stop it, and
  // what is flying (bullets, the shot just fired) is looked through.
  QueryOptions options;
  options.ignore = &shooter->sceneObject();
  const PhysicsWorld& physics = device().Subsystem<PhysicsWorld>();
  Aim a;
  a.point = from + direction * kReach;
  float gone = 0;
  for (int i = 0; i < 8 && gone < kReach; ++i) {
    const auto hit = physics.CastRay(from + direction * gone, direction, kReach - gone, options);
    if (!hit) break;
    if (hit->sceneObject().FindComponent<PhysicsBody>()) {
      gone += hit->distance + 0.05f;
      continue;
    }
    a.point = hit->point;
    a.meets = true;
    a.onTarget = isTarget(hit->sceneObject());
    break;
  }
  const Vector3 v = view->WorldToViewport(a.point);
  a.viewport = v.z > 0 ? Vector2{v.x, v.y} : Vector2{0.5f, 0.5f};
  aim_ = a;

  if (image) image->color = a.onTarget ? onTargetColor : color;
  // Placed by its centre at that point of the canvas.
  if (auto* rect = sceneObject().FindComponent<UiRect>())
    if (const Canvas* canvas = CanvasOf(sceneObject())) {
      const ScreenRect screen = canvas->screenRect();
      rect->anchorMin = rect->anchorMax = {0, 0};
      rect->pivot = {0.5f, 0.5f};
      rect->anchorOffset = {a.viewport.x * screen.width(), a.viewport.y * screen.height()};
    }
}

}  // namespace brakmoor
