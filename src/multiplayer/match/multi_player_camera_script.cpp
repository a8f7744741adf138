/*
 * Follows the avatar as the lobby camera does and adds two things: a pull-back once the avatar has
 * died, and an aim angle driven by the look field's vertical drag.
 */
#include "multiplayer/match/multi_player_camera_script.h"

#include <algorithm>

#include "combat/player/camera_script.h"
#include "combat/player/fixed_touch_field.h"
#include "multiplayer/match/multi_player_health.h"
#include "multiplayer/match/multi_player_animation.h"
#include "platform/scene_object.h"
#include "platform/time.h"

namespace brakmoor {

void MultiPlayerCameraScript::OnStart() {
  aimAngelRotationY = kAimOffset;
  if (playerAnimation) playerAnimation->AimAngle(kAimOffset);
}

void MultiPlayerCameraScript::OnLateFrame() {
  if (const auto* health = player ? player->FindComponent<MultiPlayerHealth>() : nullptr; health && health->playerDied)
    PullBackFromBody(cameraOffSet, rotationY, time().deltaTime);
  LobbyPlayerCameraScript::OnLateFrame();
  const float dragY = touchField ? touchField->TouchDist.y : 0;
  // A drag of 10 in a 0.02 s frame turns the aim by 0.8 degrees. The clamp applies before the
  // offset, so the animation's upper limit lies 2.25 above kPitchLimit.
  aimAngelRotationY = std::clamp(aimAngelRotationY + dragY * time().deltaTime * 4, -kPitchLimit, kPitchLimit);
  if (playerAnimation) playerAnimation->AimAngle(aimAngelRotationY + kAimOffset);
}

}  // namespace brakmoor
