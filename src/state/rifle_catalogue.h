#pragma once
// The seventeen rifles by weapon index (0 ak101 to 16 smgmk1), one row each: the hub member
// and its record file, what the record always holds, the ownership statistic, how the store
// sells it, and how the rifle's model and shots are named. Every other table of rifles in the
// game is read from this one.

#include <array>
#include <cstdint>
#include <string_view>

#include "state/game_manager.h"
#include "state/statistic_families.h"

namespace brakmoor {

inline constexpr int kRifleCount = 17;
inline constexpr std::string_view kWeaponFolder = "/Wep";
inline constexpr std::int32_t kAk102DiamondPrice = 1500;

enum class Currency { Diamonds, Gold };

// What a rifle's hub member holds for combat and for the store's labels.
struct RifleStats {
  float damage = 0;
  float fireRate = 0;
  std::int32_t clipSize = 0;
};

struct RifleRow {
  std::string_view name;         // the hub member; also names the rifle's model and store objects
  std::string_view title;        // what the store and the equipped slots show
  std::string_view recordClass;  // its save record
  std::string_view fileName;     // inside kWeaponFolder
  // What the record always holds (ak101's follow from its level instead).
  float damage, fireRate, reload;
  std::int32_t clipSize;
  void (GameManager::*save)();  // the hub's wrappers of the record
  void (GameManager::*load)();
  StoreRifle GameManager::*storeRifle;  // the fifteen store rifles; ak101 and ak102 have types of their own
  Stat stat;                            // the ownership statistic; Stat::Count for ak101, always owned
  std::int32_t purchaseIndex;           // the item a gold payment names; 0 for none
  Currency currency;
  std::int32_t GameManager::*price;  // the store price on the hub; ak101 and ak102 are priced by their records
  std::string_view statComponent;    // the stat component on the rifle's model
  std::string_view fireSound;        // the character's sound operation for its shots
  bool loopingFire;                  // a loop started by the first shot of a press, else one clip per shot
};

namespace rifle_catalogue_detail {
using G = GameManager;
using C = Currency;
inline constexpr std::array<RifleRow, kRifleCount> kRows = {{
    {"ak101", "AK-101", "WeaponAk101Data", "/WEP4KI0I.dat", 0, 0, 0, 0, &G::SaveWeaponAk101Data,
     &G::LoadWeaponAk101Data, nullptr, Stat::Count, 0, C::Diamonds, nullptr, "ak101state", "RifleState1", false},
    {"ak102", "AK-102", "WeaponAk102Data", "/WEP4KI0Z.dat", 50, 1.5f, 3, 18, &G::SaveWeaponAk102Data,
     &G::LoadWeaponAk102Data, nullptr, Stat::ak102, 0, C::Diamonds, nullptr, "ak102state", "RifleState1", false},
    {"m4oa3", "M4OA3", "WeaponM4OA3Data", "/WEPMA04E.dat", 50, 1.5f, 3, 25, &G::SaveWeaponM4oA3Data,
     &G::LoadWeaponM4OA3Data, &G::m4oa3, Stat::m4oa3, 8, C::Diamonds, &G::m4oa3Gold, "m4oa3state", "RifleState5",
     false},
    {"ak105", "AK-105", "WeaponAk105Data", "/WEP4KI0S.dat", 80, 3, 2.5f, 27, &G::SaveWeaponAk105Data,
     &G::LoadWeaponAk105Data, &G::ak105, Stat::ak105, 9, C::Diamonds, &G::ak105Gold, "ak105state", "RifleState1",
     false},
    {"ar15", "AR-15", "WeaponAR15Data", "/WEP412IS.dat", 80, 4, 2.5f, 25, &G::SaveWeaponAR15Data,
     &G::LoadWeaponAR15Data, &G::ar15, Stat::ar15, 10, C::Gold, &G::ar15Gold, "ar15state", "RifleState3", false},
    {"m27iar", "M27 IAR", "WeaponM27IARData", "/WEPMZL1412.dat", 80, 3, 2, 30, &G::SaveWeaponM27IARData,
     &G::LoadWeaponM27IARData, &G::m27iar, Stat::m27iar, 11, C::Gold, &G::m27iarGold, "m27iarstate", "RifleState2",
     false},
    {"fnScarh", "FN SCAR-H", "WeaponFnScarHData", "/WEPFN5C412H.dat", 110, 5, 2, 35, &G::SaveWeaponFnScarHData,
     &G::LoadWeaponFnScarHData, &G::fnScarh, Stat::fnscarh, 12, C::Gold, &G::fnScarhGold, "fnscarhstate",
     "RifleState2", false},
    {"ak74m", "AK-74M", "WeaponAK74MData", "/WEP4k7AM.dat", 110, 6, 2.5f, 35, &G::SaveWeaponAK74MData,
     &G::LoadWeaponAK74MData, &G::ak74m, Stat::ak74m, 13, C::Gold, &G::ak74mGold, "ak74mstate", "PlayCarbineM4",
     true},
    {"ak74u", "AK-74U", "WeaponAK74UData", "/WEP4k7AU.dat", 110, 5.5f, 2.5f, 35, &G::SaveWeaponAK74UData,
     &G::LoadWeaponAK74UData, &G::ak74u, Stat::ak74u, 14, C::Gold, &G::ak74uGold, "ak74ustate", "PlayCarbineM4",
     true},
    {"carbinem4", "CARBINE M4", "WeaponCarbineM4Data", "/WEPC412131N3.dat", 150, 8, 2, 50,
     &G::SaveWeaponCarbineM4Data, &G::LoadWeaponCarbineM4Data, &G::carbinem4, Stat::carbinem4, 15, C::Gold,
     &G::carbinem4Gold, "carbineM4state", "PlayM16A1", true},
    {"modernassaultrifle", "MODERN ASSAULT RIFLE", "WeaponModernAssaultRifleData", "/WEPM412.dat", 150, 7, 2, 50,
     &G::SaveWeaponModernAssaultRifleData, &G::LoadWeaponModernAssaultRifleData, &G::modernassaultrifle,
     Stat::modernassaultrifle, 16, C::Gold, &G::modernassaultrifleGold, "modernassaultriflestate", "PlayCarbineM4",
     true},
    {"m16a1", "M16A1", "WeaponM16A1Data", "/WEPMIG4I.dat", 150, 7.5f, 2, 50, &G::SaveWeaponM16A1Data,
     &G::LoadWeaponM16A1Data, &G::m16a1, Stat::m16a1, 17, C::Gold, &G::m16a1Gold, "m16a1state", "PlayM16A1", true},
    {"m16a2", "M16A2", "WeaponM16A2Data", "/WEPMIG4Z.dat", 180, 10, 1.5f, 65, &G::SaveWeaponM16A2Data,
     &G::LoadWeaponM16A2Data, &G::m16a2, Stat::m16a2, 18, C::Gold, &G::m16a2Gold, "m16a2state", "PlayM16A1", true},
    {"m16a3", "M16A3", "WeaponM16A3Data", "/WEPMIG4E.dat", 180, 11, 1.5f, 65, &G::SaveWeaponM16A3Data,
     &G::LoadWeaponM16A3Data, &G::m16a3, Stat::m16a3, 19, C::Gold, &G::m16a3Gold, "m16a3state", "PlayM16A1", true},
    {"m16a4", "M16A4", "WeaponM16A4Data", "/WEPMIG4A.dat", 180, 12, 1.5f, 65, &G::SaveWeaponM16A4Data,
     &G::LoadWeaponM16A4Data, &G::m16a4, Stat::m16a4, 20, C::Gold, &G::m16a4Gold, "m16a4state", "PlayM16A1", true},
    {"italianmachinegun", "ITALIAN MACHINE GUN", "WeaponItalianMachineGunData", "/WEP174LM6.dat", 210, 14, 1.5f, 75,
     &G::SaveWeaponItalianMachineGunData, &G::LoadWeaponItalianMachineGunData, &G::italianmachinegun,
     Stat::italianmachinegun, 21, C::Gold, &G::italianmachinegunGold, "italianmachinegunstate",
     "PlayItalianMachineGun", true},
    {"smgmk1", "SMG MK1", "WeaponSMGMK1Data", "/WEP5M6MKI.dat", 210, 16, 1.5f, 75, &G::SaveWeaponSmgMk1Data,
     &G::LoadWeaponSmgMk1Data, &G::smgmk1, Stat::smgmk1, 22, C::Gold, &G::smgmk1Gold, "smgmk1state", "PlaySmgSfx",
     true},
}};
}  // namespace rifle_catalogue_detail

inline constexpr const std::array<RifleRow, kRifleCount>& RifleRows() { return rifle_catalogue_detail::kRows; }
// Null outside 0 to 16.
inline constexpr const RifleRow* RifleRowOf(int weaponIndex) {
  return weaponIndex >= 0 && weaponIndex < kRifleCount ? &RifleRows()[static_cast<std::size_t>(weaponIndex)]
                                                       : nullptr;
}

// The rifle's stats on the hub; zeros outside 0 to 16.
RifleStats StatsOf(const GameManager& hub, int weaponIndex);
// ak101 always; the others while their ownership mirror is 1.
bool Owned(const GameManager& hub, int weaponIndex);
// The store price: ak101's next upgrade and ak102 from their records, the others from the
// price record; 0 outside 0 to 16.
std::int32_t PriceOf(const GameManager& hub, int weaponIndex);
// The rifle a purchase index (8 to 22) names, or null.
const RifleRow* RifleOfPurchaseIndex(std::int32_t purchaseIndex);

}  // namespace brakmoor
