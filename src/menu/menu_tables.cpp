#include "menu/menu_tables.h"

#include <charconv>
#include <cmath>

namespace brakmoor::menu {
namespace {
using G = GameManager;

const std::array<Rifle, kRifleCount> kRifles = {{
    {"ak101", "AK-101"},
    {"ak102", "AK-102", nullptr, &G::ak102Purchased, nullptr, nullptr, nullptr, Stat::ak102, true},
    {"m4oa3", "M4OA3", &G::m4oa3, &G::m4oa3Purchased, &G::m4oa3Gold, &G::m4oa3Purchase, &G::m4oa3Verify, Stat::m4oa3,
     true},
    {"ak105", "AK-105", &G::ak105, &G::ak105Purchased, &G::ak105Gold, &G::ak105Purchase, &G::ak105Verify, Stat::ak105,
     true},
    {"ar15", "AR-15", &G::ar15, &G::ar15Purchased, &G::ar15Gold, &G::ar15Purchase, &G::ar15Verify, Stat::ar15},
    {"m27iar", "M27 IAR", &G::m27iar, &G::m27iarPurchased, &G::m27iarGold, &G::m27iarPurchase, &G::m27iarVerify,
     Stat::m27iar},
    {"fnScarh", "FN SCAR-H", &G::fnScarh, &G::fnScarhPurchased, &G::fnScarhGold, &G::fnScarhPurchase, &G::fnScarhVerify,
     Stat::fnscarh},
    {"ak74m", "AK-74M", &G::ak74m, &G::ak74mPurchased, &G::ak74mGold, &G::ak74mPurchase, &G::ak74mVerify, Stat::ak74m},
    {"ak74u", "AK-74U", &G::ak74u, &G::ak74uPurchased, &G::ak74uGold, &G::ak74uPurchase, &G::ak74uVerify, Stat::ak74u},
    {"carbinem4", "CARBINE M4", &G::carbinem4, &G::carbinem4Purchased, &G::carbinem4Gold, &G::carbinem4Purchase,
     &G::carbinem4Verify, Stat::carbinem4},
    {"modernassaultrifle", "MODERN ASSAULT RIFLE", &G::modernassaultrifle, &G::modernassaultriflePurchased,
     &G::modernassaultrifleGold, &G::modernassaultriflePurchase, &G::modernassaultrifleVerify,
     Stat::modernassaultrifle},
    {"m16a1", "M16A1", &G::m16a1, &G::m16a1Purchased, &G::m16a1Gold, &G::m16a1Purchase, &G::m16a1Verify, Stat::m16a1},
    {"m16a2", "M16A2", &G::m16a2, &G::m16a2Purchased, &G::m16a2Gold, &G::m16a2Purchase, &G::m16a2Verify, Stat::m16a2},
    {"m16a3", "M16A3", &G::m16a3, &G::m16a3Purchased, &G::m16a3Gold, &G::m16a3Purchase, &G::m16a3Verify, Stat::m16a3},
    {"m16a4", "M16A4", &G::m16a4, &G::m16a4Purchased, &G::m16a4Gold, &G::m16a4Purchase, &G::m16a4Verify, Stat::m16a4},
    {"italianmachinegun", "ITALIAN MACHINE GUN", &G::italianmachinegun, &G::italianmachinegunPurchased,
     &G::italianmachinegunGold, &G::italianmachinegunPurchase, &G::italianmachinegunVerify, Stat::italianmachinegun},
    {"smgmk1", "SMG MK1", &G::smgmk1, &G::smgmk1Purchased, &G::smgmk1Gold, &G::smgmk1Purchase, &G::smgmk1Verify,
     Stat::smgmk1},
}};

const std::array<Consumable, 4> kConsumables = {{
    {"medicine", &G::medGold, &G::MedAmount, &G::medicinePurchase, &G::medicineVerifyAmount, Stat::Medicine},
    {"knife", &G::knifeGold, &G::KnifeAmount, &G::knifePurchase, &G::knifeVerifyAmount, Stat::Knife},
    {"grenade", &G::grenadeGold, &G::GrenadeAmount, &G::grenadePurchase, &G::grenadeVerifyAmount, Stat::Grenade},
    {"bazooka", &G::bazookaGold, &G::BazookaAmount, &G::bazookaPurchase, &G::bazookaVerifyAmount, Stat::Bazooka},
}};

// The purchase index follows the backend's payment table: 1 Swat, 2 SwatGuy, 3 GasMask.
const std::array<Character, 3> kCharacters = {{
    {"swat", &G::Swat, &G::swatGold, 1, "Waiting Purchase", &G::swatPurchase, &G::swatVerify, Stat::Swat},
    {"gasMask", &G::GasMask, &G::gasMaskGold, 3, "waiting Purchase", &G::gasMaskPurchase, &G::gasMaskVerify,
     Stat::GasMask},
    {"swatGuy", &G::SwatGuy, &G::swatGuyGold, 2, "waiting Purchase", &G::swatGuyPurchase, &G::swatGuyVerify,
     Stat::SwatGuy},
}};

}  // namespace

const std::array<Rifle, kRifleCount>& Rifles() { return kRifles; }
const std::array<Consumable, 4>& Consumables() { return kConsumables; }
const std::array<Character, 3>& Characters() { return kCharacters; }

RifleStats StatsOf(const GameManager& hub, int weaponIndex) {
  if (weaponIndex == 0) return {hub.ak101.damage, hub.ak101.fireRate, hub.ak101.clipSize};
  if (weaponIndex == 1) return {hub.ak102.damage, hub.ak102.fireRate, hub.ak102.clipSize};
  if (weaponIndex < 0 || weaponIndex >= kRifleCount) return {};
  const StoreRifle& r = hub.*kRifles[static_cast<std::size_t>(weaponIndex)].record;
  return {r.damage, r.fireRate, r.clipSize};
}

bool Owned(const GameManager& hub, int weaponIndex) {
  if (weaponIndex == 0) return true;
  if (weaponIndex < 0 || weaponIndex >= kRifleCount) return false;
  return hub.*kRifles[static_cast<std::size_t>(weaponIndex)].purchased == 1;
}

std::string PlainNumber(double value) {
  if (!std::isfinite(value)) return std::to_string(value);
  char buffer[400];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, r.ptr);
}

std::string PlainNumber(float value) {
  if (!std::isfinite(value)) return std::to_string(value);
  char buffer[100];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, r.ptr);
}

}  // namespace brakmoor::menu
