/*
 * Ties each Stat to one constant row that holds its strings, the hub members behind it and its
 * kind, and finds rows by statistic name or by purchase index. The rows stand in the order of the
 * Stat numbers, which is checked at compile time, so a Stat's number is also its row's position.
 * Purchase indexes come from two sources, a short list here and then the rifle catalogue, and the
 * lookups in both directions consult them in that order. Apart from the table, a small helper logs
 * the message a server function returned.
 */
#include "state/statistic_families.h"

#include <string_view>
#include <unordered_map>

#include "platform/log.h"
#include "state/game_manager.h"
#include "state/rifle_catalogue.h"

namespace brakmoor {
namespace {
using G = GameManager;
using K = FamilyKind;

// The kind goes with how many hub members close the row. Consumable rows name three: purchase,
// verify and verify amount. Ownership rows name two, purchase and verify, while Plain and Gold
// rows end at the kind. The ak102 row is Plain, unlike the other rifles, and so has no purchase
// members. The strings follow no single pattern and cannot be built from the Stat's name:
// CampKnifeKills goes with "GetKnifeKillsStatistics", but CampGrenadeKills with
// "GetCampGrenadeKillsStatistics". A row beyond kFamilyCount does not compile.
constexpr std::array<StatisticFamily, kFamilyCount> kFamilies = {{
    {Stat::Gold, "Gold", &G::GoldAmount, "SetGoldAmount", "UpdateGoldAmount", "goldAmount", "GetGoldStatistics", K::Gold},
    {Stat::Diamond, "Diamond", &G::DiamondAmount, "SetDiamondAmount", "UpdateDiamondAmount", "diamondAmount",
     "GetDiamondStatistics", K::Plain},
    {Stat::Medicine, "Medicine", &G::MedAmount, "SetMedicineAmount", "UpdateMedicineAmount", "medicineAmount",
     "GetMedicineAmountStatistics", K::Consumable, &G::medicinePurchase, &G::medicineVerify, &G::medicineVerifyAmount},
    {Stat::Knife, "Knife", &G::KnifeAmount, "SetKnifeAmount", "UpdateKnifeAmount", "knifeAmount",
     "GetKnifeAmountStatistics", K::Consumable, &G::knifePurchase, &G::knifeVerify, &G::knifeVerifyAmount},
    {Stat::Grenade, "Grenade", &G::GrenadeAmount, "SetGrenadeAmount", "UpdateGrenadeAmount", "grenadeAmount",
     "GetGrenadeAmountStatistics", K::Consumable, &G::grenadePurchase, &G::grenadeVerify, &G::grenadeVerifyAmount},
    {Stat::Bazooka, "Bazooka", &G::BazookaAmount, "SetBazookaAmount", "UpdateBazookaAmount", "bazookaAmount",
     "GetBazookaAmountStatistics", K::Consumable, &G::bazookaPurchase, &G::bazookaVerify, &G::bazookaVerifyAmount},
    {Stat::GasMask, "GasMask", &G::GasMask, "SetGasMask", "UpdateGasMask", "gasMask", "GetGasMaskStatistics",
     K::Ownership, &G::gasMaskPurchase, &G::gasMaskVerify},
    {Stat::Swat, "Swat", &G::Swat, "SetSwat", "UpdateSwat", "swat", "GetSwatStatistics", K::Ownership,
     &G::swatPurchase, &G::swatVerify},
    {Stat::SwatGuy, "SwatGuy", &G::SwatGuy, "SetSwatGuy", "UpdateSwatGuy", "swatGuy", "GetSwatGuyStatistics",
     K::Ownership, &G::swatGuyPurchase, &G::swatGuyVerify},
    {Stat::CampMissions, "CampMissions", &G::CampMissions, "SetCampMissions", "UpdateCampMissions", "campMissions",
     "GetCampMissionsStatistics", K::Plain},
    {Stat::CampKnifeKills, "CampKnifeKills", &G::CampKnifeKills, "SetCampKnifeKills", "UpdateCampKnifeKills",
     "campKnifeKills", "GetKnifeKillsStatistics", K::Plain},
    {Stat::CampGrenadeKills, "CampGrenadeKills", &G::CampGrenadeKills, "SetCampGrenadeKills",
     "UpdateCampGrenadeKills", "campGrenadeKills", "GetCampGrenadeKillsStatistics", K::Plain},
    {Stat::CampBazookaKills, "CampBazookaKills", &G::CampBazookaKills, "SetCampBazookaKills",
     "UpdateCampBazookaKills", "campBazookaKills", "GetBazookaKillsStatistics", K::Plain},
    {Stat::CampKills, "CampKills", &G::CampKills, "SetCampKills", "UpdateCampKills", "campKills",
     "GetCampKillsStatistics", K::Plain},
    {Stat::CampHeadshots, "CampHeadshots", &G::CampHeadshots, "SetCampHeadshots", "UpdateCampHeadshots",
     "campHeadshots", "GetCampHeadshotsStatistics", K::Plain},
    {Stat::SurvMissions, "SurvMissions", &G::SurvMissions, "SetSurvMissions", "UpdateSurvMissions", "survMissions",
     "GetSurvMissionsStatistics", K::Plain},
    {Stat::SurvKnifeKills, "SurvKnifeKills", &G::SurvKnifeKills, "SetSurvKnifeKills", "UpdateSurvKnifeKills",
     "survKnifeKills", "GetSurvKnifeKillsStatistics", K::Plain},
    {Stat::SurvGrenadeKills, "SurvGrenadeKills", &G::SurvGrenadeKills, "SetSurvGrenadeKills",
     "UpdateSurvGrenadeKills", "survGrenadeKills", "GetSurvGrenadeKillsStatistics", K::Plain},
    {Stat::SurvBazookaKills, "SurvBazookaKills", &G::SurvBazookaKills, "SetSurvBazookaKills",
     "UpdateSurvBazookaKills", "survBazookaKills", "GetSurvBazookaKillsStatistics", K::Plain},
    {Stat::SurvKills, "SurvKills", &G::SurvKills, "SetSurvKills", "UpdateSurvKills", "survKills",
     "GetSurvKillsStatistics", K::Plain},
    {Stat::SurvHeadshots, "SurvHeadshots", &G::SurvHeadshots, "SetSurvHeadshots", "UpdateSurvHeadshots",
     "survHeadshots", "GetSurvHeadshotsStatistics", K::Plain},
    {Stat::MulRank, "MultiplayerRank", &G::MulRank, "SetMulRank", "UpdateMulRank", "multiplayerRank",
     "GetMulRankStatistics", K::Plain},
    {Stat::MulMatches, "MultiplayerMatches", &G::MulMatches, "SetMulMatches", "UpdateMulMatches",
     "multiplayerMatches", "GetMulMatchesStatistics", K::Plain},
    {Stat::MulWins, "MultiplayerWins", &G::MulWins, "SetMulWins", "UpdateMulWins", "multiplayerWins",
     "GetMulWinsStatistics", K::Plain},
    {Stat::MulKills, "MultiplayerKills", &G::MulKills, "SetMulKills", "UpdateMulKills", "multiplayerKills",
     "GetMulKillsStatistics", K::Plain},
    {Stat::MulDamage, "MultiplayerDamage", &G::MulDamage, "SetMulDamage", "UpdateMulDamage", "multiplayerDamage",
     "GetMulDamageStatistics", K::Plain},
    {Stat::MulHeadshot, "MultiplayerHeadshot", &G::MulHeadshots, "SetMulHeadshot", "UpdateMulHeadshot",
     "multiplayerHeadshots", "GetMulHeadshotStatistics", K::Plain},
    {Stat::ak102, "ak102purchase", &G::ak102Purchased, "Setak102", "Updateak102Purchase", "ak102",
     "Getak102Statistics", K::Plain},
    {Stat::m4oa3, "m4oa3purchase", &G::m4oa3Purchased, "Setm4oa3", "Updatem4oa3Purchase", "m4oa3",
     "Getm4oa3Statistics", K::Ownership, &G::m4oa3Purchase, &G::m4oa3Verify},
    {Stat::ak105, "ak105purchase", &G::ak105Purchased, "Setak105", "Updateak105Purchase", "ak105",
     "Getak105Statistics", K::Ownership, &G::ak105Purchase, &G::ak105Verify},
    {Stat::ar15, "ar15purchase", &G::ar15Purchased, "Setar15", "Updatear15Purchase", "ar15", "Getar15Statistics",
     K::Ownership, &G::ar15Purchase, &G::ar15Verify},
    {Stat::m27iar, "m27iarpurchase", &G::m27iarPurchased, "Setm27iar", "Updatem27iarPurchase", "m27iar",
     "Getm27iarStatistics", K::Ownership, &G::m27iarPurchase, &G::m27iarVerify},
    {Stat::fnscarh, "fnscarhpurchase", &G::fnScarhPurchased, "Setfnscarh", "UpdatefnscarhPurchase", "fnscarh",
     "GetfnscarhStatistics", K::Ownership, &G::fnScarhPurchase, &G::fnScarhVerify},
    {Stat::ak74m, "ak74mpurchase", &G::ak74mPurchased, "Setak74m", "Updateak74mPurchase", "ak74m",
     "Getak74mStatistics", K::Ownership, &G::ak74mPurchase, &G::ak74mVerify},
    {Stat::ak74u, "ak74upurchase", &G::ak74uPurchased, "Setak74u", "Updateak74uPurchase", "ak74u",
     "Getak74uStatistics", K::Ownership, &G::ak74uPurchase, &G::ak74uVerify},
    {Stat::carbinem4, "carbinem4purchase", &G::carbinem4Purchased, "Setcarbinem4", "Updatecarbinem4Purchase",
     "carbinem4", "Getcarbinem4Statistics", K::Ownership, &G::carbinem4Purchase, &G::carbinem4Verify},
    {Stat::modernassaultrifle, "modernassaultriflepurchase", &G::modernassaultriflePurchased,
     "Setmodernassaultrifle", "UpdatemodernassaultriflePurchase", "modernassaultrifle",
     "GetmodernAssaultRifleStatistics", K::Ownership, &G::modernassaultriflePurchase, &G::modernassaultrifleVerify},
    {Stat::m16a1, "m16a1purchase", &G::m16a1Purchased, "Setm16a1", "Updatem16a1Purchase", "m16a1",
     "Getm16a1Statistics", K::Ownership, &G::m16a1Purchase, &G::m16a1Verify},
    {Stat::m16a2, "m16a2purchase", &G::m16a2Purchased, "Setm16a2", "Updatem16a2Purchase", "m16a2",
     "Getm16a2Statistics", K::Ownership, &G::m16a2Purchase, &G::m16a2Verify},
    {Stat::m16a3, "m16a3purchase", &G::m16a3Purchased, "Setm16a3", "Updatem16a3Purchase", "m16a3",
     "Getm16a3Statistics", K::Ownership, &G::m16a3Purchase, &G::m16a3Verify},
    {Stat::m16a4, "m16a4purchase", &G::m16a4Purchased, "Setm16a4", "Updatem16a4Purchase", "m16a4",
     "Getm16a4Statistics", K::Ownership, &G::m16a4Purchase, &G::m16a4Verify},
    {Stat::italianmachinegun, "italianmachinegunpurchase", &G::italianmachinegunPurchased, "Setitalianmachinegun",
     "UpdateitalianmachinegunPurchase", "italianmachinegun", "GetitalianmachinegunStatistics", K::Ownership,
     &G::italianmachinegunPurchase, &G::italianmachinegunVerify},
    {Stat::smgmk1, "smgmk1purchase", &G::smgmk1Purchased, "Setsmgmk1", "Updatesmgmk1Purchase", "smgmk1",
     "Getsmgmk1Statistics", K::Ownership, &G::smgmk1Purchase, &G::smgmk1Verify},
}};

// purchaseIndex 1..7; the rifles' follow in the rifle catalogue.
constexpr Stat kPurchaseItems[] = {Stat::Swat,  Stat::SwatGuy, Stat::GasMask, Stat::Medicine,
                                   Stat::Knife, Stat::Grenade, Stat::Bazooka};

// Compares each row's Stat number with its position, starting from 0: Gold has to be 0, Diamond 1,
// Medicine 2. Swapping the Knife and Grenade rows would make it false at position 3.
constexpr bool RowsInOrder() {
  for (std::size_t i = 0; i < kFamilies.size(); ++i)
    if (static_cast<std::size_t>(kFamilies[i].stat) != i) return false;
  return true;
}
// Makes a misplaced row a build error instead of a wrong row at run time. A Stat inserted in the
// middle of the enum needs its row inserted at the same place here.
static_assert(RowsInOrder(), "family rows must follow the Stat numbering");

}  // namespace

// The table is constant and lives as long as the program, so references and row pointers taken
// from it stay valid.
const std::array<StatisticFamily, kFamilyCount>& StatisticFamilies() { return kFamilies; }

// Matches the whole name exactly, including upper and lower case, and returns null for an unknown
// one, so callers have to check the result before using it.
const StatisticFamily* FamilyByStatistic(std::string_view statistic) {
  // Built once, on the first call; the language makes that initialisation safe when several
  // threads arrive together. The keys are views of the table's own strings and the values point at
  // its rows, so nothing is copied and neither can dangle.
  static const auto index = [] {
    std::unordered_map<std::string_view, const StatisticFamily*> m;
    // emplace keeps the entry already there, so if two rows shared a statistic name the earlier
    // row would be the one found.
    for (const auto& f : kFamilies) m.emplace(f.statistic, &f);
    return m;
  }();
  auto it = index.find(statistic);
  return it == index.end() ? nullptr : it->second;
}

// Turns a purchase index into the row of the item it buys, or null when neither the list here nor
// the rifle catalogue knows the index.
const StatisticFamily* FamilyForPurchaseIndex(std::int32_t purchaseIndex) {
  // Indexes count from 1 and the array from 0, so 1 gives Swat, 3 reads element 2 and gives
  // GasMask, and 7 gives Bazooka. Anything else, including 0 and negative numbers, is left to the
  // catalogue. Reordering kPurchaseItems would change which item an index stands for.
  if (purchaseIndex >= 1 && purchaseIndex <= static_cast<std::int32_t>(std::size(kPurchaseItems)))
    return &FamilyOf(kPurchaseItems[purchaseIndex - 1]);
  if (const RifleRow* rifle = RifleOfPurchaseIndex(purchaseIndex)) return &FamilyOf(rifle->stat);
  return nullptr;
}

// The reverse of FamilyForPurchaseIndex: Medicine, at position 3 of the list, gives 4. A rifle
// gives the index stored in its catalogue row. Both directions read the same list and catalogue,
// so an item added there is covered by both.
std::int32_t PurchaseIndexOf(Stat item) {
  for (std::size_t i = 0; i < std::size(kPurchaseItems); ++i)
    if (kPurchaseItems[i] == item) return static_cast<std::int32_t>(i + 1);
  for (const RifleRow& rifle : RifleRows())
    if (rifle.stat == item) return rifle.purchaseIndex;
  // 0 means the item has no purchase index; it lies below the list's first number, 1.
  return 0;
}

// Logs the result's "messageValue" at info level. A result that is absent, is not an object or
// lacks that key is passed over without a log line.
void LogMessageValue(Log& log, const ServerFunctionResult& r) {
  if (!r.functionResult || !r.functionResult->is_object()) return;
  auto it = r.functionResult->find("messageValue");
  if (it == r.functionResult->end()) return;
  // A string is logged as its bare text, since dump would put it in quotes and escape it. Other
  // values are logged as JSON, so the number 5 appears as 5 and a null as null.
  log.Info(it->is_string() ? it->get<std::string>() : it->dump());
}

}  // namespace brakmoor
