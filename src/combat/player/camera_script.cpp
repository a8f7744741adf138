/*
 * Keeps the camera behind the player and out of walls. OnCreate looks up the tagged player and its
 * parts; without a player or look target, OnLateFrame does nothing. FollowPlayer places the camera
 * and returns the clamped pitch, which rotationY carries into the next frame.
 */
#include "combat/player/camera_script.h"

#include <algorithm>

#include "combat/player/fixed_touch_field.h"
#include "combat/player/player_animation.h"
#include "combat/player/player_health.h"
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

void PullBackFromBody(Vector3& offset, float& pitch, float deltaTime) {
  // Closes a share of the remaining gap, so the motion slows as it nears the goal: a 0.02 s frame
  // covers 5% of it. The cap at 1 stops frames longer than 0.4 s from overshooting.
  const float k = std::min(1.0f, deltaTime * 2.5f);
  offset = offset + (CameraScript::kBodyViewOffset - offset) * k;
  pitch += (CameraScript::kBodyViewPitch - pitch) * k;
}

void CameraScript::OnLateFrame() {
  if (!player || !cameraLookTarget) return;
  // Runs before FollowPlayer so that the new offset and pitch count in this same frame.
  if (const auto* health = player->FindComponent<PlayerHealth>(); health && health->playerDied)
    PullBackFromBody(cameraOffSet, rotationY, time().deltaTime);
  rotationY = FollowPlayer(transform(), *player, cameraLookTarget->transform().position(), cameraOffSet, 0.5f,
                           rotationY, touchField.get());
  // Positive pitch looks down, so the sign is flipped for the aim.
  if (playerAnimation) playerAnimation->AimAngle(-rotationY);
}

float FollowPlayer(Transform& camera, const SceneObject& player, Vector3 lookTarget, Vector3 offset, float pullBack,
                   float pitch, const FixedTouchField* touchField) {
  const Transform& pt = player.transform();
  const Vector3 forward = pt.forward(), up = pt.up(), right = pt.right();
  Vector3 desired = lookTarget + forward * offset.z + up * offset.y + right * offset.x;
  // Starts at the camera's own height, so the segment to the desired place runs level when the
  // player stands upright.
  const Vector3 origin = lookTarget + up * offset.y - forward * pullBack;
  QueryOptions options;
  options.ignore = &player;
  // Only x and z come from the wall, moved off it along its normal; the height stays as desired.
  if (auto hit = Device::Current().Subsystem<PhysicsWorld>().CastSegment(origin, desired, options))
    desired = {hit->point.x + hit->normal.x * CameraScript::kWallGap, desired.y,
               hit->point.z + hit->normal.z * CameraScript::kWallGap};
  camera.SetPosition(desired);
  const float dragY = touchField ? touchField->TouchDist.y : 0;
  // A drag of 10 in a 0.02 s frame changes the pitch by -0.8 degrees.
  pitch = std::clamp(pitch + dragY * Device::Current().time().deltaTime * -4.0f, -CameraScript::kPitchLimit,
                     CameraScript::kPitchLimit);
  camera.SetLocalRotation(Quaternion::Euler(pitch, 0, 0));
  return pitch;
}

}  // namespace brakmoor
