#pragma once
// The stat component of each rifle model: damage per bullet, shots per second and magazine
// size, copied from the rifle's state hub record when the model is first activated. The 17
// classes differ only in their weapon index (weapon_table.h names each one and its record).

#include <cstdint>

#include "platform/component.h"

namespace brakmoor {

class RifleState : public Component {
 public:
  float damage = 0;
  float fireRate = 0;
  float reloadSpeed = 0;  // kept with the others; the reload has a fixed length
  std::int32_t clipSize = 0;

  int weaponIndex() const { return weaponIndex_; }

 protected:
  explicit RifleState(int weaponIndex) : weaponIndex_(weaponIndex) {}
  // Copies the record; without a hub the stats stay zero.
  void OnCreate() override;

 private:
  int weaponIndex_;
};

template <int WeaponIndex>
class RifleStateOf final : public RifleState {
 public:
  static constexpr int kWeaponIndex = WeaponIndex;
  RifleStateOf() : RifleState(WeaponIndex) {}
};

using ak101state = RifleStateOf<0>;
using ak102state = RifleStateOf<1>;
using m4oa3state = RifleStateOf<2>;
using ak105state = RifleStateOf<3>;
using ar15state = RifleStateOf<4>;
using m27iarstate = RifleStateOf<5>;
using fnscarhstate = RifleStateOf<6>;
using ak74mstate = RifleStateOf<7>;
using ak74ustate = RifleStateOf<8>;
using carbineM4state = RifleStateOf<9>;
using modernassaultriflestate = RifleStateOf<10>;
using m16a1state = RifleStateOf<11>;
using m16a2state = RifleStateOf<12>;
using m16a3state = RifleStateOf<13>;
using m16a4state = RifleStateOf<14>;
using italianmachinegunstate = RifleStateOf<15>;
using smgmk1state = RifleStateOf<16>;

// Adds the stat component of `weaponIndex` (0 to 16) to a rifle model; null outside.
RifleState* AddRifleState(class GameObject& model, int weaponIndex);

}  // namespace brakmoor
