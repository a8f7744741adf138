#pragma once
// A match avatar's controls: the single-player slot bar, where a slot button sends the switch
// to every copy so that each device shows the weapon in hand; the members-and-kills label, the
// name label above the avatar, pause and leaving the match.

#include <cstdint>

#include "combat/weapons/slot_bar.h"

namespace brakmoor {

class SceneObject;
class Image;
class Label;
class MultiPlayerAnimation;
class MultiPlayerAttack;
class MultiPlayerMovement;
class MultiPlayerWeaponManager;

class MultiPlayerUI : public SlotBar {
 public:
  Ref<MultiPlayerMovement> playerMovement;
  Ref<MultiPlayerAttack> playerAttack;
  Ref<MultiPlayerWeaponManager> weaponManager;
  Ref<MultiPlayerAnimation> playerAnimation;
  Ref<Label> PlayerInRoom, PlayerTeamText;
  Ref<Image> Knob;
  Ref<SceneObject> PauseScreen;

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
  bool owned_ = false;
  bool started_ = false, switchedBeforeStart_ = false;
};

}  // namespace brakmoor
