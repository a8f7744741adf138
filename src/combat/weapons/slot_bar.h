#pragma once
// The weapon slot bar that the player's controls and a match avatar's controls share: the look
// of the chosen entry, which entries are offered (a rifle equipped twice shows once; the
// bazooka slot only while missiles remain), and the switch itself: the rifle or the bazooka
// shown, the slot's damage and fire rate taken, the stance controls and joystick shown or hidden
// and the camera brought closer for the bazooka.

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class Image;
class Joystick;
class Label;
class SlotAttack;
class WeaponManager;

struct Player_WeaponUIGroup {
  Ref<Image> Background, Frame, UIImage;
  Ref<Label> ClipSize, Amount;
};
struct Player_WeaponUI {
  std::vector<Player_WeaponUIGroup> Item;  // slots 0 to 3
};

class SlotBar : public Component {
 public:
  Player_WeaponUI weaponUI;
  Color ActiveBackground, InactiveBackground, ActiveImage, InactiveImage;
  float zPosition = 0;  // the standing camera offset's forward component at start

  static constexpr float kBazookaViewForward = -1.55f;

 protected:
  // Refused on the slot in hand, while reloading and while a throw runs.
  static bool Refused(SlotAttack& attack, std::int32_t mount);
  // The chosen entry active, every other one inactive (all of them for a mount outside 0 to 3).
  void Paint(std::int32_t mount);
  // Slot 0 to 3 into the hand; `standForward` is the standing camera offset's forward component
  // (null: no camera to move), `stick` the movement joystick.
  void Switch(std::int32_t mount, SlotAttack& attack, WeaponManager& weapons, float* standForward, Joystick* stick);
  // Hides entries 1 and 2 where they repeat a rifle of an earlier slot.
  void HideRepeatedRifles();
  // Each rifle entry shows the picture of the rifle equipped in its slot.
  void ShowRiflePictures();
  // The bazooka entry is shown exactly while missiles remain.
  void ShowBazookaSlot();
};

}  // namespace brakmoor
