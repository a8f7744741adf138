// The price record and the seventeen rifle records, with their store operations. A rifle
// record carries the catalogue: apart from ak101's level and the store rifles' `unlocked`,
// nothing the hub holds reaches the file.

#include "platform/log.h"
#include "state/game_manager.h"
#include "state/save_records.h"

namespace brakmoor {

// ---- Prices

AllPricesData::AllPricesData(GameManager&) {}

// The member list BRAKMOOR_ALL_PRICES_MEMBERS is expanded here and again in Codec(), so a price
// added to the list reaches both the hub and the file. The hub needs a member of the same name, or
// this stops compiling.
void AllPricesData::CopyInto(GameManager& hub) const {
#define BRAKMOOR_PRICE_INTO_HUB(name, value) hub.name = name;
  BRAKMOOR_ALL_PRICES_MEMBERS(BRAKMOOR_PRICE_INTO_HUB)
#undef BRAKMOOR_PRICE_INTO_HUB
}

const RecordCodec<AllPricesData>& AllPricesData::Codec() {
  using R = AllPricesData;
// #name turns the member's identifier into its stored name, so renaming a price member also
// renames the field in the record.
#define BRAKMOOR_PRICE_FIELD(name, value) Field(#name, &R::name),
  // Built on the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const RecordCodec<R> codec("AllPricesData", {BRAKMOOR_ALL_PRICES_MEMBERS(BRAKMOOR_PRICE_FIELD)});
#undef BRAKMOOR_PRICE_FIELD
  return codec;
}

// ---- ak101 by level

namespace {
// The figures of one ak101 level. ak101diamond goes with the step up from that level, which is why
// the last row has 0.
struct Ak101Level {
  float damage, fireRate, reload;
  std::int32_t clipSize, ak101diamond;
};
// Row n - 1 holds level n. A new level needs the array size here and the upper bound in the
// WeaponAk101Data constructor changed together.
constexpr std::array<Ak101Level, 4> kAk101Levels = {{
    {30, 1, 5, 9, 900}, {40, 2, 4, 18, 1200}, {50, 3, 3, 27, 1500}, {60, 3, 2, 36, 0},  // no further upgrade
}};
}  // namespace

// Only the level is taken from the hub; the other figures are looked up from it. Level 3 reads row
// 2: damage 50, fire rate 3, reload 3, clip 27, diamond 1500. A level outside 1 to 4 is kept as it
// is and the lookup is skipped.
WeaponAk101Data::WeaponAk101Data(GameManager& hub) : level(hub.ak101.Level) {
  // Must come before the index is computed: level 0 would give -1, which the cast to std::size_t
  // turns into a huge index.
  if (level < 1 || level > 4) return;
  const Ak101Level& l = kAk101Levels[static_cast<std::size_t>(level - 1)];
  damage = l.damage;
  fireRate = l.fireRate;
  reload = l.reload;
  clipSize = l.clipSize;
  ak101diamond = l.ak101diamond;
}

// The record's own figures are copied, not looked up again from its level, so a loaded file's
// damage or clip size takes effect even where it differs from kAk101Levels.
void WeaponAk101Data::CopyInto(GameManager& hub) const {
  hub.ak101.damage = damage;
  hub.ak101.fireRate = fireRate;
  hub.ak101.clipSize = clipSize;
  hub.ak101.Level = level;
  hub.ak101.ak101diamond = ak101diamond;
}

const RecordCodec<WeaponAk101Data>& WeaponAk101Data::Codec() {
  using R = WeaponAk101Data;
  // Rows of RifleRows() are fixed by position: 0 is ak101, 1 is ak102, and 2 to 16 are the store
  // rifles. Reordering them would give records another rifle's class name.
  static const RecordCodec<R> codec(
      std::string(RifleRows()[0].recordClass),
      {Field("damage", &R::damage), Field("fireRate", &R::fireRate), Field("reload", &R::reload),
       Field("clipSize", &R::clipSize), Field("level", &R::level), Field("ak101diamond", &R::ak101diamond)});
  return codec;
}

// ---- ak102

WeaponAk102Data::WeaponAk102Data(GameManager&)
    : damage(RifleRows()[1].damage),
      fireRate(RifleRows()[1].fireRate),
      reload(RifleRows()[1].reload),
      clipSize(RifleRows()[1].clipSize),
      ak102Diamond(kAk102DiamondPrice) {}

void WeaponAk102Data::CopyInto(GameManager& hub) const {
  hub.ak102.damage = damage;
  hub.ak102.fireRate = fireRate;
  hub.ak102.clipSize = clipSize;
  hub.ak102.ak102diamond = ak102Diamond;
}

const RecordCodec<WeaponAk102Data>& WeaponAk102Data::Codec() {
  using R = WeaponAk102Data;
  // The stored name is "ak102Diamond" with a capital D, unlike the hub's ak102diamond. The string
  // is part of the record, so it can't be changed to match the hub without changing the format.
  static const RecordCodec<R> codec(
      std::string(RifleRows()[1].recordClass),
      {Field("damage", &R::damage), Field("fireRate", &R::fireRate), Field("reload", &R::reload),
       Field("clipSize", &R::clipSize), Field("ak102Diamond", &R::ak102Diamond), Field("purchased", &R::purchased)});
  return codec;
}

// ---- The fifteen store rifles

namespace {
// The row of the one store rifle whose record is written as unlocked whatever the hub holds.
constexpr int kM4oa3 = 2;

// The store rifles share one record layout, so their codecs differ only in class name. The index
// is a RifleRows() row number and isn't range-checked.
const RecordCodec<StoreRifleRecord>& StoreRifleCodec(int index) {
  using R = StoreRifleRecord;
  // Filled once by the lambda and const afterwards, so references to its elements are never
  // invalidated by growth.
  static const std::vector<RecordCodec<R>> codecs = [] {
    std::vector<RecordCodec<R>> out;
    // Rows 0 and 1 get an entry too, which keeps a codec's position equal to its row number.
    // Without them, index 2 would return the codec of row 4.
    for (const RifleRow& rifle : RifleRows()) {
      out.emplace_back(
          std::string(rifle.recordClass),
          std::vector<RecordCodec<R>::Member>{Field("damage", &R::damage), Field("fireRate", &R::fireRate),
                                              Field("reload", &R::reload), Field("clipSize", &R::clipSize),
                                              Field("unlocked", &R::unlocked), Field("purchased", &R::purchased)});
    }
    return out;
  }();
  return codecs[static_cast<std::size_t>(index)];
}
}  // namespace

template <int kWeaponIndex>
StoreRifleData<kWeaponIndex>::StoreRifleData(GameManager& hub) {
  const RifleRow& rifle = RifleRows()[kWeaponIndex];
  damage = rifle.damage;
  fireRate = rifle.fireRate;
  reload = rifle.reload;
  clipSize = rifle.clipSize;
  // Decided at compile time for each rifle, so the log line is written only when an M4OA3 record
  // is built from the hub.
  if constexpr (kWeaponIndex == kM4oa3) {
    unlocked = true;
    hub.log().Info("Execute");
  } else {
    // storeRifle is a pointer to a hub member. The parentheses are needed because .* binds more
    // loosely than the .unlocked that follows.
    unlocked = (hub.*rifle.storeRifle).unlocked;
  }
}

// unlocked is overwritten in both directions: a record holding false locks a rifle that the hub
// had unlocked.
template <int kWeaponIndex>
void StoreRifleData<kWeaponIndex>::CopyInto(GameManager& hub) const {
  StoreRifle& rifle = hub.*RifleRows()[kWeaponIndex].storeRifle;
  rifle.unlocked = unlocked;
  rifle.damage = damage;
  rifle.fireRate = fireRate;
  rifle.clipSize = clipSize;
}

template <int kWeaponIndex>
const RecordCodec<StoreRifleRecord>& StoreRifleData<kWeaponIndex>::Codec() {
  return StoreRifleCodec(kWeaponIndex);
}

// The member definitions live in this source file, so other source files can link only against the
// indexes instantiated here. A further store rifle needs its own line as well as its row.
template struct StoreRifleData<2>;
template struct StoreRifleData<3>;
template struct StoreRifleData<4>;
template struct StoreRifleData<5>;
template struct StoreRifleData<6>;
template struct StoreRifleData<7>;
template struct StoreRifleData<8>;
template struct StoreRifleData<9>;
template struct StoreRifleData<10>;
template struct StoreRifleData<11>;
template struct StoreRifleData<12>;
template struct StoreRifleData<13>;
template struct StoreRifleData<14>;
template struct StoreRifleData<15>;
template struct StoreRifleData<16>;

// ---- Store operations

namespace {
// Gives the hub a level that kAk101Levels has a row for; at level 0 the record's constructor would
// skip the lookup.
void StartAtLevelOne(GameManager& hub) { hub.ak101.Level = 1; }

constexpr RecordFile<AllPricesData> kPriceFile{AllPricesData::kFile};
constexpr RecordFile<WeaponAk101Data> kAk101File{WeaponAk101Data::kFile, nullptr, &StartAtLevelOne};
constexpr RecordFile<WeaponAk102Data> kAk102File{WeaponAk102Data::kFile};
template <class R>
constexpr RecordFile<R> kRifleFile{R::kFile};
}  // namespace

void SaveSystem::SaveAllPriceData(GameManager& hub) { SaveRecord(hub, kPriceFile); }
std::optional<AllPricesData> SaveSystem::LoadAllPriceData(GameManager& hub) { return LoadRecord(hub, kPriceFile); }

void WeaponSaveSystem::SaveWeaponAk101Data(GameManager& hub) { SaveRecord(hub, kAk101File); }
std::optional<WeaponAk101Data> WeaponSaveSystem::LoadWeaponAk101Data(GameManager& hub) {
  return LoadRecord(hub, kAk101File);
}
void WeaponSaveSystem::SaveWeaponAk102Data(GameManager& hub) { SaveRecord(hub, kAk102File); }
std::optional<WeaponAk102Data> WeaponSaveSystem::LoadWeaponAk102Data(GameManager& hub) {
  return LoadRecord(hub, kAk102File);
}

// The two method names are passed separately because they don't always pair up:
// SaveWeaponCarbineM4Data goes with LoadWeaponCarbineData. Both must match the declarations in
// WeaponSaveSystem letter for letter.
#define BRAKMOOR_RIFLE_OPS(Record, SaveName, LoadName)                                       \
  void WeaponSaveSystem::SaveName(GameManager& hub) { SaveRecord(hub, kRifleFile<Record>); } \
  std::optional<Record> WeaponSaveSystem::LoadName(GameManager& hub) { return LoadRecord(hub, kRifleFile<Record>); }

BRAKMOOR_RIFLE_OPS(WeaponM4OA3Data, SaveWeaponM4OA3Data, LoadWeaponM4OA3Data)
BRAKMOOR_RIFLE_OPS(WeaponAk105Data, SaveWeaponAk105Data, LoadWeaponAk105Data)
BRAKMOOR_RIFLE_OPS(WeaponAR15Data, SaveWeaponAR15Data, LoadWeaponAR15Data)
BRAKMOOR_RIFLE_OPS(WeaponM27IARData, SaveWeaponM27IARData, LoadWeaponM27IARData)
BRAKMOOR_RIFLE_OPS(WeaponFnScarHData, SaveWeaponFnScarHData, LoadWeaponFnScarHData)
BRAKMOOR_RIFLE_OPS(WeaponAK74MData, SaveWeaponAK74MData, LoadWeaponAK74MData)
BRAKMOOR_RIFLE_OPS(WeaponAK74UData, SaveWeaponAK74UData, LoadWeaponAK74UData)
BRAKMOOR_RIFLE_OPS(WeaponCarbineM4Data, SaveWeaponCarbineM4Data, LoadWeaponCarbineData)
BRAKMOOR_RIFLE_OPS(WeaponModernAssaultRifleData, SaveWeaponModernAssaultRifleData, LoadWeaponModerAssaultRifleData)
BRAKMOOR_RIFLE_OPS(WeaponM16A1Data, SaveWeaponM16A1Data, LoadWeaponM16A1Data)
BRAKMOOR_RIFLE_OPS(WeaponM16A2Data, SaveWeaponM16A2Data, LoadWeaponM16A2Data)
BRAKMOOR_RIFLE_OPS(WeaponM16A3Data, SaveWeaponM16A3Data, LoadWeaponM16A3Data)
BRAKMOOR_RIFLE_OPS(WeaponM16A4Data, SaveWeaponM16A4Data, LoadWeaponM16A4Data)
BRAKMOOR_RIFLE_OPS(WeaponItalianMachineGunData, SaveWeaponItalianMachineGunData, LoadWeaponItalianMachineGunData)
BRAKMOOR_RIFLE_OPS(WeaponSMGMK1Data, SaveWeaponSMGMK1Data, LoadWeaponSMGMK1Data)

}  // namespace brakmoor
