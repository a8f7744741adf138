// The hub's save and load wrappers: thin calls into the store, and the copy of a loaded
// record into the hub.

#include "state/game_manager.h"
#include "state/save_records.h"

namespace brakmoor {
namespace {

// Copies a loaded record into the hub; no record leaves the hub as it was.
template <class R>
void CopyLoaded(GameManager& hub, std::optional<R> (*load)(GameManager&)) {
  // R is deduced from the return type of load, so a store function fits here if it takes the hub
  // and returns an optional record that has CopyInto. An empty optional tests false and skips the
  // copy, which means a failed load is not reported to the caller: the hub simply keeps the values
  // it had.
  if (const std::optional<R> record = load(hub)) record->CopyInto(hub);
}

}  // namespace

// Defines one save and one load member per use. All four names are spelled out because hub and
// store do not match by any pattern: LoadWeaponCarbineM4Data calls LoadWeaponCarbineData, and
// SaveEnemyState calls SaveEnemyStatatics. The first two must be declared in the class, or the
// definition does not compile. The uses take no semicolon, since the macro expands to complete
// function bodies.
#define BRAKMOOR_HUB_WRAPPERS(SaveName, LoadName, StoreSave, StoreLoad) \
  void GameManager::SaveName() { StoreSave(*this); }                    \
  void GameManager::LoadName() { CopyLoaded(*this, &StoreLoad); }

// The backend's payment steps save and reload through this pair to keep pending purchases on disk.
// A further record type needs a line in this list as well as its two declarations in the class.
BRAKMOOR_HUB_WRAPPERS(SavePurchaseData, LoadPurchaseData, PurchaseValidation::SavePurchaseData,
                      PurchaseValidation::LoadPurchaseData)
BRAKMOOR_HUB_WRAPPERS(SaveGameSetting, LoadGameSetting, SaveSystem::SaveGameSettingData,
                      SaveSystem::LoadGameSettingData)
BRAKMOOR_HUB_WRAPPERS(SaveEquipped, LoadEquipped, SaveSystem::SaveEquippedData, SaveSystem::LoadEquippedData)
BRAKMOOR_HUB_WRAPPERS(SaveChapterSelection, LoadChapterSelection, SaveSystem::SaveChapterSelectionData,
                      SaveSystem::LoadChapterSelectionData)
BRAKMOOR_HUB_WRAPPERS(SaveAllPriceData, LoadAllPriceData, SaveSystem::SaveAllPriceData, SaveSystem::LoadAllPriceData)
BRAKMOOR_HUB_WRAPPERS(SaveLevel, LoadLevel, SaveSystem::SaveLevelData, SaveSystem::LoadLevelData)
BRAKMOOR_HUB_WRAPPERS(SaveEnemyState, LoadEnemyState, EnemySaveSysem::SaveEnemyStatatics,
                      EnemySaveSysem::LoadEnemyStatatics)
BRAKMOOR_HUB_WRAPPERS(SaveCampChapMission, LoadCampChapMission, SaveSystem::SaveCampChapMissionData,
                      SaveSystem::LoadCampChapMissionData)
BRAKMOOR_HUB_WRAPPERS(SaveMissionData, LoadMissionData, SaveSystem::SaveMission, SaveSystem::LoadMission)

BRAKMOOR_HUB_WRAPPERS(SaveWeaponAk101Data, LoadWeaponAk101Data, WeaponSaveSystem::SaveWeaponAk101Data,
                      WeaponSaveSystem::LoadWeaponAk101Data)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponAk102Data, LoadWeaponAk102Data, WeaponSaveSystem::SaveWeaponAk102Data,
                      WeaponSaveSystem::LoadWeaponAk102Data)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponM4oA3Data, LoadWeaponM4OA3Data, WeaponSaveSystem::SaveWeaponM4OA3Data,
                      WeaponSaveSystem::LoadWeaponM4OA3Data)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponAk105Data, LoadWeaponAk105Data, WeaponSaveSystem::SaveWeaponAk105Data,
                      WeaponSaveSystem::LoadWeaponAk105Data)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponAR15Data, LoadWeaponAR15Data, WeaponSaveSystem::SaveWeaponAR15Data,
                      WeaponSaveSystem::LoadWeaponAR15Data)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponM27IARData, LoadWeaponM27IARData, WeaponSaveSystem::SaveWeaponM27IARData,
                      WeaponSaveSystem::LoadWeaponM27IARData)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponFnScarHData, LoadWeaponFnScarHData, WeaponSaveSystem::SaveWeaponFnScarHData,
                      WeaponSaveSystem::LoadWeaponFnScarHData)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponAK74MData, LoadWeaponAK74MData, WeaponSaveSystem::SaveWeaponAK74MData,
                      WeaponSaveSystem::LoadWeaponAK74MData)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponAK74UData, LoadWeaponAK74UData, WeaponSaveSystem::SaveWeaponAK74UData,
                      WeaponSaveSystem::LoadWeaponAK74UData)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponCarbineM4Data, LoadWeaponCarbineM4Data, WeaponSaveSystem::SaveWeaponCarbineM4Data,
                      WeaponSaveSystem::LoadWeaponCarbineData)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponModernAssaultRifleData, LoadWeaponModernAssaultRifleData,
                      WeaponSaveSystem::SaveWeaponModernAssaultRifleData,
                      WeaponSaveSystem::LoadWeaponModerAssaultRifleData)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponM16A1Data, LoadWeaponM16A1Data, WeaponSaveSystem::SaveWeaponM16A1Data,
                      WeaponSaveSystem::LoadWeaponM16A1Data)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponM16A2Data, LoadWeaponM16A2Data, WeaponSaveSystem::SaveWeaponM16A2Data,
                      WeaponSaveSystem::LoadWeaponM16A2Data)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponM16A3Data, LoadWeaponM16A3Data, WeaponSaveSystem::SaveWeaponM16A3Data,
                      WeaponSaveSystem::LoadWeaponM16A3Data)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponM16A4Data, LoadWeaponM16A4Data, WeaponSaveSystem::SaveWeaponM16A4Data,
                      WeaponSaveSystem::LoadWeaponM16A4Data)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponItalianMachineGunData, LoadWeaponItalianMachineGunData,
                      WeaponSaveSystem::SaveWeaponItalianMachineGunData,
                      WeaponSaveSystem::LoadWeaponItalianMachineGunData)
BRAKMOOR_HUB_WRAPPERS(SaveWeaponSmgMk1Data, LoadWeaponSmgMk1Data, WeaponSaveSystem::SaveWeaponSMGMK1Data,
                      WeaponSaveSystem::LoadWeaponSMGMK1Data)

void GameManager::RefreshOutdatedPriceData() {
  // A default-built AllPricesData supplies the catalogue's values. This single price stands for
  // the whole record: if it matches, nothing is written, even where other prices differ. The test
  // looks at the hub, not at the file, so the price record should have been loaded before.
  if (Pack0GoldAmountPrice == AllPricesData{}.Pack0GoldAmountPrice) return;
  RefreshPriceData();
}

void GameManager::RefreshOutdatedAk102Data() {
  // Same test for one rifle, again on the hub's copy: ak102 should be loaded first, and a matching
  // diamond price leaves both file and hub untouched.
  if (ak102.ak102diamond == kAk102DiamondPrice) return;
  SaveWeaponAk102Data();
  LoadWeaponAk102Data();
}

void GameManager::RefreshPriceData() {
  // The save has to come first. Loading first would copy the outdated record from disk into the
  // hub once more, and the hub would still hold it after the save.
  SaveAllPriceData();
  LoadAllPriceData();
}

bool GameManager::UpgradeAk101() {
  // Levels up to 3 pass, so 3 becomes 4 and a call at 4 returns false before anything is changed
  // or written.
  if (ak101.Level > 3) return false;
  ++ak101.Level;
  // The record is built from the hub, so the level must already be raised here; the load after it
  // then brings that level's values into the hub. True tells the caller that the level went up,
  // not that the file was written: if the load yields no record, the hub keeps the raised level
  // beside the old values.
  SaveWeaponAk101Data();
  LoadWeaponAk101Data();
  return true;
}

}  // namespace brakmoor
