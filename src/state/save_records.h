#pragma once
// The save records and the four store classes that write and read them.
//
// Each record is a plain struct whose members carry the names the files use. A record's
// constructor from the hub builds the record a save writes; CopyInto() is what the hub's
// load wrapper takes from a loaded record; Codec() gives the member order and types on disk.
// Records whose members copy hub fields of the same name list those members once, in the
// *_MEMBERS lists below, and everything else is generated from that list.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "state/rifle_catalogue.h"
#include "state/save_store.h"

namespace brakmoor {

class GameManager;

#define BRAKMOOR_RECORD_MEMBER(type, name) type name{};

// ---- Small records

#define BRAKMOOR_GAME_SETTING_MEMBERS(X) \
  X(bool, MiniMapNorthUp)                \
  X(std::int32_t, JoystickMode)

struct GameSettingData {
  static constexpr SaveFileLocation kFile{"", "/G4M3547.dat"};
  BRAKMOOR_GAME_SETTING_MEMBERS(BRAKMOOR_RECORD_MEMBER)

  GameSettingData() = default;
  explicit GameSettingData(GameManager& hub);
  static const RecordCodec<GameSettingData>& Codec();
  void CopyInto(GameManager& hub) const;
};

#define BRAKMOOR_CHAPTER_SELECTION_MEMBERS(X) X(std::int32_t, CampChap)

struct ChapterSelection {
  static constexpr SaveFileLocation kFile{"", "/CHA531EC.dat"};
  BRAKMOOR_CHAPTER_SELECTION_MEMBERS(BRAKMOOR_RECORD_MEMBER)

  ChapterSelection() = default;
  explicit ChapterSelection(GameManager& hub);
  static const RecordCodec<ChapterSelection>& Codec();
  void CopyInto(GameManager& hub) const;
};

#define BRAKMOOR_PLAYER_EQUIPPED_MEMBERS(X)    \
  X(std::vector<std::int32_t>, equippedWeapon) \
  X(std::int32_t, equippedAvatar)

struct PlayerEquippedData {
  static constexpr SaveFileLocation kFile{"", "/PLY3QU1P3.dat"};
  BRAKMOOR_PLAYER_EQUIPPED_MEMBERS(BRAKMOOR_RECORD_MEMBER)

  PlayerEquippedData() = default;
  explicit PlayerEquippedData(GameManager& hub);
  static const RecordCodec<PlayerEquippedData>& Codec();
  void CopyInto(GameManager& hub) const;
};

// The hub's pending-purchase fields, in the record's order.
// clang-format off
#define BRAKMOOR_PURCHASE_MEMBERS(X)                                                                          \
  X(bool, swatPurchase) X(bool, swatGuyPurchase) X(bool, gasMaskPurchase) X(bool, swatVerify)                  \
  X(bool, swatGuyVerify) X(bool, gasMaskVerify) X(bool, medicinePurchase) X(bool, knifePurchase)               \
  X(bool, grenadePurchase) X(bool, bazookaPurchase) X(bool, medicineVerify) X(bool, knifeVerify)               \
  X(bool, grenadeVerify) X(bool, bazookaVerify) X(std::int32_t, medicineVerifyAmount)                          \
  X(std::int32_t, knifeVerifyAmount) X(std::int32_t, grenadeVerifyAmount) X(std::int32_t, bazookaVerifyAmount) \
  X(bool, ak101Purchase) X(bool, ak102Purchase) X(bool, m4oa3Purchase) X(bool, ak105Purchase)                  \
  X(bool, ar15Purchase) X(bool, m27iarPurchase) X(bool, fnScarhPurchase) X(bool, ak74mPurchase)                \
  X(bool, ak74uPurchase) X(bool, carbinem4Purchase) X(bool, modernassaultriflePurchase)                        \
  X(bool, m16a1Purchase) X(bool, m16a2Purchase) X(bool, m16a3Purchase) X(bool, m16a4Purchase)                  \
  X(bool, italianmachinegunPurchase) X(bool, smgmk1Purchase) X(bool, ak101Verify) X(bool, ak102Verify)         \
  X(bool, m4oa3Verify) X(bool, ak105Verify) X(bool, ar15Verify) X(bool, m27iarVerify) X(bool, fnScarhVerify)   \
  X(bool, ak74mVerify) X(bool, ak74uVerify) X(bool, carbinem4Verify) X(bool, modernassaultrifleVerify)         \
  X(bool, m16a1Verify) X(bool, m16a2Verify) X(bool, m16a3Verify) X(bool, m16a4Verify)                          \
  X(bool, italianmachinegunVerify) X(bool, smgmk1Verify) X(bool, goldPurchase) X(bool, goldVerify)             \
  X(std::int32_t, goldVerifyAmount)
// clang-format on

struct PurchaseData {
  static constexpr SaveFileLocation kFile{"", "/PU2CH453.dat"};
  BRAKMOOR_PURCHASE_MEMBERS(BRAKMOOR_RECORD_MEMBER)

  PurchaseData() = default;
  explicit PurchaseData(GameManager& hub);
  static const RecordCodec<PurchaseData>& Codec();
  void CopyInto(GameManager& hub) const;
};

// Enemy strength of the launched chapter. Not a copy of hub values: the constructor looks
// the hub's CampChap up in the chapter table; outside chapters 1 to 6 everything but
// CampChap stays 0.
struct EnemyStatatics {
  static constexpr SaveFileLocation kFile{"/enemy", "/ENEI57473.dat"};
  float enemy1damage = 0, enemy1fireRate = 0, enemy2damage = 0, enemy2fireRate = 0, enemy3damage = 0,
        enemy3fireRate = 0, enemy4damage = 0, enemy4fireRate = 0, enemyHealth = 0;
  std::int32_t CampChap = 0;

  EnemyStatatics() = default;
  explicit EnemyStatatics(GameManager& hub);
  static const RecordCodec<EnemyStatatics>& Codec();
  void CopyInto(GameManager& hub) const;
};

// ---- Prices and rifles

// Member and catalogue value, in the record's order.
// clang-format off
#define BRAKMOOR_ALL_PRICES_MEMBERS(X)                                                                  \
  X(m4oa3Gold, 3600) X(ak105Gold, 7200) X(ar15Gold, 40) X(m27iarGold, 50) X(fnScarhGold, 60)            \
  X(ak74mGold, 70) X(ak74uGold, 80) X(carbinem4Gold, 90) X(modernassaultrifleGold, 100)                 \
  X(m16a1Gold, 110) X(m16a2Gold, 120) X(m16a3Gold, 130) X(m16a4Gold, 140) X(italianmachinegunGold, 150) \
  X(smgmk1Gold, 160) X(medGold, 3) X(knifeGold, 2) X(grenadeGold, 3) X(bazookaGold, 4)                  \
  X(gasMaskGold, 50) X(swatGold, 25) X(swatGuyGold, 35) X(Pack0GoldAmount, 50) X(Pack1GoldAmount, 100)  \
  X(Pack2GoldAmount, 260) X(Pack3GoldAmount, 470) X(Pack4GoldAmount, 1000) X(Pack0GoldAmountPrice, 25)  \
  X(Pack1GoldAmountPrice, 50) X(Pack2GoldAmountPrice, 125) X(Pack3GoldAmountPrice, 225)                 \
  X(Pack4GoldAmountPrice, 475)
// clang-format on

// The store's prices. The constructor ignores the hub and writes the catalogue.
struct AllPricesData {
#define BRAKMOOR_PRICE_MEMBER(name, value) std::int32_t name = value;
  static constexpr SaveFileLocation kFile{"", "/411PR1C3.dat"};
  BRAKMOOR_ALL_PRICES_MEMBERS(BRAKMOOR_PRICE_MEMBER)
#undef BRAKMOOR_PRICE_MEMBER

  AllPricesData() = default;
  explicit AllPricesData(GameManager& hub);
  static const RecordCodec<AllPricesData>& Codec();
  void CopyInto(GameManager& hub) const;
};

// The starting rifle; its values follow from `level` (1 to 4; any other level gives zeros).
struct WeaponAk101Data {
  static constexpr SaveFileLocation kFile{kWeaponFolder, RifleRows()[0].fileName};
  float damage = 0, fireRate = 0, reload = 0;
  std::int32_t clipSize = 0, level = 0;
  std::int32_t ak101diamond = 0;  // diamond price of the upgrade from this level

  WeaponAk101Data() = default;
  explicit WeaponAk101Data(GameManager& hub);
  static const RecordCodec<WeaponAk101Data>& Codec();
  void CopyInto(GameManager& hub) const;
};

struct WeaponAk102Data {
  static constexpr SaveFileLocation kFile{kWeaponFolder, RifleRows()[1].fileName};
  float damage = 0, fireRate = 0, reload = 0;
  std::int32_t clipSize = 0, ak102Diamond = 0;
  bool purchased = false;  // never set

  WeaponAk102Data() = default;
  explicit WeaponAk102Data(GameManager& hub);
  static const RecordCodec<WeaponAk102Data>& Codec();
  void CopyInto(GameManager& hub) const;
};

// The members shared by the fifteen store rifles' records.
struct StoreRifleRecord {
  float damage = 0, fireRate = 0, reload = 0;
  std::int32_t clipSize = 0;
  bool unlocked = false;
  bool purchased = false;  // never set
};

// The record of store rifle `kWeaponIndex` (2 to 16): its catalogue row; `unlocked` is
// always true for m4oa3 (whose constructor logs "Execute") and the hub's for the others.
template <int kWeaponIndex>
struct StoreRifleData : StoreRifleRecord {
  static_assert(kWeaponIndex >= 2 && kWeaponIndex <= 16);
  static constexpr SaveFileLocation kFile{kWeaponFolder, RifleRows()[kWeaponIndex].fileName};

  StoreRifleData() = default;
  explicit StoreRifleData(GameManager& hub);
  static const RecordCodec<StoreRifleRecord>& Codec();
  void CopyInto(GameManager& hub) const;
};
using WeaponM4OA3Data = StoreRifleData<2>;
using WeaponAk105Data = StoreRifleData<3>;
using WeaponAR15Data = StoreRifleData<4>;
using WeaponM27IARData = StoreRifleData<5>;
using WeaponFnScarHData = StoreRifleData<6>;
using WeaponAK74MData = StoreRifleData<7>;
using WeaponAK74UData = StoreRifleData<8>;
using WeaponCarbineM4Data = StoreRifleData<9>;
using WeaponModernAssaultRifleData = StoreRifleData<10>;
using WeaponM16A1Data = StoreRifleData<11>;
using WeaponM16A2Data = StoreRifleData<12>;
using WeaponM16A3Data = StoreRifleData<13>;
using WeaponM16A4Data = StoreRifleData<14>;
using WeaponItalianMachineGunData = StoreRifleData<15>;
using WeaponSMGMK1Data = StoreRifleData<16>;
extern template struct StoreRifleData<2>;
extern template struct StoreRifleData<3>;
extern template struct StoreRifleData<4>;
extern template struct StoreRifleData<5>;
extern template struct StoreRifleData<6>;
extern template struct StoreRifleData<7>;
extern template struct StoreRifleData<8>;
extern template struct StoreRifleData<9>;
extern template struct StoreRifleData<10>;
extern template struct StoreRifleData<11>;
extern template struct StoreRifleData<12>;
extern template struct StoreRifleData<13>;
extern template struct StoreRifleData<14>;
extern template struct StoreRifleData<15>;
extern template struct StoreRifleData<16>;

// ---- Progress records

// clang-format off
#define BRAKMOOR_SAVE_LEVEL_MEMBERS(X)                                                                        \
  X(std::vector<bool>, Campchap1) X(std::vector<bool>, Campchap2) X(std::vector<bool>, Campchap3)             \
  X(std::vector<bool>, Campchap4) X(std::vector<bool>, Campchap5) X(std::vector<bool>, Campchap6)             \
  X(std::vector<bool>, Survchap1) X(std::vector<bool>, Survchap2) X(std::vector<bool>, Survchap3)             \
  X(std::vector<bool>, Survchap4) X(std::vector<bool>, Survchap5) X(std::vector<bool>, Survchap6)
// clang-format on

// Level unlocks: the hub's twelve arrays, whatever their length.
struct SaveLevelData {
  static constexpr SaveFileLocation kFile{"", "/LEVD474.dat"};
  BRAKMOOR_SAVE_LEVEL_MEMBERS(BRAKMOOR_RECORD_MEMBER)

  SaveLevelData() = default;
  explicit SaveLevelData(GameManager& hub);
  static const RecordCodec<SaveLevelData>& Codec();
  void CopyInto(GameManager& hub) const;
};

// Level-mission flags: one array of 3 per mode, chapter and level, named
// "campChap<C>Missionlev<L>" (Campaign, chapters 1 to 6 in turn), then "survChap<C>Missionlev<L>".
struct CampMissionData {
  static constexpr SaveFileLocation kFile{"", "/C4MPC#4PM15510N.dat"};
  using Chapter = std::array<std::array<bool, 3>, 6>;  // [level - 1][mission - 1]
  std::array<Chapter, 6> campChapMissionlev{};         // [chapter - 1]
  std::array<Chapter, 6> survChapMissionlev{};

  CampMissionData() = default;
  explicit CampMissionData(GameManager& hub);
  static const RecordCodec<CampMissionData>& Codec();
  void CopyInto(GameManager& hub) const;
};

// Mission-board claims: "mission<N>Claimed" (0 to 19; 19 has no hub flag and is always
// written false), "survivalMission<N>Claimed" (0 to 14), "MultiplayerMission<N>Claimed" (0 to 15).
struct PlayerMissionData {
  static constexpr SaveFileLocation kFile{"", "/PLYM15510N.dat"};
  std::array<bool, 20> missionClaimed{};
  std::array<bool, 15> survivalMissionClaimed{};
  std::array<bool, 16> MultiplayerMissionClaimed{};

  PlayerMissionData() = default;
  explicit PlayerMissionData(GameManager& hub);
  static const RecordCodec<PlayerMissionData>& Codec();
  void CopyInto(GameManager& hub) const;
};

// ---- The store classes. Every operation takes the hub; a load yields the record, or
// none when the file is not a sound record of its class (after one error line).

class SaveSystem {
 public:
  static void SaveGameSettingData(GameManager& hub);
  static std::optional<GameSettingData> LoadGameSettingData(GameManager& hub);
  static void SaveChapterSelectionData(GameManager& hub);
  static std::optional<ChapterSelection> LoadChapterSelectionData(GameManager& hub);
  static void SaveAllPriceData(GameManager& hub);
  static std::optional<AllPricesData> LoadAllPriceData(GameManager& hub);
  static void SaveEquippedData(GameManager& hub);
  static std::optional<PlayerEquippedData> LoadEquippedData(GameManager& hub);
  static void SaveMission(GameManager& hub);
  static std::optional<PlayerMissionData> LoadMission(GameManager& hub);
  // Also unlocks the first level of chapter 1 of both modes in the hub, for every write.
  static void SaveLevelData(GameManager& hub);
  static std::optional<::brakmoor::SaveLevelData> LoadLevelData(GameManager& hub);
  static void SaveCampChapMissionData(GameManager& hub);
  static std::optional<CampMissionData> LoadCampChapMissionData(GameManager& hub);
};

class PurchaseValidation {
 public:
  static void SavePurchaseData(GameManager& hub);
  // Also logs "Save File Found" when the file exists.
  static std::optional<PurchaseData> LoadPurchaseData(GameManager& hub);
};

class EnemySaveSysem {
 public:
  static void SaveEnemyStatatics(GameManager& hub);
  static std::optional<EnemyStatatics> LoadEnemyStatatics(GameManager& hub);
};

class WeaponSaveSystem {
 public:
  static void SaveWeaponAk101Data(GameManager& hub);
  // A missing file is written at level 1: the hub's ak101.Level is set to 1 first.
  static std::optional<WeaponAk101Data> LoadWeaponAk101Data(GameManager& hub);
  static void SaveWeaponAk102Data(GameManager& hub);
  static std::optional<WeaponAk102Data> LoadWeaponAk102Data(GameManager& hub);
  static void SaveWeaponM4OA3Data(GameManager& hub);
  static std::optional<WeaponM4OA3Data> LoadWeaponM4OA3Data(GameManager& hub);
  static void SaveWeaponAk105Data(GameManager& hub);
  static std::optional<WeaponAk105Data> LoadWeaponAk105Data(GameManager& hub);
  static void SaveWeaponAR15Data(GameManager& hub);
  static std::optional<WeaponAR15Data> LoadWeaponAR15Data(GameManager& hub);
  static void SaveWeaponM27IARData(GameManager& hub);
  static std::optional<WeaponM27IARData> LoadWeaponM27IARData(GameManager& hub);
  static void SaveWeaponFnScarHData(GameManager& hub);
  static std::optional<WeaponFnScarHData> LoadWeaponFnScarHData(GameManager& hub);
  static void SaveWeaponAK74MData(GameManager& hub);
  static std::optional<WeaponAK74MData> LoadWeaponAK74MData(GameManager& hub);
  static void SaveWeaponAK74UData(GameManager& hub);
  static std::optional<WeaponAK74UData> LoadWeaponAK74UData(GameManager& hub);
  static void SaveWeaponCarbineM4Data(GameManager& hub);
  static std::optional<WeaponCarbineM4Data> LoadWeaponCarbineData(GameManager& hub);
  static void SaveWeaponModernAssaultRifleData(GameManager& hub);
  static std::optional<WeaponModernAssaultRifleData> LoadWeaponModerAssaultRifleData(GameManager& hub);
  static void SaveWeaponM16A1Data(GameManager& hub);
  static std::optional<WeaponM16A1Data> LoadWeaponM16A1Data(GameManager& hub);
  static void SaveWeaponM16A2Data(GameManager& hub);
  static std::optional<WeaponM16A2Data> LoadWeaponM16A2Data(GameManager& hub);
  static void SaveWeaponM16A3Data(GameManager& hub);
  static std::optional<WeaponM16A3Data> LoadWeaponM16A3Data(GameManager& hub);
  static void SaveWeaponM16A4Data(GameManager& hub);
  static std::optional<WeaponM16A4Data> LoadWeaponM16A4Data(GameManager& hub);
  static void SaveWeaponItalianMachineGunData(GameManager& hub);
  static std::optional<WeaponItalianMachineGunData> LoadWeaponItalianMachineGunData(GameManager& hub);
  static void SaveWeaponSMGMK1Data(GameManager& hub);
  static std::optional<WeaponSMGMK1Data> LoadWeaponSMGMK1Data(GameManager& hub);
};

}  // namespace brakmoor
