#pragma once
// The stat components of the consumable models (medicine kit, knife, grenade, bazooka): a
// clip size each, and no behaviour.

#include <cstdint>

#include "combat/weapons/consumable_table.h"
#include "platform/component.h"

namespace brakmoor {

class ConsumableState : public Component {
 public:
  std::int32_t clipSize = 0;
};

template <Consumable Kind>
class ConsumableStateOf final : public ConsumableState {
 public:
  static constexpr Consumable kKind = Kind;
};

using medicineKitState = ConsumableStateOf<Consumable::MedicineKit>;
using knifeState = ConsumableStateOf<Consumable::Knife>;
using grenadeState = ConsumableStateOf<Consumable::Grenade>;
using bazookaState = ConsumableStateOf<Consumable::Bazooka>;

}  // namespace brakmoor
