#pragma once
// The weapon slot bar of the game-play interface: switching between the three rifle slots
// and the bazooka slot, the look of the chosen entry, and which entries are offered (a
// rifle equipped twice shows once; the bazooka slot only while missiles remain).

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class Image;
class Label;
class PlayerAnimation;
class PlayerAttack;
class PlayerMovement;
class WeaponManager;

struct Player_WeaponUIGroup {
  Ref<Image> Background, Frame, UIImage;
  Ref<Label> ClipSize, Amount;
};
struct Player_WeaponUI {
  std::vector<Player_WeaponUIGroup> Item;  // slots 0 to 3
};

class PlayerUI : public Component {
 public:
  Ref<PlayerAttack> playerAttack;
  Ref<WeaponManager> weaponManager;
  Ref<PlayerMovement> playerMovement;
  Ref<PlayerAnimation> playerAnimation;
  Player_WeaponUI weaponUI;
  Color ActiveBackground, InactiveBackground, ActiveImage, InactiveImage;
  float zPosition = 0;

  static constexpr float kBazookaViewForward = -1.55f;

  void ChangeWeapon(std::int32_t mount);

  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  void ShowControls(bool on);
};

}  // namespace brakmoor
