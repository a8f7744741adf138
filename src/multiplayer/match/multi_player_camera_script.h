#pragma once
// A match avatar's camera, shown on its owner's device: placed as the lobby camera is (behind
// the look target, pulled in front of walls, pitched by the look field within +-26 degrees),
// and moving the aim angle of the avatar's animation with the same drag.

#include "multiplayer/lobby_player.h"

namespace brakmoor {

class MultiPlayerAnimation;

class MultiPlayerCameraScript : public LobbyPlayerCameraScript {
 public:
  float aimAngelRotationY = 2.25f;
  Ref<MultiPlayerAnimation> playerAnimation;

  static constexpr float kAimOffset = 2.25f;

 protected:
  void OnStart() override;
  void OnLateFrame() override;
};

}  // namespace brakmoor
