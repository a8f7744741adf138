#pragma once
// The state hub: one long-lived component holding the player's whole profile and the
// tallies of the level or match being played. Every other component reads and writes the
// profile through GameManager::Instance().

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "state/profile_types.h"
#include "state/statistic_families.h"

namespace brakmoor {

class GameManager : public Component {
 public:
  // The one live hub of the current device, or null.
  static GameManager* Instance();

  // --- Instance and run state
  bool GettingData = false;
  bool purchasing = false;
  std::int32_t purchaseIndex = 0;
  bool IsVersionChecked = false;
  std::string displayName;
  std::string RoomName;

  // --- Links (none until the remote configuration has delivered them; a missing key stays none)
  std::optional<std::string> RateUsLink, UpdateLink, PrivacyPolicyLink, TermsConditionsLink, FacebookLink;

  // --- Engagement counters
  std::int32_t VisitSingleMultiPlayer = 0, VisitInventory = 0, VisitGameModes = 0, VisitCampSurv = 0,
               VisitStoreWep = 0, VisitCampSurvClicked = 0, VisitInsideCampSurv = 0, GameCounter = 0;

  // --- Pending purchases (the purchase record's members, in its order)
  bool swatPurchase = false, swatGuyPurchase = false, gasMaskPurchase = false;
  bool swatVerify = false, swatGuyVerify = false, gasMaskVerify = false;
  bool medicinePurchase = false, knifePurchase = false, grenadePurchase = false, bazookaPurchase = false;
  bool medicineVerify = false, knifeVerify = false, grenadeVerify = false, bazookaVerify = false;
  std::int32_t medicineVerifyAmount = 0, knifeVerifyAmount = 0, grenadeVerifyAmount = 0, bazookaVerifyAmount = 0;
  bool ak101Purchase = false, ak102Purchase = false, m4oa3Purchase = false, ak105Purchase = false,
       ar15Purchase = false, m27iarPurchase = false, fnScarhPurchase = false, ak74mPurchase = false,
       ak74uPurchase = false, carbinem4Purchase = false, modernassaultriflePurchase = false,
       m16a1Purchase = false, m16a2Purchase = false, m16a3Purchase = false, m16a4Purchase = false,
       italianmachinegunPurchase = false, smgmk1Purchase = false;
  bool ak101Verify = false, ak102Verify = false, m4oa3Verify = false, ak105Verify = false, ar15Verify = false,
       m27iarVerify = false, fnScarhVerify = false, ak74mVerify = false, ak74uVerify = false,
       carbinem4Verify = false, modernassaultrifleVerify = false, m16a1Verify = false, m16a2Verify = false,
       m16a3Verify = false, m16a4Verify = false, italianmachinegunVerify = false, smgmk1Verify = false;
  bool goldPurchase = false, goldVerify = false;
  std::int32_t goldVerifyAmount = 0;

  // --- Backend mirrors (last values read back from the game backend)
  std::int32_t GoldAmount = 0, DiamondAmount = 0;
  std::int32_t MedAmount = 0, KnifeAmount = 0, GrenadeAmount = 0, BazookaAmount = 0;
  std::int32_t GasMask = 0, Swat = 0, SwatGuy = 0;
  std::int32_t ak102Purchased = 0, m4oa3Purchased = 0, ak105Purchased = 0, ar15Purchased = 0,
               m27iarPurchased = 0, fnScarhPurchased = 0, ak74mPurchased = 0, ak74uPurchased = 0,
               carbinem4Purchased = 0, modernassaultriflePurchased = 0, m16a1Purchased = 0, m16a2Purchased = 0,
               m16a3Purchased = 0, m16a4Purchased = 0, italianmachinegunPurchased = 0, smgmk1Purchased = 0;
  std::int32_t CampMissions = 0, CampKnifeKills = 0, CampGrenadeKills = 0, CampBazookaKills = 0, CampKills = 0,
               CampHeadshots = 0;
  std::int32_t SurvMissions = 0, SurvKnifeKills = 0, SurvGrenadeKills = 0, SurvBazookaKills = 0, SurvKills = 0,
               SurvHeadshots = 0;
  std::int32_t MulRank = 0, MulMatches = 0, MulWins = 0, MulKills = 0, MulDamage = 0, MulHeadshots = 0;

  // --- Rifle stats (from the rifle records)
  AK101 ak101;
  AK102 ak102;
  M4OA3 m4oa3;
  AK105 ak105;
  AR15 ar15;
  M27IAR m27iar;
  FNSCARH fnScarh;
  AK74M ak74m;
  AK74U ak74u;
  CARBINEM4 carbinem4;
  MODERNASSAULTRIFLE modernassaultrifle;
  M16A1 m16a1;
  M16A2 m16a2;
  M16A3 m16a3;
  M16A4 m16a4;
  ITALIANMACHINEGUN italianmachinegun;
  SMGMK1 smgmk1;

  // --- Prices (from the price record)
  std::int32_t m4oa3Gold = 0, ak105Gold = 0, ar15Gold = 0, m27iarGold = 0, fnScarhGold = 0, ak74mGold = 0,
               ak74uGold = 0, carbinem4Gold = 0, modernassaultrifleGold = 0, m16a1Gold = 0, m16a2Gold = 0,
               m16a3Gold = 0, m16a4Gold = 0, italianmachinegunGold = 0, smgmk1Gold = 0;
  std::int32_t medGold = 0, knifeGold = 0, grenadeGold = 0, bazookaGold = 0;
  std::int32_t gasMaskGold = 0, swatGold = 0, swatGuyGold = 0;
  std::int32_t Pack0GoldAmount = 0, Pack1GoldAmount = 0, Pack2GoldAmount = 0, Pack3GoldAmount = 0,
               Pack4GoldAmount = 0;
  std::int32_t Pack0GoldAmountPrice = 0, Pack1GoldAmountPrice = 0, Pack2GoldAmountPrice = 0,
               Pack3GoldAmountPrice = 0, Pack4GoldAmountPrice = 0;

  // --- Equipment and level launch
  std::vector<std::int32_t> equippedWeapon;  // three weapon indices
  std::int32_t equippedAvatar = 0;
  std::string level;
  std::int32_t CampChap = 0;

  // --- Level unlocks: element L-1 true when level L of the chapter is unlocked
  std::vector<bool> Campchap1, Campchap2, Campchap3, Campchap4, Campchap5, Campchap6;
  std::vector<bool> Survchap1, Survchap2, Survchap3, Survchap4, Survchap5, Survchap6;

  // --- Mission progress
  CampaignMissions campaignmissions;
  SurvivalMissions survivalMissions;
  MultiplayerMissions multiplayerMissions;
  CampChap1Mission campChap1Mission;
  CampChap2Mission campChap2Mission;
  CampChap3Mission campChap3Mission;
  CampChap4Mission campChap4Mission;
  CampChap5Mission campChap5Mission;
  CampChap6Mission campChap6Mission;
  SurvChap1Mission survChap1Mission;
  SurvChap2Mission survChap2Mission;
  SurvChap3Mission survChap3Mission;
  SurvChap4Mission survChap4Mission;
  SurvChap5Mission survChap5Mission;
  SurvChap6Mission survChap6Mission;

  // --- Enemy strength for the launched chapter
  // (qualified: the members Enemy1..Enemy4 below name the enemy templates)
  ::brakmoor::Enemy1 enemy1State;
  ::brakmoor::Enemy2 enemy2State;
  ::brakmoor::Enemy3 enemy3State;
  ::brakmoor::Enemy4 enemy4State;
  float enemyHealth = 0;

  // --- Per-level and per-match tallies
  std::int32_t diamondsInTheScene = 0;
  std::int32_t grenadeKillsInTheScene = 0, knifeKillsInTheScene = 0, bazookaKillsInTheScene = 0,
               KillsInTheScene = 0, headShotInTheScene = 0;
  std::int32_t MulKillsInTheScene = 0, damageInTheScene = 0, MulHeadshotInTheScene = 0, rankInTheScene = 0;
  std::int32_t PlayingSec = 0;
  std::int32_t medicineInitialize = 0, knifeInitialize = 0, grenadeInitialize = 0, bazookaInitialize = 0;

  // --- Settings
  float MasterVol = 0, MusicVol = 0, SFXVol = 0;
  bool MiniMapNorthUp = false;
  std::int32_t JoystickMode = 0;  // 0 fixed, 1 floating, 2 variable

  // --- Assets set on the scene object
  TemplateRef Player1, Player2, Player3, Player4;
  TemplateRef Enemy1, Enemy2, Enemy3, Enemy4;
  TemplateRef SurvEnemy1, SurvEnemy2, SurvEnemy3, SurvEnemy4;
  ClipRef ClipOut, ClipIn, RifleState1, RifleState2, RifleState3, RifleState5, RifleState2Main, m16a1Sfx,
      italianmachinegunSfx, SmgSfx, ImpactGrenade, ThrowGrenade, ExplosionGrenade, ThrowBazooka,
      ExplosionBazooka, KnifeSfx;
  ClipSet Concret_Fast, Concret_Slow, Dirt_Fast, Dirt_Slow, Grass_Fast, Grass_Slow;
  ClipRef MainUI_Select, InsideUI_Select, ButtonUI, UIError, CreateRoom_UI, SingleMultiPlayerMode,
      InventoryBackgroundMusic, GamePlayBacgroundMusic;

  // ---- Save and load wrappers (game_manager_saves.cpp) ----
  // Each save builds its record from the hub and writes it through the store; each load
  // reads the record (the store first writes it from the hub when the file is missing) and
  // copies it into the hub. A load that yields no record keeps the hub's values for that
  // group (the store has logged one error line).
  void SavePurchaseData();
  void LoadPurchaseData();
  void SaveGameSetting();
  void LoadGameSetting();
  void SaveEquipped();
  void LoadEquipped();
  void SaveChapterSelection();
  void LoadChapterSelection();
  void SaveAllPriceData();
  void LoadAllPriceData();
  void SaveLevel();
  void LoadLevel();
  void SaveEnemyState();
  void LoadEnemyState();
  void SaveCampChapMission();
  void LoadCampChapMission();
  void SaveMissionData();
  void LoadMissionData();
  void SaveWeaponAk101Data();
  void LoadWeaponAk101Data();
  void SaveWeaponAk102Data();
  void LoadWeaponAk102Data();
  void SaveWeaponM4oA3Data();
  void LoadWeaponM4OA3Data();
  void SaveWeaponAk105Data();
  void LoadWeaponAk105Data();
  void SaveWeaponAR15Data();
  void LoadWeaponAR15Data();
  void SaveWeaponM27IARData();
  void LoadWeaponM27IARData();
  void SaveWeaponFnScarHData();
  void LoadWeaponFnScarHData();
  void SaveWeaponAK74MData();
  void LoadWeaponAK74MData();
  void SaveWeaponAK74UData();
  void LoadWeaponAK74UData();
  void SaveWeaponCarbineM4Data();
  void LoadWeaponCarbineM4Data();
  void SaveWeaponModernAssaultRifleData();
  void LoadWeaponModernAssaultRifleData();
  void SaveWeaponM16A1Data();
  void LoadWeaponM16A1Data();
  void SaveWeaponM16A2Data();
  void LoadWeaponM16A2Data();
  void SaveWeaponM16A3Data();
  void LoadWeaponM16A3Data();
  void SaveWeaponM16A4Data();
  void LoadWeaponM16A4Data();
  void SaveWeaponItalianMachineGunData();
  void LoadWeaponItalianMachineGunData();
  void SaveWeaponSmgMk1Data();
  void LoadWeaponSmgMk1Data();

  // Refresh of records written by an older catalogue (called by the menu):
  // the price record when Pack0GoldAmountPrice is not the catalogue's, the ak102 record
  // when its diamond price is not the catalogue's; each is saved and read again.
  void RefreshOutdatedPriceData();
  void RefreshOutdatedAk102Data();
  // Saves and reads the price record unconditionally (every weapon purchase click).
  void RefreshPriceData();
  // Raises ak101 one level when it is at most at level 3, then saves and reads its record so
  // the hub holds the new level's values. False (and nothing changed) at level 4 and above.
  bool UpgradeAk101();
  // ---- end of save and load wrappers ----

  // ---- Backend statistic families (statistic_families.h, game_manager_backend.cpp) ----
  // Each send operation takes the statistic's new absolute value and returns at once; the
  // outcome arrives in a later frame. The mirror follows only the value read back.
  void SetGoldAmount(std::int32_t amount) { SendStatistic(Stat::Gold, amount); }
  void SetDiamondAmount(std::int32_t amount) { SendStatistic(Stat::Diamond, amount); }
  void SetMedicineAmount(std::int32_t amount) { SendStatistic(Stat::Medicine, amount); }
  void SetKnifeAmount(std::int32_t amount) { SendStatistic(Stat::Knife, amount); }
  void SetGrenadeAmount(std::int32_t amount) { SendStatistic(Stat::Grenade, amount); }
  void SetBazookaAmount(std::int32_t amount) { SendStatistic(Stat::Bazooka, amount); }
  void SetGasMask(std::int32_t amount) { SendStatistic(Stat::GasMask, amount); }
  void SetSwat(std::int32_t amount) { SendStatistic(Stat::Swat, amount); }
  void SetSwatGuy(std::int32_t amount) { SendStatistic(Stat::SwatGuy, amount); }
  void SetCampMissions(std::int32_t amount) { SendStatistic(Stat::CampMissions, amount); }
  void SetCampKnifeKills(std::int32_t amount) { SendStatistic(Stat::CampKnifeKills, amount); }
  void SetCampGrenadeKills(std::int32_t amount) { SendStatistic(Stat::CampGrenadeKills, amount); }
  void SetCampBazookaKills(std::int32_t amount) { SendStatistic(Stat::CampBazookaKills, amount); }
  void SetCampKills(std::int32_t amount) { SendStatistic(Stat::CampKills, amount); }
  void SetCampHeadshots(std::int32_t amount) { SendStatistic(Stat::CampHeadshots, amount); }
  void SetSurvMissions(std::int32_t amount) { SendStatistic(Stat::SurvMissions, amount); }
  void SetSurvKnifeKills(std::int32_t amount) { SendStatistic(Stat::SurvKnifeKills, amount); }
  void SetSurvGrenadeKills(std::int32_t amount) { SendStatistic(Stat::SurvGrenadeKills, amount); }
  void SetSurvBazookaKills(std::int32_t amount) { SendStatistic(Stat::SurvBazookaKills, amount); }
  void SetSurvKills(std::int32_t amount) { SendStatistic(Stat::SurvKills, amount); }
  void SetSurvHeadshots(std::int32_t amount) { SendStatistic(Stat::SurvHeadshots, amount); }
  void SetMulRank(std::int32_t amount) { SendStatistic(Stat::MulRank, amount); }
  void SetMulMatches(std::int32_t amount) { SendStatistic(Stat::MulMatches, amount); }
  void SetMulWins(std::int32_t amount) { SendStatistic(Stat::MulWins, amount); }
  void SetMulKills(std::int32_t amount) { SendStatistic(Stat::MulKills, amount); }
  void SetMulDamage(std::int32_t amount) { SendStatistic(Stat::MulDamage, amount); }
  void SetMulHeadshot(std::int32_t amount) { SendStatistic(Stat::MulHeadshot, amount); }
  void Setak102(std::int32_t amount) { SendStatistic(Stat::ak102, amount); }
  void Setm4oa3(std::int32_t amount) { SendStatistic(Stat::m4oa3, amount); }
  void Setak105(std::int32_t amount) { SendStatistic(Stat::ak105, amount); }
  void Setar15(std::int32_t amount) { SendStatistic(Stat::ar15, amount); }
  void Setm27iar(std::int32_t amount) { SendStatistic(Stat::m27iar, amount); }
  void Setfnscarh(std::int32_t amount) { SendStatistic(Stat::fnscarh, amount); }
  void Setak74m(std::int32_t amount) { SendStatistic(Stat::ak74m, amount); }
  void Setak74u(std::int32_t amount) { SendStatistic(Stat::ak74u, amount); }
  void Setcarbinem4(std::int32_t amount) { SendStatistic(Stat::carbinem4, amount); }
  void Setmodernassaultrifle(std::int32_t amount) { SendStatistic(Stat::modernassaultrifle, amount); }
  void Setm16a1(std::int32_t amount) { SendStatistic(Stat::m16a1, amount); }
  void Setm16a2(std::int32_t amount) { SendStatistic(Stat::m16a2, amount); }
  void Setm16a3(std::int32_t amount) { SendStatistic(Stat::m16a3, amount); }
  void Setm16a4(std::int32_t amount) { SendStatistic(Stat::m16a4, amount); }
  void Setitalianmachinegun(std::int32_t amount) { SendStatistic(Stat::italianmachinegun, amount); }
  void Setsmgmk1(std::int32_t amount) { SendStatistic(Stat::smgmk1, amount); }
  void SendStatistic(Stat family, std::int32_t amount);
  // The full statistics read into every mirror; clears GettingData when handled, and is
  // retried at once after an error.
  void GetStatistics();

  // The level-unlock array of a chapter (1..6) of Campaign or Survival.
  std::vector<bool>& CampaignUnlocks(int chapter);
  std::vector<bool>& SurvivalUnlocks(int chapter);
  ChapterMissions& CampaignChapterMissions(int chapter);
  ChapterMissions& SurvivalChapterMissions(int chapter);

 protected:
  void OnCreate() override;  // MakeInstance
  void OnStart() override;
  void OnFrame() override;

 private:
  void MakeInstance();
};

}  // namespace brakmoor
