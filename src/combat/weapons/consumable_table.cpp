/*
 * Maps each consumable to its stat component's name and its two hub counts, through pointers to
 * members.
 */
#include "combat/weapons/consumable_table.h"

#include <array>

#include "state/game_manager.h"

namespace brakmoor {
namespace {

using GM = GameManager;
// Rows must follow the order of the Consumable enum, because ConsumableRowOf uses the enum value
// as the index.
const std::array<ConsumableRow, 4> kConsumables{{
    {"medicineKitState", &GM::MedAmount, &GM::medicineInitialize},
    {"knifeState", &GM::KnifeAmount, &GM::knifeInitialize},
    {"grenadeState", &GM::GrenadeAmount, &GM::grenadeInitialize},
    {"bazookaState", &GM::BazookaAmount, &GM::bazookaInitialize},
}};

}  // namespace

const ConsumableRow& ConsumableRowOf(Consumable c) { return kConsumables[static_cast<std::size_t>(c)]; }

}  // namespace brakmoor
