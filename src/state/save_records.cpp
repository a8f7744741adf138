// The small records (settings, chapter selection, equipment, pending purchases, enemy
// strength), their store operations, and the table of every file of the store.

#include "state/save_records.h"

#include "state/game_manager.h"

namespace brakmoor {

// Fills a record member from the hub field of the same name, so a name added to a list must exist
// in the hub too.
#define BRAKMOOR_FROM_HUB(type, name) name = hub.name;
#define BRAKMOOR_INTO_HUB(type, name) hub.name = name;

// Generates the constructor, Codec() and CopyInto() of a record whose members are the hub
// fields of the same names.
#define BRAKMOOR_SAME_NAME_RECORD(Record, MEMBERS)                               \
  Record::Record(GameManager& hub) { MEMBERS(BRAKMOOR_FROM_HUB) }                \
  void Record::CopyInto(GameManager& hub) const { MEMBERS(BRAKMOOR_INTO_HUB) }   \
  const RecordCodec<Record>& Record::Codec() {                                   \
    using R = Record;                                                            \
    static const RecordCodec<R> codec(#Record, {MEMBERS(BRAKMOOR_CODEC_FIELD)}); \
    return codec;                                                                \
  }
// It may follow the macro that uses it, because names are resolved only when that macro is
// expanded below. R is the alias declared inside the generated Codec().
#define BRAKMOOR_CODEC_FIELD(type, name) Field(#name, &R::name),

// Each line defines a constructor, CopyInto() and Codec() from one list, so adding, renaming or
// moving a list entry changes the file's layout along with the copying.
BRAKMOOR_SAME_NAME_RECORD(GameSettingData, BRAKMOOR_GAME_SETTING_MEMBERS)
BRAKMOOR_SAME_NAME_RECORD(ChapterSelection, BRAKMOOR_CHAPTER_SELECTION_MEMBERS)
BRAKMOOR_SAME_NAME_RECORD(PlayerEquippedData, BRAKMOOR_PLAYER_EQUIPPED_MEMBERS)
BRAKMOOR_SAME_NAME_RECORD(PurchaseData, BRAKMOOR_PURCHASE_MEMBERS)

// ---- Enemy strength

namespace {

// The rows below are filled by position, so the field order here must match their columns: damage
// then fire rate for enemies 1 to 4, then health.
struct ChapterStrength {
  float enemy1damage, enemy1fireRate, enemy2damage, enemy2fireRate, enemy3damage, enemy3fireRate, enemy4damage,
      enemy4fireRate, enemyHealth;
};
// Row = chapter - 1. Chapter 3 reads the third row: enemy 1 has damage 0.4 and fire rate 1.5, and
// health is 350.
constexpr std::array<ChapterStrength, 6> kChapterStrength = {{
    {0.2f, 1.0f, 0.15f, 2.0f, 0.2f, 4.0f, 0.15f, 14, 100},
    {0.3f, 1.5f, 0.15f, 2.5f, 0.2f, 4.5f, 0.2f, 14, 240},
    {0.4f, 1.5f, 0.3f, 2.5f, 0.25f, 4.5f, 0.2f, 14, 350},
    {0.5f, 2.0f, 0.3f, 3.0f, 0.25f, 5.0f, 0.25f, 14, 500},
    {0.6f, 2.0f, 0.3f, 3.0f, 0.25f, 5.0f, 0.25f, 14, 570},
    {0.7f, 2.5f, 0.3f, 3.0f, 0.25f, 5.0f, 0.25f, 14, 660},
}};

}  // namespace

// Only CampChap is read from the hub, so it must be set before a save. Strength values already in
// the hub have no influence on the record.
EnemyStatatics::EnemyStatatics(GameManager& hub) : CampChap(hub.CampChap) {
  // Guards the table index: chapter 0 would otherwise turn into a huge unsigned index.
  if (CampChap < 1 || CampChap > 6) return;
  const ChapterStrength& s = kChapterStrength[static_cast<std::size_t>(CampChap - 1)];
  enemy1damage = s.enemy1damage;
  enemy1fireRate = s.enemy1fireRate;
  enemy2damage = s.enemy2damage;
  enemy2fireRate = s.enemy2fireRate;
  enemy3damage = s.enemy3damage;
  enemy3fireRate = s.enemy3fireRate;
  enemy4damage = s.enemy4damage;
  enemy4fireRate = s.enemy4fireRate;
  enemyHealth = s.enemyHealth;
}

// CampChap is left out, so applying a record never changes the hub's selected chapter, even if the
// record was written for another one.
void EnemyStatatics::CopyInto(GameManager& hub) const {
  // Braces fill EnemyStrength by position, damage before fire rate.
  hub.enemy1State = {enemy1damage, enemy1fireRate};
  hub.enemy2State = {enemy2damage, enemy2fireRate};
  hub.enemy3State = {enemy3damage, enemy3fireRate};
  hub.enemy4State = {enemy4damage, enemy4fireRate};
  hub.enemyHealth = enemyHealth;
}

const RecordCodec<EnemyStatatics>& EnemyStatatics::Codec() {
  using R = EnemyStatatics;
  // Listed by hand because the names don't match hub fields one to one: enemy1damage belongs to
  // enemy1State.damage. CampChap comes last on disk although the constructor sets it first.
  static const RecordCodec<R> codec(
      "EnemyStatatics", {Field("enemy1damage", &R::enemy1damage), Field("enemy1fireRate", &R::enemy1fireRate),
                         Field("enemy2damage", &R::enemy2damage), Field("enemy2fireRate", &R::enemy2fireRate),
                         Field("enemy3damage", &R::enemy3damage), Field("enemy3fireRate", &R::enemy3fireRate),
                         Field("enemy4damage", &R::enemy4damage), Field("enemy4fireRate", &R::enemy4fireRate),
                         Field("enemyHealth", &R::enemyHealth), Field("CampChap", &R::CampChap)});
  return codec;
}

// ---- Store operations

namespace {
constexpr RecordFile<GameSettingData> kGameSettingFile{GameSettingData::kFile};
constexpr RecordFile<ChapterSelection> kChapterSelectionFile{ChapterSelection::kFile};
constexpr RecordFile<PlayerEquippedData> kEquippedFile{PlayerEquippedData::kFile};
// The two null hooks are there only to reach the fourth field, which turns on the "Save File
// Found" line.
constexpr RecordFile<PurchaseData> kPurchaseFile{PurchaseData::kFile, nullptr, nullptr, /*logFound=*/true};
constexpr RecordFile<EnemyStatatics> kEnemyFile{EnemyStatatics::kFile};
}  // namespace

void SaveSystem::SaveGameSettingData(GameManager& hub) { SaveRecord(hub, kGameSettingFile); }
std::optional<GameSettingData> SaveSystem::LoadGameSettingData(GameManager& hub) {
  return LoadRecord(hub, kGameSettingFile);
}
void SaveSystem::SaveChapterSelectionData(GameManager& hub) { SaveRecord(hub, kChapterSelectionFile); }
std::optional<ChapterSelection> SaveSystem::LoadChapterSelectionData(GameManager& hub) {
  return LoadRecord(hub, kChapterSelectionFile);
}
void SaveSystem::SaveEquippedData(GameManager& hub) { SaveRecord(hub, kEquippedFile); }
std::optional<PlayerEquippedData> SaveSystem::LoadEquippedData(GameManager& hub) {
  return LoadRecord(hub, kEquippedFile);
}
void PurchaseValidation::SavePurchaseData(GameManager& hub) { SaveRecord(hub, kPurchaseFile); }
std::optional<PurchaseData> PurchaseValidation::LoadPurchaseData(GameManager& hub) {
  return LoadRecord(hub, kPurchaseFile);
}
// Writes the table's values for the current chapter, so changes made directly to the hub's enemy
// states are not saved.
void EnemySaveSysem::SaveEnemyStatatics(GameManager& hub) { SaveRecord(hub, kEnemyFile); }
std::optional<EnemyStatatics> EnemySaveSysem::LoadEnemyStatatics(GameManager& hub) {
  return LoadRecord(hub, kEnemyFile);
}

// ---- Every file

namespace {
// The entry keeps a pointer to the codec's shape, which stays valid because Codec() returns a
// static object.
template <class R>
SaveFileEntry Entry() {
  return {R::kFile, &R::Codec().shape()};
}
// Shifts 0 to 14 onto weapon indices 2 to 16, so 0 gives WeaponM4OA3Data. The comma fold appends
// them in rising order.
template <int... kIndex>
void AddStoreRifles(std::vector<SaveFileEntry>& out, std::integer_sequence<int, kIndex...>) {
  (out.push_back(Entry<StoreRifleData<kIndex + 2>>()), ...);
}
}  // namespace

// Holds 26 entries, 11 named here and 15 store rifles. A new record type has to be added by hand
// to appear in the table.
const std::vector<SaveFileEntry>& SaveFileTable() {
  static const std::vector<SaveFileEntry> table = [] {
    std::vector<SaveFileEntry> t = {Entry<GameSettingData>(),    Entry<ChapterSelection>(),  Entry<AllPricesData>(),
                                    Entry<PlayerEquippedData>(), Entry<PlayerMissionData>(), Entry<SaveLevelData>(),
                                    Entry<CampMissionData>(),    Entry<PurchaseData>(),      Entry<EnemyStatatics>(),
                                    Entry<WeaponAk101Data>(),    Entry<WeaponAk102Data>()};
    // The count is tied to the number of store rifles; 16 would ask for weapon index 17, which
    // StoreRifleData rejects at compile time.
    AddStoreRifles(t, std::make_integer_sequence<int, 15>{});
    return t;
  }();
  return table;
}

}  // namespace brakmoor
