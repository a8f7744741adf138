#pragma once
// A match avatar's controls: the slot bar (a slot button sends the switch to every copy, so
// each device shows the weapon in hand), the members-and-kills label, the name label above
// the avatar, pause and leaving the match.

#include <cstdint>

#include "combat/weapons/player_ui.h"
#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class SceneObject;
class Image;
class Label;
class MultiPlayerAnimation;
class MultiPlayerAttack;
class MultiPlayerMovement;
class MultiPlayerWeaponManager;

class MultiPlayerUI : public Component {
 public:
  Ref<MultiPlayerMovement> playerMovement;
  Ref<MultiPlayerAttack> playerAttack;
  Ref<MultiPlayerWeaponManager> weaponManager;
  Ref<MultiPlayerAnimation> playerAnimation;
  Player_WeaponUI weaponUI;
  Color ActiveBackground, InactiveBackground, ActiveImage, InactiveImage;
  Ref<Label> PlayerInRoom, PlayerTeamText;
  Ref<Image> Knob;
  Ref<SceneObject> PauseScreen;
  float zPosition = 0;

  static constexpr float kBazookaViewForward = -1.55f;

  // Slot buttons.
  void TriggerChangeWeapon(std::int32_t index);
  // The switch on every copy.
  void ChangeWeapon(std::int32_t mount);
  void Pause();
  void Resume();
  void LeaveRoom();
  void Disconnected() { LeaveRoom(); }

  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void ShowControls(bool on);
  bool owned_ = false;
  bool started_ = false, switchedBeforeStart_ = false;
};

}  // namespace brakmoor
