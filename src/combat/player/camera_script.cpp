/*
 * Places and pitches the player's camera once per frame. OnCreate gathers the player and its
 * parts, and without a player or a look target OnLateFrame does nothing. The position is set in
 * world space along the player's axes, whereas the pitch is local, so turning left and right comes
 * from the parent.
 */
#include "combat/player/camera_script.h"

#include <algorithm>

#include "combat/player/fixed_touch_field.h"
#include "combat/player/player_animation.h"
#include "combat/player/player_movement.h"
#include "platform/device.h"
#include "platform/physics/physics_world.h"
#include "platform/time.h"
#include "platform/world.h"

namespace brakmoor {

void CameraScript::OnCreate() {
  SceneObject* p = world().FindTagged("Player");
  if (!p) return;
  player = Ref<SceneObject>(p);
  playerMovement = Ref<PlayerMovement>(p->FindComponent<PlayerMovement>());
  if (Transform* t = p->transform().Find("cameraLookTarget")) cameraLookTarget = Ref<SceneObject>(t->sceneObject());
  playerAnimation = Ref<PlayerAnimation>(p->FindComponent<PlayerAnimation>());
  touchField = Ref<FixedTouchField>(p->FindComponentBelow<FixedTouchField>(true));
}

void CameraScript::OnLateFrame() {
  if (!player || !cameraLookTarget) return;
  const Transform& pt = player->transform();
  const Vector3 target = cameraLookTarget->transform().position();
  const Vector3 forward = pt.forward(), up = pt.up(), right = pt.right();

  Vector3 desired = target + forward * cameraOffSet.z + up * cameraOffSet.y + right * cameraOffSet.x;
  // The wall test starts at the offset's height, half a unit behind the target.
  const Vector3 origin = target + up * cameraOffSet.y - forward * 0.5f;
  // The player's own volumes do not stop its camera.
  QueryOptions options;
  options.ignore = player.get();
  if (auto hit = device().Subsystem<PhysicsWorld>().CastSegment(origin, desired, options))
    desired = {hit->point.x + hit->normal.x * kWallGap, desired.y, hit->point.z + hit->normal.z * kWallGap};
  transform().SetPosition(desired);

  const float dragY = touchField ? touchField->TouchDist.y : 0;
  rotationY = std::clamp(rotationY + dragY * time().deltaTime * -4.0f, -kPitchLimit, kPitchLimit);
  transform().SetLocalRotation(Quaternion::Euler(rotationY, 0, 0));
  if (playerAnimation) playerAnimation->AimAngle(-rotationY);
}

}  // namespace brakmoor
