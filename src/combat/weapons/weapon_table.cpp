/*
 * Holds two fixed tables, one of rifles and one of consumables, and answers lookups into them. A
 * row's place is its key: the weapon index for rifles, the Consumable value for consumables, so
 * reordering rows changes what every stored index means. Lookups return pointers or references
 * into static tables, which callers may keep but not free.
 */
#include "combat/weapons/weapon_table.h"

#include "state/game_manager.h"

namespace brakmoor {
namespace {

// Each hub member gets its own small reader, so rows can share one function pointer type even if
// the records differ in type.
template <auto Member>
RifleStats Read(const GameManager& hub) {
  const auto& r = hub.*Member;
  return {r.damage, r.fireRate, r.clipSize};
}

using GM = GameManager;
using S = FireSound;
// Row 0 is ak101 and row 16 is smgmk1. The sound is chosen per row and need not match the rifle's
// name: row 9, carbinem4, uses PlayM16A1. A row left out would still compile, leaving a last row
// with a null reader.
constexpr std::array<RifleRow, kRifleCount> kRifles{{
    {"ak101state", "ak101", S::RifleState1, &Read<&GM::ak101>},
    {"ak102state", "ak102", S::RifleState1, &Read<&GM::ak102>},
    {"m4oa3state", "m4oa3", S::RifleState5, &Read<&GM::m4oa3>},
    {"ak105state", "ak105", S::RifleState1, &Read<&GM::ak105>},
    {"ar15state", "ar15", S::RifleState3, &Read<&GM::ar15>},
    {"m27iarstate", "m27iar", S::RifleState2, &Read<&GM::m27iar>},
    {"fnscarhstate", "fnScarh", S::RifleState2, &Read<&GM::fnScarh>},
    {"ak74mstate", "ak74m", S::PlayCarbineM4, &Read<&GM::ak74m>},
    {"ak74ustate", "ak74u", S::PlayCarbineM4, &Read<&GM::ak74u>},
    {"carbineM4state", "carbinem4", S::PlayM16A1, &Read<&GM::carbinem4>},
    {"modernassaultriflestate", "modernassaultrifle", S::PlayCarbineM4, &Read<&GM::modernassaultrifle>},
    {"m16a1state", "m16a1", S::PlayM16A1, &Read<&GM::m16a1>},
    {"m16a2state", "m16a2", S::PlayM16A1, &Read<&GM::m16a2>},
    {"m16a3state", "m16a3", S::PlayM16A1, &Read<&GM::m16a3>},
    {"m16a4state", "m16a4", S::PlayM16A1, &Read<&GM::m16a4>},
    {"italianmachinegunstate", "italianmachinegun", S::PlayItalianMachineGun, &Read<&GM::italianmachinegun>},
    {"smgmk1state", "smgmk1", S::PlaySmgSfx, &Read<&GM::smgmk1>},
}};

// Each row pairs the owned count with the carried count, in the order of the Consumable enum.
const std::array<ConsumableRow, 4> kConsumables{{
    {"medicineKitState", &GM::MedAmount, &GM::medicineInitialize},
    {"knifeState", &GM::KnifeAmount, &GM::knifeInitialize},
    {"grenadeState", &GM::GrenadeAmount, &GM::grenadeInitialize},
    {"bazookaState", &GM::BazookaAmount, &GM::bazookaInitialize},
}};

}  // namespace

std::string_view OperationOf(FireSound s) {
  switch (s) {
    case S::RifleState1:
      return "RifleState1";
    case S::RifleState2:
      return "RifleState2";
    case S::RifleState3:
      return "RifleState3";
    case S::RifleState5:
      return "RifleState5";
    case S::PlayCarbineM4:
      return "PlayCarbineM4";
    case S::PlayM16A1:
      return "PlayM16A1";
    case S::PlayItalianMachineGun:
      return "PlayItalianMachineGun";
    case S::PlaySmgSfx:
      return "PlaySmgSfx";
  }
  // Reached only by a value that is not one of the enumerators; the result is then empty.
  return {};
}

const std::array<RifleRow, kRifleCount>& RifleRows() { return kRifles; }

const RifleRow* RifleRowOf(int weaponIndex) {
  if (weaponIndex < 0 || weaponIndex >= kRifleCount) return nullptr;
  return &kRifles[static_cast<std::size_t>(weaponIndex)];
}

// The index is not checked, so the argument has to be one of the four enumerators.
const ConsumableRow& ConsumableRowOf(Consumable c) { return kConsumables[static_cast<std::size_t>(c)]; }

}  // namespace brakmoor
