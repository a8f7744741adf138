/*
 * Answers questions about a rifle by joining its constant catalogue row with the live hub: the
 * row's member pointers say which hub field to read, and ak101 and ak102, whose rifle and price
 * pointers are null, are told apart by index.
 */
#include "state/rifle_catalogue.h"

namespace brakmoor {

RifleStats StatsOf(const GameManager& hub, int weaponIndex) {
  const RifleRow* row = RifleRowOf(weaponIndex);
  if (!row) return {};
  if (row->storeRifle) {
    const StoreRifle& r = hub.*row->storeRifle;
    return {r.damage, r.fireRate, r.clipSize};
  }
  if (weaponIndex == 0) return {hub.ak101.damage, hub.ak101.fireRate, hub.ak101.clipSize};
  return {hub.ak102.damage, hub.ak102.fireRate, hub.ak102.clipSize};
}

bool Owned(const GameManager& hub, int weaponIndex) {
  const RifleRow* row = RifleRowOf(weaponIndex);
  if (!row) return false;
  // Count must be tested first, as it marks ak101 and names no family to look up.
  return row->stat == Stat::Count || hub.*FamilyOf(row->stat).mirror == 1;
}

std::int32_t PriceOf(const GameManager& hub, int weaponIndex) {
  const RifleRow* row = RifleRowOf(weaponIndex);
  if (!row) return 0;
  if (row->price) return hub.*row->price;
  return weaponIndex == 0 ? hub.ak101.ak101diamond : hub.ak102.ak102diamond;
}

const RifleRow* RifleOfPurchaseIndex(std::int32_t purchaseIndex) {
  // Skipping rows with 0 keeps a purchase index of 0 from matching ak101.
  for (const RifleRow& row : RifleRows())
    if (row.purchaseIndex != 0 && row.purchaseIndex == purchaseIndex) return &row;
  return nullptr;
}

}  // namespace brakmoor
