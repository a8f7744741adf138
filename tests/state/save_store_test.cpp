/*
 * Checks the game's save files by running a GameManager on a test device and looking at three
 * places: the hub's own fields, the record decoded from a file on disk, and the device log. Values
 * travel from hub fields into typed records, then into encoded files under the data folder, and
 * back through the hub's Load wrappers. Loading a file that does not exist writes it from
 * defaults, so a load on an empty device also creates files. Expected layouts and numbers are
 * typed here where a save and load that share one mistake would otherwise agree. The log collects
 * lines until it is cleared, so the order of clearing, acting and counting matters.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/world.h"
#include "state/game_manager.h"
#include "state/save_records.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A device with nothing but the hub, after the hub's start step.
struct SaveStoreTest : ::testing::Test {
  // Googletest builds a new fixture object for each test, so hub fields and log lines do not carry
  // over from one test to the next.
  test::TestDevice t;
  // Borrowed from the world inside t, which holds the component. It is null until SetUp has run.
  GameManager* hub = nullptr;

  void SetUp() override {
    hub = &t.world().CreateObject("GameManager").Attach<GameManager>();
    // The frame must come before the log is cleared: whatever the hub logs in its start step would
    // otherwise count in tests that expect an exact number of lines.
    t.Frames(1);
    t.log().Clear();
  }

  // Plain concatenation, so rel has to begin with a slash, as in "/Wep/WEP4KI0Z.dat".
  std::string Path(std::string_view rel) const { return t.device->app().dataFolderPath() + std::string(rel); }

  // Decodes a save file without going through the hub or the typed records, so a test sees what
  // the bytes hold. A file that cannot be read or decoded marks the test as failed but does not
  // stop it. The caller then gets a record with no class name and no members.
  nrbf::Record FileRecord(std::string_view rel) const {
    const auto bytes = ReadWholeFile(Path(rel));
    if (!bytes) {
      ADD_FAILURE() << rel << " cannot be read";
      return {};
    }
    nrbf::DecodeResult decoded = nrbf::Decode(*bytes);
    if (!decoded.record) ADD_FAILURE() << rel << ": " << decoded.error;
    return decoded.record.value_or(nrbf::Record{});
  }

  // The assertion leaves only this helper when it fails. The calling test is marked as failed but
  // carries on with its next statement.
  void WriteFile(std::string_view rel, const Bytes& bytes) const { ASSERT_TRUE(WriteFileAtomically(Path(rel), bytes)); }

  std::size_t ErrorLines() const {
    std::size_t n = 0;
    // The comparison adds 1 for an error line and 0 for another level. The count covers what the
    // log holds now, so it restarts after t.log().Clear().
    for (const LogLine& l : t.device->log().lines()) n += l.level == LogLevel::Error;
    return n;
  }

  // The menu's load step, in the menu's order.
  void LoadEverything() const {
    // The chapter selection and enemy records are not part of this step. Tests that need those two
    // files save or load them separately.
    hub->LoadPurchaseData();
    hub->LoadGameSetting();
    hub->LoadEquipped();
    hub->LoadAllPriceData();
    hub->LoadLevel();
    hub->LoadCampChapMission();
    hub->LoadMissionData();
    // The seventeen rifle loads from here on touch the same seventeen files that RifleFiles()
    // lists, though in a different order.
    hub->LoadWeaponAk101Data();
    hub->LoadWeaponAk102Data();
    hub->LoadWeaponAk105Data();
    hub->LoadWeaponCarbineM4Data();
    hub->LoadWeaponFnScarHData();
    hub->LoadWeaponM16A1Data();
    hub->LoadWeaponM16A2Data();
    hub->LoadWeaponM16A3Data();
    hub->LoadWeaponM16A4Data();
    hub->LoadWeaponM27IARData();
    hub->LoadWeaponAK74MData();
    hub->LoadWeaponAK74UData();
    hub->LoadWeaponAR15Data();
    hub->LoadWeaponItalianMachineGunData();
    hub->LoadWeaponModernAssaultRifleData();
    hub->LoadWeaponSmgMk1Data();
    hub->LoadWeaponM4OA3Data();
  }
};

// Flattens a record's layout to one string in member order, such as "CampChap:Int32 " for the
// chapter file. One string comparison then covers the names, types, order and number of members.
// The space after the last member is part of the format.
std::string MemberList(const nrbf::Record& r) {
  std::string s;
  for (const nrbf::Member& m : r.members) s += m.name + ":" + MemberTypeName(nrbf::TypeOf(m.value)) + " ";
  return s;
}

// Writes the expected side in the format of MemberList: names a and b with type Int32 give
// "a:Int32 b:Int32 ". Because each entry ends in a space, results can be joined with + when a
// class changes type halfway.
std::string Repeat(std::initializer_list<const char*> names, const char* type) {
  std::string s;
  for (const char* n : names) s += std::string(n) + ":" + type + " ";
  return s;
}

// The order is relied on: ak101 and ak102 come first, and the fifteen store rifles after them line
// up by position with storeClasses in the layout test. Inserting or moving a path means changing
// that list too.
const std::vector<std::string>& RifleFiles() {
  static const std::vector<std::string> files = {
      "/Wep/WEP4KI0I.dat",   "/Wep/WEP4KI0Z.dat",    "/Wep/WEPMA04E.dat", "/Wep/WEP4KI0S.dat", "/Wep/WEP412IS.dat",
      "/Wep/WEPMZL1412.dat", "/Wep/WEPFN5C412H.dat", "/Wep/WEP4k7AM.dat", "/Wep/WEP4k7AU.dat", "/Wep/WEPC412131N3.dat",
      "/Wep/WEPM412.dat",    "/Wep/WEPMIG4I.dat",    "/Wep/WEPMIG4Z.dat", "/Wep/WEPMIG4E.dat", "/Wep/WEPMIG4A.dat",
      "/Wep/WEP174LM6.dat",  "/Wep/WEP5M6MKI.dat"};
  return files;
}

// ---- The files and what they hold

TEST_F(SaveStoreTest, EveryFileHoldsItsClassWithExactlyItsMembersInOrder) {
  // Chapters 1 to 6 have enemy strengths of their own; the enemy record saved below is worked out
  // from this field.
  hub->CampChap = 2;
  // On the empty device these loads create their files from defaults. The two saves after them add
  // the chapter and enemy files, which the load step does not touch.
  LoadEverything();
  hub->SaveChapterSelection();
  hub->SaveEnemyState();

  // The types alternate in file order, Boolean, Int32, Boolean, Int32, so the string is built in
  // four runs. Sorting the names into one run for each type would no longer match the file.
  std::string purchase =
      Repeat({"swatPurchase", "swatGuyPurchase", "gasMaskPurchase", "swatVerify", "swatGuyVerify", "gasMaskVerify",
              "medicinePurchase", "knifePurchase", "grenadePurchase", "bazookaPurchase", "medicineVerify",
              "knifeVerify", "grenadeVerify", "bazookaVerify"},
             "Boolean") +
      Repeat({"medicineVerifyAmount", "knifeVerifyAmount", "grenadeVerifyAmount", "bazookaVerifyAmount"}, "Int32") +
      Repeat({"ak101Purchase",
              "ak102Purchase",
              "m4oa3Purchase",
              "ak105Purchase",
              "ar15Purchase",
              "m27iarPurchase",
              "fnScarhPurchase",
              "ak74mPurchase",
              "ak74uPurchase",
              "carbinem4Purchase",
              "modernassaultriflePurchase",
              "m16a1Purchase",
              "m16a2Purchase",
              "m16a3Purchase",
              "m16a4Purchase",
              "italianmachinegunPurchase",
              "smgmk1Purchase",
              "ak101Verify",
              "ak102Verify",
              "m4oa3Verify",
              "ak105Verify",
              "ar15Verify",
              "m27iarVerify",
              "fnScarhVerify",
              "ak74mVerify",
              "ak74uVerify",
              "carbinem4Verify",
              "modernassaultrifleVerify",
              "m16a1Verify",
              "m16a2Verify",
              "m16a3Verify",
              "m16a4Verify",
              "italianmachinegunVerify",
              "smgmk1Verify",
              "goldPurchase",
              "goldVerify"},
             "Boolean") +
      "goldVerifyAmount:Int32 ";
  // There is no price for ak101 or ak102 here. Those two carry their price in their own weapon
  // records, as ak101diamond and ak102Diamond.
  std::string prices = Repeat({"m4oa3Gold",
                               "ak105Gold",
                               "ar15Gold",
                               "m27iarGold",
                               "fnScarhGold",
                               "ak74mGold",
                               "ak74uGold",
                               "carbinem4Gold",
                               "modernassaultrifleGold",
                               "m16a1Gold",
                               "m16a2Gold",
                               "m16a3Gold",
                               "m16a4Gold",
                               "italianmachinegunGold",
                               "smgmk1Gold",
                               "medGold",
                               "knifeGold",
                               "grenadeGold",
                               "bazookaGold",
                               "gasMaskGold",
                               "swatGold",
                               "swatGuyGold",
                               "Pack0GoldAmount",
                               "Pack1GoldAmount",
                               "Pack2GoldAmount",
                               "Pack3GoldAmount",
                               "Pack4GoldAmount",
                               "Pack0GoldAmountPrice",
                               "Pack1GoldAmountPrice",
                               "Pack2GoldAmountPrice",
                               "Pack3GoldAmountPrice",
                               "Pack4GoldAmountPrice"},
                              "Int32");
  std::string levels = Repeat({"Campchap1", "Campchap2", "Campchap3", "Campchap4", "Campchap5", "Campchap6",
                               "Survchap1", "Survchap2", "Survchap3", "Survchap4", "Survchap5", "Survchap6"},
                              "Boolean[]");
  // Mode varies slowest, then chapter, then level, which gives 2 * 6 * 6 = 72 arrays from
  // campChap1Missionlev1 to survChap6Missionlev6.
  std::string campMissions;
  for (const char* mode : {"camp", "surv"})
    for (int c = 1; c <= 6; ++c)
      for (int l = 1; l <= 6; ++l)
        campMissions +=
            mode + std::string("Chap") + std::to_string(c) + "Missionlev" + std::to_string(l) + ":Boolean[] ";
  // This makes 20 + 15 + 16 = 51 flags. The file has a mission19Claimed although the hub's
  // campaign claims end at mission 18.
  std::string claims;
  for (int n = 0; n < 20; ++n) claims += "mission" + std::to_string(n) + "Claimed:Boolean ";
  for (int n = 0; n < 15; ++n) claims += "survivalMission" + std::to_string(n) + "Claimed:Boolean ";
  for (int n = 0; n < 16; ++n) claims += "MultiplayerMission" + std::to_string(n) + "Claimed:Boolean ";
  const std::string storeRifle =
      "damage:Single fireRate:Single reload:Single clipSize:Int32 unlocked:Boolean purchased:Boolean ";

  struct Case {
    std::string file, className, members;
  };
  // The two diamond rifles are listed singly because their layouts differ from each other and from
  // the store rifles: ak101 has a level and a price, ak102 a price and a purchased flag.
  std::vector<Case> cases = {
      {"/G4M3547.dat", "GameSettingData", "MiniMapNorthUp:Boolean JoystickMode:Int32 "},
      {"/CHA531EC.dat", "ChapterSelection", "CampChap:Int32 "},
      {"/411PR1C3.dat", "AllPricesData", prices},
      {"/PLY3QU1P3.dat", "PlayerEquippedData", "equippedWeapon:Int32[] equippedAvatar:Int32 "},
      {"/PLYM15510N.dat", "PlayerMissionData", claims},
      {"/LEVD474.dat", "SaveLevelData", levels},
      {"/C4MPC#4PM15510N.dat", "CampMissionData", campMissions},
      {"/PU2CH453.dat", "PurchaseData", purchase},
      {"/enemy/ENEI57473.dat", "EnemyStatatics",
       Repeat({"enemy1damage", "enemy1fireRate", "enemy2damage", "enemy2fireRate", "enemy3damage", "enemy3fireRate",
               "enemy4damage", "enemy4fireRate", "enemyHealth"},
              "Single") +
           "CampChap:Int32 "},
      {"/Wep/WEP4KI0I.dat", "WeaponAk101Data",
       "damage:Single fireRate:Single reload:Single clipSize:Int32 level:Int32 ak101diamond:Int32 "},
      {"/Wep/WEP4KI0Z.dat", "WeaponAk102Data",
       "damage:Single fireRate:Single reload:Single clipSize:Int32 ak102Diamond:Int32 purchased:Boolean "},
  };
  // In the order of RifleFiles() from index 2 on.
  const char* storeClasses[] = {"WeaponM4OA3Data",
                                "WeaponAk105Data",
                                "WeaponAR15Data",
                                "WeaponM27IARData",
                                "WeaponFnScarHData",
                                "WeaponAK74MData",
                                "WeaponAK74UData",
                                "WeaponCarbineM4Data",
                                "WeaponModernAssaultRifleData",
                                "WeaponM16A1Data",
                                "WeaponM16A2Data",
                                "WeaponM16A3Data",
                                "WeaponM16A4Data",
                                "WeaponItalianMachineGunData",
                                "WeaponSMGMK1Data"};
  // The offset of 2 skips ak101 and ak102: i = 0 pairs WEPMA04E.dat with WeaponM4OA3Data, and i =
  // 14 pairs WEP5M6MKI.dat with WeaponSMGMK1Data.
  for (int i = 0; i < 15; ++i)
    cases.push_back({RifleFiles()[static_cast<std::size_t>(i + 2)], storeClasses[i], storeRifle});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const nrbf::Record r = FileRecord(c.file);
    EXPECT_EQ(r.className, c.className);
    EXPECT_EQ(MemberList(r), c.members);
  }
  EXPECT_EQ(ErrorLines(), 0u);
}

// The chapter file for CampChap 3, written out by hand from the format: header, library,
// class with members and types, the value, message end.
TEST_F(SaveStoreTest, ChapterSelectionFileMatchesHandWrittenBytes) {
  // Integers are little-endian and strings carry their length in front: 0x08 before "Brakmoor" and
  // 0x10, which is 16, before "ChapterSelection". The class record has id 1, the root id named in
  // the header, and refers back to library 2.
  const Bytes expected = {
      0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,                           // header: root id 1, header id -1
      0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                                 // version 1.0
      0x0C, 0x02, 0x00, 0x00, 0x00, 0x08, 'B',  'r',  'a',  'k', 'm', 'o', 'o', 'r',  // library 2
      0x05, 0x01, 0x00, 0x00, 0x00, 0x10, 'C',  'h',  'a',  'p', 't', 'e', 'r', 'S', 'e', 'l', 'e', 'c', 't', 'i', 'o',
      'n',                                                                       // class 1 "ChapterSelection"
      0x01, 0x00, 0x00, 0x00, 0x08, 'C',  'a',  'm',  'p',  'C', 'h', 'a', 'p',  // one member "CampChap"
      0x00, 0x08, 0x02, 0x00, 0x00, 0x00,                                        // primitive Int32; library 2
      0x03, 0x00, 0x00, 0x00,                                                    // CampChap = 3
      0x0B};                                                                     // message end
  hub->CampChap = 3;
  hub->SaveChapterSelection();
  const auto bytes = ReadWholeFile(Path("/CHA531EC.dat"));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, expected);

  // The field is reset so that the 3 checked below can only come from the file. The file is
  // written again from the hand-made bytes, so reading is tested apart from writing.
  hub->CampChap = 0;
  WriteFile("/CHA531EC.dat", expected);
  hub->LoadChapterSelection();
  EXPECT_EQ(hub->CampChap, 3);
}

// Another writer's stream: its own library name, other object ids, the members in another
// order. It is the same record.
TEST_F(SaveStoreTest, ForeignStreamOfTheSameClassLoads) {
  // Both names are shorter than 128 bytes, so the format's variable-length size fits in the single
  // byte written for each.
  const std::string lib = "Assembly-CSharp", cls = "PlayerEquippedData";
  // The header names object 11 as the root and the library has id 7, where the hub's own files use
  // 1 and 2. A reader that assumed fixed ids would fail on this stream.
  Bytes b = {0x00,
             0x0B,
             0x00,
             0x00,
             0x00,
             0xFF,
             0xFF,
             0xFF,
             0xFF,
             0x01,
             0x00,
             0x00,
             0x00,
             0x00,
             0x00,
             0x00,
             0x00,
             0x0C,
             0x07,
             0x00,
             0x00,
             0x00,
             static_cast<std::uint8_t>(lib.size())};
  b.insert(b.end(), lib.begin(), lib.end());
  // The class record carries id 11, matching the root id in the header.
  b.insert(b.end(), {0x05, 0x0B, 0x00, 0x00, 0x00, static_cast<std::uint8_t>(cls.size())});
  b.insert(b.end(), cls.begin(), cls.end());
  // Two members follow, and 0x0E is the length of each name: "equippedAvatar" and "equippedWeapon"
  // both have 14 letters.
  b.insert(b.end(), {0x02, 0x00, 0x00, 0x00, 0x0E});
  for (char c : std::string("equippedAvatar")) b.push_back(static_cast<std::uint8_t>(c));
  b.push_back(0x0E);
  for (char c : std::string("equippedWeapon")) b.push_back(static_cast<std::uint8_t>(c));
  // The kinds of both members come first, 0x00 for a primitive and 0x07 for a primitive array,
  // then the element type 0x08 for each. The array is not stored in place: the class holds a
  // reference to object 42, and the array itself comes after the class, so the reader has to
  // resolve the link later.
  b.insert(b.end(), {0x00, 0x07, 0x08, 0x08, 0x07, 0x00, 0x00, 0x00,              // Int32, Int32[]; library 7
                     0x02, 0x00, 0x00, 0x00,                                      // equippedAvatar = 2
                     0x09, 0x2A, 0x00, 0x00, 0x00,                                // equippedWeapon -> object 42
                     0x0F, 0x2A, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x08,  // Int32[3], id 42
                     0x05, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0B});
  WriteFile("/PLY3QU1P3.dat", b);
  hub->LoadEquipped();
  EXPECT_EQ(hub->equippedWeapon, (std::vector<std::int32_t>{5, 16, 0}));
  EXPECT_EQ(hub->equippedAvatar, 2);
  EXPECT_EQ(ErrorLines(), 0u);
}

// ---- Round trips

// Puts a different value in every persisted hub field, so a member that is dropped, swapped
// or mapped to the wrong hub field shows.
template <class T>
T RandomValue(std::mt19937& rng) {
  // Booleans take the low bit because casting a number from 0 to 999 to bool would give false only
  // for 0, and nearly each flag would end up true.
  if constexpr (std::is_same_v<T, bool>)
    return (rng() & 1) != 0;
  else
    return static_cast<T>(rng() % 1000);
}

// The seed fixes the whole sequence, so a failure repeats with the same values. Adding or moving a
// draw shifts the values of the fields after it.
void Scramble(GameManager& hub, unsigned seed) {
  std::mt19937 rng(seed);
  auto bit = [&] { return RandomValue<bool>(rng); };
// The member list calls the given macro once for each purchase field with its type and name, so a
// field added to that list is scrambled here without further work.
#define SCRAMBLE_FIELD(type, name) hub.name = RandomValue<type>(rng);
  BRAKMOOR_PURCHASE_MEMBERS(SCRAMBLE_FIELD)
#undef SCRAMBLE_FIELD
  hub.MiniMapNorthUp = bit();
  // Numbers with a limited meaning stay in a small range: 0 to 2 here, 0 to 16 for the first two
  // weapon slots and 0 to 3 for the avatar. The third weapon slot is 16 for each seed.
  hub.JoystickMode = static_cast<std::int32_t>(rng() % 3);
  hub.equippedWeapon = {static_cast<std::int32_t>(rng() % 17), static_cast<std::int32_t>(rng() % 17), 16};
  hub.equippedAvatar = static_cast<std::int32_t>(rng() % 4);
  for (int c = 1; c <= 6; ++c) {
    // One loop serves both modes through pointers to the hub's own vectors, so the writes land in
    // the hub and not in copies.
    for (auto* unlocks : {&hub.CampaignUnlocks(c), &hub.SurvivalUnlocks(c)})
      for (std::size_t l = 0; l < unlocks->size(); ++l) (*unlocks)[l] = bit();
    for (int l = 1; l <= 6; ++l)
      for (int m = 1; m <= 3; ++m) {
        // Chapter, level and mission are counted from 1 here, unlike the unlock vectors above,
        // which are indexed from 0.
        hub.CampaignChapterMissions(c).Flag(l, m) = bit();
        hub.SurvivalChapterMissions(c).Flag(l, m) = bit();
      }
  }
  for (int n = 0; n < CampaignMissions::kCount; ++n) hub.campaignmissions.Claimed(n) = bit();
  for (int n = 0; n < SurvivalMissions::kCount; ++n) hub.survivalMissions.Claimed(n) = bit();
  for (int n = 0; n < MultiplayerMissions::kCount; ++n) hub.multiplayerMissions.Claimed(n) = bit();
  // Chapters 1 to 6 and levels 1 to 4 are the ranges for which the enemy and ak101 records hold
  // real values; outside them the records are zero, which would make a round trip prove little.
  hub.CampChap = static_cast<std::int32_t>(1 + rng() % 6);
  hub.ak101.Level = static_cast<std::int32_t>(1 + rng() % 4);
  for (StoreRifle* r : {&hub.ak105, &hub.ar15, &hub.smgmk1}) r->unlocked = bit();
}

// Saves the hub, builds the same record from the hub once more, and compares it with what the load
// returns. A member tied to the wrong hub field can still pass, since writing and reading would
// share the mistake; ExpectedFromHub and the typed catalogue tests cover that case. The assertion
// on a missing record leaves only this helper.
template <class R>
void ExpectRecordRoundTrip(GameManager& hub, void (*save)(GameManager&), std::optional<R> (*load)(GameManager&)) {
  save(hub);
  const nrbf::Record written = R::Codec().ToRecord(R(hub));
  const std::optional<R> loaded = load(hub);
  ASSERT_TRUE(loaded) << written.className;
  EXPECT_TRUE(nrbf::Identical(R::Codec().ToRecord(*loaded), written)) << written.className;
}

// What a file built from the hub must hold, member by member, in file order: each value
// taken from the hub field that the member's name names, apart from the record codecs.
std::vector<std::pair<const char*, nrbf::Record>> ExpectedFromHub(GameManager& hub) {
  using nrbf::BooleanArray, nrbf::Int32Array, nrbf::Record;
  // The macro below uses the field's own name as the member name, so a purchase member stored
  // under another name, or filled from another field, does not match.
  Record purchase{"PurchaseData", {}};
#define EXPECT_MEMBER(type, name) purchase.members.push_back({#name, nrbf::Value(hub.name)});
  BRAKMOOR_PURCHASE_MEMBERS(EXPECT_MEMBER)
#undef EXPECT_MEMBER
  Record level{"SaveLevelData", {}}, missions{"CampMissionData", {}}, claims{"PlayerMissionData", {}};
  // The first letter of the name decides which mode's vectors are read: 'C' for campaign,
  // otherwise survival. The mission names further down start with a small letter, so that test
  // uses 'c'.
  for (const char* mode : {"Campchap", "Survchap"})
    for (int c = 1; c <= 6; ++c)
      level.members.push_back({mode + std::to_string(c),
                               BooleanArray{*mode == 'C' ? hub.CampaignUnlocks(c) : hub.SurvivalUnlocks(c)}});
  for (const char* mode : {"campChap", "survChap"})
    for (int c = 1; c <= 6; ++c)
      for (int l = 1; l <= 6; ++l) {
        // Each level's three flags become one array, with mission 1 at index 0 and mission 3 at
        // index 2.
        const ChapterMissions& m = *mode == 'c' ? hub.CampaignChapterMissions(c) : hub.SurvivalChapterMissions(c);
        missions.members.push_back({mode + std::to_string(c) + "Missionlev" + std::to_string(l),
                                    BooleanArray{{m.Flag(l, 1), m.Flag(l, 2), m.Flag(l, 3)}}});
      }
  // The file has 20 campaign flags and the hub 19. For n = 19 the left side is false, so
  // Claimed(19) is not called and the expected value is false.
  for (int n = 0; n < 20; ++n)
    claims.members.push_back({"mission" + std::to_string(n) + "Claimed", n < 19 && hub.campaignmissions.Claimed(n)});
  for (int n = 0; n < 15; ++n)
    claims.members.push_back({"survivalMission" + std::to_string(n) + "Claimed", hub.survivalMissions.Claimed(n)});
  for (int n = 0; n < 16; ++n)
    claims.members.push_back({"MultiplayerMission" + std::to_string(n) + "Claimed", hub.multiplayerMissions.Claimed(n)});
  // The price, enemy and rifle records are not in this list, because they carry catalogue values
  // and not free hub fields. They are compared with typed numbers in other tests.
  return {
      {"/PU2CH453.dat", purchase},
      {"/G4M3547.dat", Record{"GameSettingData", {{"MiniMapNorthUp", hub.MiniMapNorthUp}, {"JoystickMode", hub.JoystickMode}}}},
      {"/PLY3QU1P3.dat",
       Record{"PlayerEquippedData", {{"equippedWeapon", Int32Array{hub.equippedWeapon}}, {"equippedAvatar", hub.equippedAvatar}}}},
      {"/CHA531EC.dat", Record{"ChapterSelection", {{"CampChap", hub.CampChap}}}},
      {"/LEVD474.dat", level},
      {"/C4MPC#4PM15510N.dat", missions},
      {"/PLYM15510N.dat", claims},
  };
}

TEST_F(SaveStoreTest, EveryRecordReadsBackAsWritten) {
  // Two swapped booleans look right whenever they happen to be equal, about half the time for one
  // seed. With three seeds the chance falls to about one in eight.
  for (unsigned seed : {1u, 2u, 3u}) {
    Scramble(*hub, seed);
    // The files hold the hub's values under the members' own names, in order.
    hub->SavePurchaseData(), hub->SaveGameSetting(), hub->SaveEquipped(), hub->SaveChapterSelection();
    hub->SaveLevel(), hub->SaveCampChapMission(), hub->SaveMissionData();
    // First check: the decoded files against the hub, member by member. The calls after it save
    // and load through the record functions directly, without the hub's wrappers.
    for (const auto& [file, expected] : ExpectedFromHub(*hub)) {
      const nrbf::Record written = FileRecord(file);
      EXPECT_TRUE(nrbf::Identical(written, expected)) << file << " holds " << written.className;
    }
    ExpectRecordRoundTrip(*hub, &PurchaseValidation::SavePurchaseData, &PurchaseValidation::LoadPurchaseData);
    ExpectRecordRoundTrip(*hub, &SaveSystem::SaveGameSettingData, &SaveSystem::LoadGameSettingData);
    ExpectRecordRoundTrip(*hub, &SaveSystem::SaveEquippedData, &SaveSystem::LoadEquippedData);
    ExpectRecordRoundTrip(*hub, &SaveSystem::SaveChapterSelectionData, &SaveSystem::LoadChapterSelectionData);
    // From here on come records outside ExpectedFromHub as well, so for those this test shows only
    // that saving and loading agree.
    ExpectRecordRoundTrip(*hub, &SaveSystem::SaveAllPriceData, &SaveSystem::LoadAllPriceData);
    ExpectRecordRoundTrip(*hub, &SaveSystem::SaveLevelData, &SaveSystem::LoadLevelData);
    ExpectRecordRoundTrip(*hub, &SaveSystem::SaveCampChapMissionData, &SaveSystem::LoadCampChapMissionData);
    ExpectRecordRoundTrip(*hub, &SaveSystem::SaveMission, &SaveSystem::LoadMission);
    ExpectRecordRoundTrip(*hub, &EnemySaveSysem::SaveEnemyStatatics, &EnemySaveSysem::LoadEnemyStatatics);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponAk101Data, &WeaponSaveSystem::LoadWeaponAk101Data);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponAk102Data, &WeaponSaveSystem::LoadWeaponAk102Data);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponM4OA3Data, &WeaponSaveSystem::LoadWeaponM4OA3Data);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponAk105Data, &WeaponSaveSystem::LoadWeaponAk105Data);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponAR15Data, &WeaponSaveSystem::LoadWeaponAR15Data);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponM27IARData, &WeaponSaveSystem::LoadWeaponM27IARData);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponFnScarHData, &WeaponSaveSystem::LoadWeaponFnScarHData);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponAK74MData, &WeaponSaveSystem::LoadWeaponAK74MData);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponAK74UData, &WeaponSaveSystem::LoadWeaponAK74UData);
    // The load functions for this rifle and the next are not spelled like their saves:
    // LoadWeaponCarbineData has no M4, and LoadWeaponModerAssaultRifleData has no n.
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponCarbineM4Data, &WeaponSaveSystem::LoadWeaponCarbineData);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponModernAssaultRifleData,
                          &WeaponSaveSystem::LoadWeaponModerAssaultRifleData);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponM16A1Data, &WeaponSaveSystem::LoadWeaponM16A1Data);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponM16A2Data, &WeaponSaveSystem::LoadWeaponM16A2Data);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponM16A3Data, &WeaponSaveSystem::LoadWeaponM16A3Data);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponM16A4Data, &WeaponSaveSystem::LoadWeaponM16A4Data);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponItalianMachineGunData,
                          &WeaponSaveSystem::LoadWeaponItalianMachineGunData);
    ExpectRecordRoundTrip(*hub, &WeaponSaveSystem::SaveWeaponSMGMK1Data, &WeaponSaveSystem::LoadWeaponSMGMK1Data);
  }
  EXPECT_EQ(ErrorLines(), 0u);
}

// The rifle and enemy records carry catalogue values, so a round trip cannot tell two members
// mapped to each other's fields. These values are typed here, apart from the catalogue and the
// codecs: each file member, read by its name, and each hub field after the load must hold them.
TEST_F(SaveStoreTest, RifleAndEnemyFilesHoldTheCatalogueUnderEachMembersName) {
  struct Rifle {
    const char* file;
    // A pointer to a member names the field without a hub at hand; it is applied to the fixture's
    // hub in the loop below.
    StoreRifle GameManager::*hubRifle;  // null for ak101 and ak102, checked below
    float damage, fireRate, reload;
    std::int32_t clipSize;
  };
  // Neighbouring rows often share values, ak74m and ak74u differing only in fire rate, 6 against
  // 5.5. That is why each member is looked up by name and compared with its own typed number.
  const Rifle rifles[] = {
      {"/Wep/WEP4KI0Z.dat", nullptr, 50, 1.5f, 3, 18},
      {"/Wep/WEPMA04E.dat", &GameManager::m4oa3, 50, 1.5f, 3, 25},
      {"/Wep/WEP4KI0S.dat", &GameManager::ak105, 80, 3, 2.5f, 27},
      {"/Wep/WEP412IS.dat", &GameManager::ar15, 80, 4, 2.5f, 25},
      {"/Wep/WEPMZL1412.dat", &GameManager::m27iar, 80, 3, 2, 30},
      {"/Wep/WEPFN5C412H.dat", &GameManager::fnScarh, 110, 5, 2, 35},
      {"/Wep/WEP4k7AM.dat", &GameManager::ak74m, 110, 6, 2.5f, 35},
      {"/Wep/WEP4k7AU.dat", &GameManager::ak74u, 110, 5.5f, 2.5f, 35},
      {"/Wep/WEPC412131N3.dat", &GameManager::carbinem4, 150, 8, 2, 50},
      {"/Wep/WEPM412.dat", &GameManager::modernassaultrifle, 150, 7, 2, 50},
      {"/Wep/WEPMIG4I.dat", &GameManager::m16a1, 150, 7.5f, 2, 50},
      {"/Wep/WEPMIG4Z.dat", &GameManager::m16a2, 180, 10, 1.5f, 65},
      {"/Wep/WEPMIG4E.dat", &GameManager::m16a3, 180, 11, 1.5f, 65},
      {"/Wep/WEPMIG4A.dat", &GameManager::m16a4, 180, 12, 1.5f, 65},
      {"/Wep/WEP174LM6.dat", &GameManager::italianmachinegun, 210, 14, 1.5f, 75},
      {"/Wep/WEP5M6MKI.dat", &GameManager::smgmk1, 210, 16, 1.5f, 75},
  };
  // The return type is spelled out because the two returns, a pointer and nullptr, would not
  // deduce to one type. The result points into r, so r has to outlive its use.
  auto member = [](const nrbf::Record& r, std::string_view name) -> const nrbf::Value* {
    for (const nrbf::Member& m : r.members)
      if (m.name == name) return &m.value;
    ADD_FAILURE() << r.className << " has no member " << name;
    return nullptr;
  };
  // The type of expected decides which stored type is accepted: a float asks for a Single, a
  // std::int32_t for an Int32. Passing a plain 3 for a float member would fail on the type, so the
  // values come from the typed struct fields.
  auto expectMember = [&](const nrbf::Record& r, std::string_view name, auto expected) {
    const nrbf::Value* v = member(r, name);
    // The lookup has already recorded the failure, so nothing more is reported here.
    if (v == nullptr) return;
    const auto* held = std::get_if<decltype(expected)>(v);
    ASSERT_NE(held, nullptr) << r.className << "." << name << " has another type";
    EXPECT_EQ(*held, expected) << r.className << "." << name;
  };
  // The files do not exist yet, so this both writes them from the catalogue and fills the hub from
  // them.
  LoadEverything();
  for (const Rifle& rifle : rifles) {
    const nrbf::Record r = FileRecord(rifle.file);
    expectMember(r, "damage", rifle.damage);
    expectMember(r, "fireRate", rifle.fireRate);
    expectMember(r, "reload", rifle.reload);
    expectMember(r, "clipSize", rifle.clipSize);
    // In this table only ak102 has no member pointer, so its hub field is compared directly.
    // Reload time is checked in the file only.
    if (rifle.hubRifle == nullptr) {
      EXPECT_EQ(std::tuple(hub->ak102.damage, hub->ak102.fireRate, hub->ak102.clipSize),
                std::tuple(rifle.damage, rifle.fireRate, rifle.clipSize));
      continue;
    }
    // The dot in rifle.hubRifle binds more tightly than the .* operator, so the pointer is read
    // first and then applied to the hub.
    const StoreRifle& held = (*hub).*rifle.hubRifle;
    EXPECT_EQ(std::tuple(held.damage, held.fireRate, held.clipSize),
              std::tuple(rifle.damage, rifle.fireRate, rifle.clipSize))
        << rifle.file;
  }

  // ak101 by level: the record's members and the hub's fields after the upgrade's save and load.
  struct Ak101 {
    std::int32_t level;
    float damage, fireRate, reload;
    std::int32_t clipSize, price;
  };
  // Level 4 has price 0, and it is the level from which UpgradeAk101 refuses to go on. Its fire
  // rate stays at the 3 of level 3, so damage, reload and clip size are what tell the two apart.
  for (const Ak101& l : {Ak101{1, 30, 1, 5, 9, 900}, Ak101{2, 40, 2, 4, 18, 1200}, Ak101{3, 50, 3, 3, 27, 1500},
                         Ak101{4, 60, 3, 2, 36, 0}}) {
    // Everything is zeroed before the level is set, so the numbers compared below have to come
    // from the level through the save and load.
    hub->ak101 = {};
    hub->ak101.Level = l.level;
    hub->SaveWeaponAk101Data();
    hub->LoadWeaponAk101Data();
    const nrbf::Record r = FileRecord("/Wep/WEP4KI0I.dat");
    expectMember(r, "damage", l.damage);
    expectMember(r, "fireRate", l.fireRate);
    expectMember(r, "reload", l.reload);
    expectMember(r, "clipSize", l.clipSize);
    expectMember(r, "level", l.level);
    expectMember(r, "ak101diamond", l.price);
    EXPECT_EQ(std::tuple(hub->ak101.damage, hub->ak101.fireRate, hub->ak101.clipSize, hub->ak101.Level,
                         hub->ak101.ak101diamond),
              std::tuple(l.damage, l.fireRate, l.clipSize, l.level, l.price))
        << "level " << l.level;
  }

  // Enemy strength by chapter.
  struct Strength {
    std::int32_t chapter;
    float d1, r1, d2, r2, d3, r3, d4, r4, health;
  };
  // Three chapters are enough here to tie names to values; the test
  // EnemyRecordFollowsTheLaunchedChapter goes through chapters 1 to 6.
  for (const Strength& s : {Strength{1, 0.2f, 1.0f, 0.15f, 2.0f, 0.2f, 4.0f, 0.15f, 14, 100},
                            Strength{4, 0.5f, 2.0f, 0.3f, 3.0f, 0.25f, 5.0f, 0.25f, 14, 500},
                            Strength{6, 0.7f, 2.5f, 0.3f, 3.0f, 0.25f, 5.0f, 0.25f, 14, 660}}) {
    hub->CampChap = s.chapter;
    hub->SaveEnemyState();
    hub->LoadEnemyState();
    const nrbf::Record r = FileRecord("/enemy/ENEI57473.dat");
    // Looked up by name, so a file that held the right numbers under swapped names would fail
    // here.
    const std::pair<const char*, float> members[] = {
        {"enemy1damage", s.d1}, {"enemy1fireRate", s.r1}, {"enemy2damage", s.d2}, {"enemy2fireRate", s.r2},
        {"enemy3damage", s.d3}, {"enemy3fireRate", s.r3}, {"enemy4damage", s.d4}, {"enemy4fireRate", s.r4},
        {"enemyHealth", s.health}};
    for (const auto& [name, value] : members) expectMember(r, name, value);
    expectMember(r, "CampChap", s.chapter);
    EXPECT_EQ(std::tuple(hub->enemy1State.damage, hub->enemy1State.fireRate, hub->enemy2State.damage,
                         hub->enemy2State.fireRate, hub->enemy3State.damage, hub->enemy3State.fireRate,
                         hub->enemy4State.damage, hub->enemy4State.fireRate, hub->enemyHealth),
              std::tuple(s.d1, s.r1, s.d2, s.r2, s.d3, s.r3, s.d4, s.r4, s.health))
        << "chapter " << s.chapter;
  }
  EXPECT_EQ(ErrorLines(), 0u);
}

// The hub wrappers: what a save takes from the hub comes back into the same hub fields.
TEST_F(SaveStoreTest, HubGroupsComeBackThroughTheirWrappers) {
  Scramble(*hub, 7);
  // Has to be set before the copies below are taken. The save turns both flags on, so a random
  // false copied here would not match what comes back.
  hub->Campchap1[0] = hub->Survchap1[0] = true;  // always so once saved
  // A local struct with the same purchase fields as the hub, generated from the same list, so the
  // copy and the comparison below keep pace with it.
  struct {
    BRAKMOOR_PURCHASE_MEMBERS(BRAKMOOR_RECORD_MEMBER)
  } saved;
#define COPY_FIELD(type, name) saved.name = hub->name;
  BRAKMOOR_PURCHASE_MEMBERS(COPY_FIELD)
#undef COPY_FIELD
  const auto settings = std::pair(hub->MiniMapNorthUp, hub->JoystickMode);
  const auto equipped = std::pair(hub->equippedWeapon, hub->equippedAvatar);
  const auto chapter = hub->CampChap;
  // Campaign and survival alternate: chapter c is at index 2c - 2 for campaign and 2c - 1 for
  // survival, so chapter 1 uses 0 and 1, chapter 6 uses 10 and 11.
  std::vector<std::vector<bool>> unlocks;
  for (int c = 1; c <= 6; ++c) unlocks.push_back(hub->CampaignUnlocks(c)), unlocks.push_back(hub->SurvivalUnlocks(c));
  // These are copies and not references: the second Scramble overwrites the hub, and the
  // comparison needs the earlier values.
  const CampaignMissions campClaims = hub->campaignmissions;
  const SurvivalMissions survClaims = hub->survivalMissions;
  const MultiplayerMissions mulClaims = hub->multiplayerMissions;
  const ChapterMissions c3 = hub->campChap3Mission, s6 = hub->survChap6Mission;

  hub->SavePurchaseData();
  hub->SaveGameSetting();
  hub->SaveEquipped();
  hub->SaveChapterSelection();
  hub->SaveLevel();
  hub->SaveCampChapMission();
  hub->SaveMissionData();
  // A second seed fills the hub with other values, so a field that a load wrapper skips is likely
  // to keep the wrong one and show.
  Scramble(*hub, 8);
  hub->LoadPurchaseData();
  hub->LoadGameSetting();
  hub->LoadEquipped();
  // The wrappers for chapter selection are called by name, as LoadEverything would not restore
  // CampChap.
  hub->LoadChapterSelection();
  hub->LoadLevel();
  hub->LoadCampChapMission();
  hub->LoadMissionData();

#define EXPECT_FIELD(type, name) EXPECT_EQ(hub->name, saved.name) << #name;
  BRAKMOOR_PURCHASE_MEMBERS(EXPECT_FIELD)
#undef EXPECT_FIELD
  EXPECT_EQ(std::pair(hub->MiniMapNorthUp, hub->JoystickMode), settings);
  EXPECT_EQ(std::pair(hub->equippedWeapon, hub->equippedAvatar), equipped);
  EXPECT_EQ(hub->CampChap, chapter);
  for (int c = 1; c <= 6; ++c) {
    EXPECT_EQ(hub->CampaignUnlocks(c), unlocks[static_cast<std::size_t>(2 * c - 2)]) << c;
    EXPECT_EQ(hub->SurvivalUnlocks(c), unlocks[static_cast<std::size_t>(2 * c - 1)]) << c;
  }
  // Claimed hands out a flag that can be assigned, and the saved claims are const, so the call is
  // made on a temporary copy. The same holds for the other two groups.
  for (int n = 0; n < CampaignMissions::kCount; ++n)
    EXPECT_EQ(hub->campaignmissions.Claimed(n), CampaignMissions(campClaims).Claimed(n)) << n;
  for (int n = 0; n < SurvivalMissions::kCount; ++n)
    EXPECT_EQ(hub->survivalMissions.Claimed(n), SurvivalMissions(survClaims).Claimed(n)) << n;
  for (int n = 0; n < MultiplayerMissions::kCount; ++n)
    EXPECT_EQ(hub->multiplayerMissions.Claimed(n), MultiplayerMissions(mulClaims).Claimed(n)) << n;
  for (int l = 1; l <= 6; ++l)
    for (int m = 1; m <= 3; ++m) {
      // Two of the twelve chapter groups are sampled, one for each mode. The record test with
      // ExpectedFromHub covers all twelve.
      EXPECT_EQ(hub->campChap3Mission.Flag(l, m), c3.Flag(l, m)) << l << "." << m;
      EXPECT_EQ(hub->survChap6Mission.Flag(l, m), s6.Flag(l, m)) << l << "." << m;
    }
  EXPECT_EQ(ErrorLines(), 0u);
}

// ---- Fresh install

TEST_F(SaveStoreTest, FreshInstallWritesEveryFileFromDefaultsAndReadsItBack) {
  hub->CampChap = 1;
  LoadEverything();
  // Together with LoadEverything these two calls reach the remaining files, so that the table
  // below can be checked in full.
  hub->LoadChapterSelection();
  hub->LoadEnemyState();

  // Walks the program's own list of save files. An entry that none of the loads above reaches
  // fails on both its log line and its file.
  for (const SaveFileEntry& e : SaveFileTable()) {
    const std::string path = SavePath(t.device->app().dataFolderPath(), e.file);
    EXPECT_TRUE(t.log().Contains("Save File not Found in " + path)) << path;
    EXPECT_TRUE(fs::is_regular_file(path)) << path;
  }
  // "Save File not Found" does not contain this text, so the lines just checked cannot trip it.
  EXPECT_FALSE(t.log().Contains("Save File Found"));
  EXPECT_EQ(ErrorLines(), 0u);

  EXPECT_FALSE(hub->MiniMapNorthUp);
  EXPECT_EQ(hub->JoystickMode, 0);
  EXPECT_EQ(hub->equippedWeapon, (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ(hub->equippedAvatar, 0);
  EXPECT_FALSE(hub->swatPurchase || hub->goldPurchase || hub->smgmk1Purchase || hub->medicinePurchase);
  // Six levels with just the first open, the expected state of chapter 1 in both modes.
  std::vector<bool> firstOpen(6, false);
  firstOpen[0] = true;
  EXPECT_EQ(hub->Campchap1, firstOpen);
  EXPECT_EQ(hub->Survchap1, firstOpen);
  for (int c = 2; c <= 6; ++c) {
    EXPECT_EQ(hub->CampaignUnlocks(c), std::vector<bool>(6, false));
    EXPECT_EQ(hub->SurvivalUnlocks(c), std::vector<bool>(6, false));
  }
  // Starting rifle at level 1; m4oa3 unlocked and announced; the rest locked.
  EXPECT_EQ(hub->ak101.Level, 1);
  EXPECT_EQ(hub->ak101.damage, 30);
  EXPECT_EQ(hub->ak101.fireRate, 1);
  EXPECT_EQ(hub->ak101.clipSize, 9);
  EXPECT_EQ(hub->ak101.ak101diamond, 900);
  EXPECT_TRUE(hub->m4oa3.unlocked);
  EXPECT_TRUE(t.log().Contains("Execute"));
  EXPECT_FALSE(hub->ak105.unlocked || hub->smgmk1.unlocked);
  // Prices are sampled from the pack, rifle and gold amount groups.
  EXPECT_EQ(hub->Pack0GoldAmountPrice, 25);
  EXPECT_EQ(hub->ak105Gold, 7200);
  EXPECT_EQ(hub->Pack4GoldAmount, 1000);

  // Loading again finds every file; the purchase record says so.
  t.log().Clear();
  LoadEverything();
  EXPECT_FALSE(t.log().Contains("Save File not Found in "));
  EXPECT_EQ(t.log().Count("Save File Found"), 1u);
}

TEST_F(SaveStoreTest, RifleCatalogueComesBackWhateverTheHubHeld) {
  struct Row {
    // The lambdas in the table capture nothing, so they convert to this plain function pointer.
    void (*load)(GameManager&);
    StoreRifle GameManager::*rifle;
    float damage, fireRate;
    std::int32_t clipSize;
  };
  const Row rows[] = {
      {[](GameManager& g) { g.LoadWeaponM4OA3Data(); }, &GameManager::m4oa3, 50, 1.5f, 25},
      {[](GameManager& g) { g.LoadWeaponAk105Data(); }, &GameManager::ak105, 80, 3, 27},
      {[](GameManager& g) { g.LoadWeaponAR15Data(); }, &GameManager::ar15, 80, 4, 25},
      {[](GameManager& g) { g.LoadWeaponM27IARData(); }, &GameManager::m27iar, 80, 3, 30},
      {[](GameManager& g) { g.LoadWeaponFnScarHData(); }, &GameManager::fnScarh, 110, 5, 35},
      {[](GameManager& g) { g.LoadWeaponAK74MData(); }, &GameManager::ak74m, 110, 6, 35},
      {[](GameManager& g) { g.LoadWeaponAK74UData(); }, &GameManager::ak74u, 110, 5.5f, 35},
      {[](GameManager& g) { g.LoadWeaponCarbineM4Data(); }, &GameManager::carbinem4, 150, 8, 50},
      {[](GameManager& g) { g.LoadWeaponModernAssaultRifleData(); }, &GameManager::modernassaultrifle, 150, 7, 50},
      {[](GameManager& g) { g.LoadWeaponM16A1Data(); }, &GameManager::m16a1, 150, 7.5f, 50},
      {[](GameManager& g) { g.LoadWeaponM16A2Data(); }, &GameManager::m16a2, 180, 10, 65},
      {[](GameManager& g) { g.LoadWeaponM16A3Data(); }, &GameManager::m16a3, 180, 11, 65},
      {[](GameManager& g) { g.LoadWeaponM16A4Data(); }, &GameManager::m16a4, 180, 12, 65},
      {[](GameManager& g) { g.LoadWeaponItalianMachineGunData(); }, &GameManager::italianmachinegun, 210, 14, 75},
      {[](GameManager& g) { g.LoadWeaponSmgMk1Data(); }, &GameManager::smgmk1, 210, 16, 75},
  };
  for (const Row& r : rows) {
    // A reference to the hub's own field, so the values read after the load are the new ones.
    StoreRifle& rifle = hub->*r.rifle;
    // The rifle starts unlocked with 1 for each number. No row expects a 1, so a number that the
    // load leaves alone shows up.
    rifle = {true, 1, 1, 1};
    r.load(*hub);
    EXPECT_EQ(rifle.damage, r.damage) << r.damage;
    EXPECT_EQ(rifle.fireRate, r.fireRate) << r.damage;
    EXPECT_EQ(rifle.clipSize, r.clipSize) << r.damage;
  }
  // Only m4oa3 is unlocked by its record; the others keep the hub's flag (true here).
  EXPECT_TRUE(hub->m4oa3.unlocked && hub->ak105.unlocked && hub->smgmk1.unlocked);
  // Reload and purchased are read from the file here. Purchased is false although the hub's
  // unlocked flag was true, so one does not follow the other.
  const nrbf::Record ak105 = FileRecord("/Wep/WEP4KI0S.dat");
  EXPECT_EQ(std::get<float>(nrbf::FindMember(ak105, "reload")->value), 2.5f);
  EXPECT_FALSE(std::get<bool>(nrbf::FindMember(ak105, "purchased")->value));

  // Ones again, which differ from each of the four values expected after the load.
  hub->ak102 = {1, 1, 1, 1};
  hub->LoadWeaponAk102Data();
  EXPECT_EQ(hub->ak102.damage, 50);
  EXPECT_EQ(hub->ak102.fireRate, 1.5f);
  EXPECT_EQ(hub->ak102.clipSize, 18);
  EXPECT_EQ(hub->ak102.ak102diamond, 1500);
}

TEST_F(SaveStoreTest, DeletedWeaponFolderIsRecreatedWithEveryRifleFile) {
  LoadEverything();
  // Level 3 ends up in both the hub and the file, so the level 1 expected at the end shows that
  // the new file is not built from the level the hub still holds.
  hub->ak101.Level = 3;
  hub->SaveWeaponAk101Data();
  fs::remove_all(Path("/Wep"));
  // Cleared because the first pass logged the same lines for these files.
  t.log().Clear();
  LoadEverything();
  for (const std::string& file : RifleFiles()) {
    EXPECT_TRUE(t.log().Contains("Save File not Found in " + Path(file))) << file;
    EXPECT_TRUE(fs::is_regular_file(Path(file))) << file;
  }
  EXPECT_EQ(hub->ak101.Level, 1);  // a new starting rifle file is at level 1
  EXPECT_EQ(hub->ak101.damage, 30);
  EXPECT_EQ(ErrorLines(), 0u);
}

// ---- Records with rules

TEST_F(SaveStoreTest, EnemyRecordFollowsTheLaunchedChapter) {
  struct Row {
    std::int32_t chapter;
    // The order is that of the file's members, so the index doubles as the member position: damage
    // of enemy n is at 2n - 2 and its fire rate at 2n - 1.
    float values[9];  // enemy1damage, enemy1fireRate ... enemy4fireRate, enemyHealth
  };
  // Chapters 0, 7 and -3 lie outside 1 to 6. Their empty lists are nine zeros, and the record
  // still keeps the chapter number it was given.
  const Row rows[] = {
      {1, {0.2f, 1.0f, 0.15f, 2.0f, 0.2f, 4.0f, 0.15f, 14, 100}},
      {2, {0.3f, 1.5f, 0.15f, 2.5f, 0.2f, 4.5f, 0.2f, 14, 240}},
      {3, {0.4f, 1.5f, 0.3f, 2.5f, 0.25f, 4.5f, 0.2f, 14, 350}},
      {4, {0.5f, 2.0f, 0.3f, 3.0f, 0.25f, 5.0f, 0.25f, 14, 500}},
      {5, {0.6f, 2.0f, 0.3f, 3.0f, 0.25f, 5.0f, 0.25f, 14, 570}},
      {6, {0.7f, 2.5f, 0.3f, 3.0f, 0.25f, 5.0f, 0.25f, 14, 660}},
      {0, {}},
      {7, {}},
      {-3, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.chapter);
    hub->CampChap = r.chapter;
    // 9 does not occur in the table, so a field that the load does not write is noticed, even for
    // the chapters whose values are zero.
    hub->enemy1State = hub->enemy4State = {9, 9};
    hub->enemyHealth = 9;
    hub->SaveEnemyState();
    hub->LoadEnemyState();
    const nrbf::Record file = FileRecord("/enemy/ENEI57473.dat");
    // Positions 0 to 8 hold the Single values and position 9 holds CampChap, an Int32. Reading by
    // position makes this depend on the member order, which the layout test fixes.
    for (std::size_t i = 0; i < 9; ++i) EXPECT_EQ(std::get<float>(file.members[i].value), r.values[i]) << i;
    EXPECT_EQ(std::get<std::int32_t>(file.members[9].value), r.chapter);
    EXPECT_EQ(hub->enemy1State.damage, r.values[0]);
    EXPECT_EQ(hub->enemy1State.fireRate, r.values[1]);
    EXPECT_EQ(hub->enemy2State.damage, r.values[2]);
    EXPECT_EQ(hub->enemy3State.fireRate, r.values[5]);
    EXPECT_EQ(hub->enemy4State.damage, r.values[6]);
    EXPECT_EQ(hub->enemy4State.fireRate, r.values[7]);
    EXPECT_EQ(hub->enemyHealth, r.values[8]);
  }
  // The fractions are the floats nearest the decimals: 0.15 is 0x3E19999A.
  hub->CampChap = 1;
  hub->SaveEnemyState();
  // Member 2 is enemy2damage, 0.15 in chapter 1. Comparing bits tells the nearest float from its
  // neighbour: cutting the fraction off instead of rounding it would give 0x3E199999.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(std::get<float>(FileRecord("/enemy/ENEI57473.dat").members[2].value)),
            0x3E19999Au);
}

TEST_F(SaveStoreTest, LevelFileAlwaysOpensTheFirstLevelOfBothModes) {
  // All six are closed, the first included, so an open first level in the file has to be the work
  // of the save.
  hub->Campchap1.assign(6, false);
  hub->Survchap1.assign(6, false);
  // An unrelated flag, here to show that the forced first level leaves other chapters alone.
  hub->Campchap3[2] = true;
  hub->SaveLevel();
  const nrbf::Record file = FileRecord("/LEVD474.dat");
  // Six campaign arrays come before the survival ones, so member 0 is Campchap1 and member 6 is
  // Survchap1.
  EXPECT_EQ(*std::get<nrbf::BooleanArray>(file.members[0].value),
            (std::vector<bool>{true, false, false, false, false, false}));
  EXPECT_EQ(*std::get<nrbf::BooleanArray>(file.members[6].value),
            (std::vector<bool>{true, false, false, false, false, false}));
  // The save changes the hub too, so the game and the file agree without another load.
  EXPECT_TRUE(hub->Campchap1[0] && hub->Survchap1[0]);

  // A file whose first level was cleared by hand loads as it is, and is mended by the next save.
  nrbf::Record cleared = file;
  // The record keeps its class, members and types, so the load accepts it; only the one flag
  // differs.
  std::get<nrbf::BooleanArray>(cleared.members[0].value)->at(0) = false;
  WriteFile("/LEVD474.dat", nrbf::Encode(cleared));
  hub->LoadLevel();
  EXPECT_FALSE(hub->Campchap1[0]);
  EXPECT_TRUE(hub->Campchap3[2]);
  hub->SaveLevel();
  EXPECT_TRUE(std::get<nrbf::BooleanArray>(FileRecord("/LEVD474.dat").members[0].value)->at(0));
}

TEST_F(SaveStoreTest, LevelMissionFlagsSitAtTheirChapterLevelAndMission) {
  // Level and mission numbers differ in the first two flags, so an index that swaps level and
  // mission lands elsewhere. lev4Mission2 belongs in the array named for level 4, at index 1.
  hub->survChap5Mission.lev4Mission2 = true;
  hub->campChap2Mission.lev4Mission3 = true;
  hub->campChap1Mission.lev1Mission1 = true;
  hub->SaveCampChapMission();
  const nrbf::Record file = FileRecord("/C4MPC#4PM15510N.dat");
  for (const nrbf::Member& m : file.members) {
    // The default is three false values, so this loop also checks that none of the other 69 arrays
    // picked up a flag.
    std::vector<bool> expected(3, false);
    if (m.name == "survChap5Missionlev4") expected = {false, true, false};
    if (m.name == "campChap2Missionlev4") expected = {false, false, true};
    if (m.name == "campChap1Missionlev1") expected = {true, false, false};
    EXPECT_EQ(*std::get<nrbf::BooleanArray>(m.value), expected) << m.name;
  }
  // The hub is cleared so that the flags checked below have to come from the file.
  hub->survChap5Mission = hub->campChap2Mission = hub->campChap1Mission = {};
  hub->campChap6Mission.lev6Mission3 = true;  // not in the file: cleared by the load
  hub->LoadCampChapMission();
  EXPECT_TRUE(hub->survChap5Mission.lev4Mission2);
  EXPECT_TRUE(hub->campChap2Mission.lev4Mission3);
  EXPECT_TRUE(hub->campChap1Mission.lev1Mission1);
  // Flags beside the ones set, in the same level, which an index off by one would turn on.
  EXPECT_FALSE(hub->survChap5Mission.lev4Mission3 || hub->campChap2Mission.lev4Mission2);
  EXPECT_FALSE(hub->campChap6Mission.lev6Mission3);
}

TEST_F(SaveStoreTest, ClaimsMapByNumberAndMission19IsAlwaysFalse) {
  // Number 7 is set for campaign and survival but not for multiplayer, so mixing up the groups
  // would show. 18 and 15 are the last numbers the hub has for campaign and multiplayer.
  hub->campaignmissions.mission7Claimed = true;
  hub->campaignmissions.mission18Claimed = true;
  hub->survivalMissions.mission7Claimed = true;
  hub->multiplayerMissions.mission15Claimed = true;
  hub->SaveMissionData();
  nrbf::Record file = FileRecord("/PLYM15510N.dat");
  for (const nrbf::Member& m : file.members) {
    const bool expected = m.name == "mission7Claimed" || m.name == "mission18Claimed" ||
                          m.name == "survivalMission7Claimed" || m.name == "MultiplayerMission15Claimed";
    EXPECT_EQ(std::get<bool>(m.value), expected) << m.name;
  }
  // A file that claims mission 19 changes nothing the hub holds beyond the other 50 flags.
  for (nrbf::Member& m : file.members) m.value = m.name == "mission19Claimed" || m.name == "mission0Claimed";
  // The rewritten file claims only missions 0 and 19, while the hub still holds 7, 18 and the
  // others. The load has to turn those off as well as turn 0 on.
  WriteFile("/PLYM15510N.dat", nrbf::Encode(file));
  hub->LoadMissionData();
  EXPECT_TRUE(hub->campaignmissions.mission0Claimed);
  EXPECT_FALSE(hub->campaignmissions.mission7Claimed || hub->campaignmissions.mission18Claimed);
  EXPECT_FALSE(hub->survivalMissions.mission7Claimed || hub->multiplayerMissions.mission15Claimed);
  // The 19 in the file is dropped on the way through the hub, which has no place for it, so the
  // next save writes it as false.
  hub->SaveMissionData();
  EXPECT_FALSE(std::get<bool>(nrbf::FindMember(FileRecord("/PLYM15510N.dat"), "mission19Claimed")->value));
}

TEST_F(SaveStoreTest, Ak101ValuesFollowItsLevel) {
  struct Row {
    std::int32_t level;
    float damage, fireRate, reload;
    std::int32_t clipSize, price;
  };
  // Levels 0, 5 and -1 are outside 1 to 4: the values become zero but the level itself is kept as
  // it was.
  const Row rows[] = {{1, 30, 1, 5, 9, 900}, {2, 40, 2, 4, 18, 1200}, {3, 50, 3, 3, 27, 1500}, {4, 60, 3, 2, 36, 0},
                      {0, 0, 0, 0, 0, 0},    {5, 0, 0, 0, 0, 0},      {-1, 0, 0, 0, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.level);
    // The level is the fourth value; the rest start at 7, which no row expects after the load.
    hub->ak101 = {7, 7, 7, r.level, 7};
    hub->SaveWeaponAk101Data();
    hub->LoadWeaponAk101Data();
    EXPECT_EQ(hub->ak101.Level, r.level);
    EXPECT_EQ(hub->ak101.damage, r.damage);
    EXPECT_EQ(hub->ak101.fireRate, r.fireRate);
    EXPECT_EQ(hub->ak101.clipSize, r.clipSize);
    EXPECT_EQ(hub->ak101.ak101diamond, r.price);
    // Member 2 is the reload time, checked here in the file and not in the hub.
    EXPECT_EQ(std::get<float>(FileRecord("/Wep/WEP4KI0I.dat").members[2].value), r.reload);
  }
}

TEST_F(SaveStoreTest, Ak101UpgradesUpToLevelFour) {
  hub->LoadWeaponAk101Data();
  // Set in the hub alone, without a save. The upgrade goes on from the hub's level to 4, and the
  // second call returns false and changes nothing.
  hub->ak101.Level = 3;
  ASSERT_TRUE(hub->UpgradeAk101());
  EXPECT_EQ(hub->ak101.Level, 4);
  EXPECT_EQ(hub->ak101.damage, 60);
  EXPECT_EQ(hub->ak101.fireRate, 3);
  EXPECT_EQ(hub->ak101.clipSize, 36);
  EXPECT_EQ(hub->ak101.ak101diamond, 0);
  EXPECT_FALSE(hub->UpgradeAk101());
  EXPECT_EQ(hub->ak101.Level, 4);
}

TEST_F(SaveStoreTest, OutdatedPricesAndAk102AreReplacedByTheCatalogue) {
  hub->LoadAllPriceData();
  hub->LoadWeaponAk102Data();
  // Changes one Int32 member of a file and writes the rest back as it was, so the result is still
  // a valid record. A name that matches no member leaves the content unchanged.
  auto rewrite = [&](std::string_view rel, std::string_view member, std::int32_t value) {
    nrbf::Record r = FileRecord(rel);
    for (nrbf::Member& m : r.members)
      if (m.name == member) m.value = value;
    WriteFile(rel, nrbf::Encode(r));
  };

  // Only another rifle price: kept at menu start, replaced at the next purchase click.
  rewrite("/411PR1C3.dat", "ar15Gold", 41);
  hub->LoadAllPriceData();
  // With only the rifle price off, this call keeps 41; RefreshPriceData below puts back 40 without
  // such a condition.
  hub->RefreshOutdatedPriceData();
  EXPECT_EQ(hub->ar15Gold, 41);
  hub->RefreshPriceData();
  EXPECT_EQ(hub->ar15Gold, 40);

  rewrite("/411PR1C3.dat", "ar15Gold", 41);
  rewrite("/411PR1C3.dat", "Pack0GoldAmountPrice", 30);
  hub->LoadAllPriceData();
  EXPECT_EQ(hub->Pack0GoldAmountPrice, 30);
  // The same wrong rifle price is in the file as before, but now the pack price of 30 differs too.
  // That is enough for the whole price set to be replaced, so ar15Gold returns to 40 along with
  // the pack price.
  hub->RefreshOutdatedPriceData();
  EXPECT_EQ(hub->Pack0GoldAmountPrice, 25);
  EXPECT_EQ(hub->ar15Gold, 40);

  rewrite("/Wep/WEP4KI0Z.dat", "ak102Diamond", 1000);
  rewrite("/Wep/WEP4KI0Z.dat", "clipSize", 5);
  hub->LoadWeaponAk102Data();
  EXPECT_EQ(hub->ak102.ak102diamond, 1000);
  // The old price of 1000 marks the record as outdated, and the clip size of 5 is replaced with
  // it, so the refresh covers more than the price.
  hub->RefreshOutdatedAk102Data();
  EXPECT_EQ(hub->ak102.ak102diamond, 1500);
  EXPECT_EQ(hub->ak102.clipSize, 18);
}

// ---- Damaged files

TEST_F(SaveStoreTest, DamagedFileYieldsNoRecordKeepsTheHubAndLetsLaterLoadsRun) {
  hub->SaveGameSetting();
  hub->SaveEquipped();  // avatar 0
  // Kept as the source for the truncated case. The file ends in the four bytes of JoystickMode and
  // the end mark, so cutting off 5 bytes removes exactly those.
  const Bytes good = *ReadWholeFile(Path("/G4M3547.dat"));
  // Encodes without trouble, but MiniMapNorthUp is an Int32 where the class has a Boolean. The
  // explicit std::int32_t picks the stored type.
  nrbf::Record wrongType{"GameSettingData", {{"MiniMapNorthUp", std::int32_t{1}}, {"JoystickMode", std::int32_t{2}}}};
  nrbf::Record extraMember{"GameSettingData",
                           {{"MiniMapNorthUp", false}, {"JoystickMode", std::int32_t{2}}, {"Extra", true}}};
  nrbf::Record missingMember{"GameSettingData", {{"MiniMapNorthUp", false}, {"Other", std::int32_t{2}}}};

  struct Case {
    const char* what;
    Bytes bytes;
  };
  // The first three cases cannot be decoded at all. The other four are well-formed streams whose
  // class or members do not fit, so the load has to check the shape as well as the bytes.
  std::vector<Case> cases = {
      {"empty", {}},
      {"truncated", Bytes(good.begin(), good.end() - 5)},
      {"garbage", Bytes(64, 0xA5)},
      {"another class", nrbf::Encode(nrbf::Record{"ChapterSelection", {{"CampChap", std::int32_t{2}}}})},
      {"a member of the wrong type", nrbf::Encode(wrongType)},
      {"an extra member", nrbf::Encode(extraMember)},
      {"a missing member", nrbf::Encode(missingMember)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("/G4M3547.dat", c.bytes);
    // The hub gets values that differ from those in the saved files. The two settings must stay,
    // while the avatar must go from 3 to the 0 in its own, sound file.
    hub->MiniMapNorthUp = true;
    hub->JoystickMode = 2;
    hub->equippedAvatar = 3;
    t.log().Clear();
    hub->LoadGameSetting();
    hub->LoadEquipped();  // the next load of the menu still runs
    EXPECT_TRUE(hub->MiniMapNorthUp);
    EXPECT_EQ(hub->JoystickMode, 2);
    ASSERT_EQ(ErrorLines(), 1u);
    // One line in total, and the check before makes it an error: neither load may add a line of
    // another level.
    ASSERT_EQ(t.log().lines().size(), 1u);
    // rfind with position 0 looks only at the start of the text, so a result of 0 means that the
    // line begins with these words.
    EXPECT_EQ(t.log().lines()[0].text.rfind("Save file unreadable: " + Path("/G4M3547.dat") + ": ", 0), 0u)
        << t.log().lines()[0].text;
    EXPECT_EQ(hub->equippedAvatar, 0);
    // The size matches what was written, so a load does not replace a damaged file with defaults,
    // as it does for one that is absent.
    EXPECT_EQ(fs::file_size(Path("/G4M3547.dat")), c.bytes.size());  // left as found
  }

  // A folder in place of the file.
  fs::remove(Path("/G4M3547.dat"));
  fs::create_directory(Path("/G4M3547.dat"));
  t.log().Clear();
  hub->LoadGameSetting();
  EXPECT_EQ(ErrorLines(), 1u);
  EXPECT_TRUE(hub->MiniMapNorthUp);
}

TEST_F(SaveStoreTest, BytesAfterTheEndOfTheRecordAreLeftUnreadWithOneLine) {
  hub->campChap3Mission.lev2Mission1 = true;
  hub->SaveCampChapMission();
  // Appended in binary mode, so the original bytes stay and exactly one follows the end mark. The
  // stream is a temporary and closes before the load below.
  std::ofstream(Path("/C4MPC#4PM15510N.dat"), std::ios::app | std::ios::binary) << "z";
  // Turned off in the hub so that the true checked below must have been read from the file.
  hub->campChap3Mission.lev2Mission1 = false;
  t.log().Clear();
  hub->LoadCampChapMission();
  EXPECT_TRUE(hub->campChap3Mission.lev2Mission1);
  // Extra bytes do not cost the player the record, and the line about them is below error level.
  EXPECT_EQ(ErrorLines(), 0u);
  ASSERT_EQ(t.log().lines().size(), 1u);
  EXPECT_EQ(t.log().lines()[0].text,
            "Save file read without the 1 bytes after its end: " + Path("/C4MPC#4PM15510N.dat"));
}

TEST_F(SaveStoreTest, AFileThatCannotBeReadIsMovedAsideBeforeASaveWritesOverIt) {
  hub->campChap2Mission.lev4Mission3 = true;
  hub->SaveCampChapMission();
  const std::string path = Path("/C4MPC#4PM15510N.dat");
  Bytes damaged = *ReadWholeFile(path);
  // The last two bytes are lost, which takes the end mark with them and leaves a stream that
  // cannot be decoded.
  damaged.resize(damaged.size() - 2);
  WriteFile("/C4MPC#4PM15510N.dat", damaged);

  hub->LoadCampChapMission();  // no record: the hub keeps what it had
  // Cleared after the load, which logs the damage itself; only what the saves log is counted.
  t.log().Clear();
  hub->survChap1Mission.lev1Mission1 = true;  // a level is won and its flags saved
  hub->SaveCampChapMission();
  hub->SaveCampChapMission();  // the new file is sound: nothing more is moved

  // The name of a kept copy ends in a part that is not known here, so copies are found by the text
  // in front of it.
  std::vector<fs::path> kept;
  for (const auto& e : fs::directory_iterator(t.device->app().dataDir()))
    if (e.path().filename().string().rfind("C4MPC#4PM15510N.dat.damaged-", 0) == 0) kept.push_back(e.path());
  // Two saves have run by now, but only the first found a damaged file.
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(*ReadWholeFile(kept[0]), damaged) << "kept as it was found";
  ASSERT_EQ(t.log().lines().size(), 1u);
  EXPECT_EQ(t.log().lines()[0].level, LogLevel::Error);
  EXPECT_EQ(t.log().lines()[0].text.rfind("Save file damaged (not a valid record: ", 0), 0u)
      << t.log().lines()[0].text;
  // The line names the copy by its full path, so it can be found from the log.
  EXPECT_NE(t.log().lines()[0].text.find("kept as " + kept[0].string()), std::string::npos);
  const nrbf::Record now = FileRecord("/C4MPC#4PM15510N.dat");
  EXPECT_EQ(now.className, "CampMissionData");

  // A second damage in the same second is kept beside the first.
  WriteFile("/C4MPC#4PM15510N.dat", damaged);
  // The damage is put back and saved over at once. The count of 2 below means the new copy took a
  // name of its own and did not replace the first.
  hub->SaveCampChapMission();
  int copies = 0;
  for (const auto& e : fs::directory_iterator(t.device->app().dataDir()))
    copies += e.path().filename().string().find(".damaged-") != std::string::npos;
  EXPECT_EQ(copies, 2);
}

TEST_F(SaveStoreTest, ADamagedLevelFileStillOpensTheFirstLevelOfEachMode) {
  // These bytes do not decode, so the load has no record to use. The first levels open all the
  // same, unlike in a valid file with its first level cleared, which loads as it stands.
  WriteFile("/LEVD474.dat", Bytes(40, 0xA5));
  hub->LoadLevel();
  EXPECT_TRUE(hub->Campchap1[0]);
  EXPECT_TRUE(hub->Survchap1[0]);
  EXPECT_FALSE(hub->Campchap1[1]);
  EXPECT_FALSE(hub->Campchap2[0]);
}

TEST_F(SaveStoreTest, FailedWriteLeavesOneErrorLine) {
  // A plain file stands where the folder should be, so neither the folder nor a file inside it can
  // be created. The temporary stream closes at the end of the statement, before the save runs.
  std::ofstream(Path("/Wep")) << "not a folder";
  hub->SaveWeaponAk102Data();
  EXPECT_EQ(ErrorLines(), 1u);
  EXPECT_NE(t.log().lines().back().text.find("Save file not written: "), std::string::npos);
  // The device knows what it could not save, until a later write of the file succeeds.
  EXPECT_EQ(t.device->app().unsavedFiles(), std::set<std::string>{Path("/Wep/WEP4KI0Z.dat")});

  // A load of a missing file whose write fails: one line, no record, the hub unchanged.
  t.log().Clear();
  // An odd price that the catalogue does not hold. If the failed load put its defaults into the
  // hub, this would become 1500.
  hub->ak102.ak102diamond = 5;
  hub->LoadWeaponAk102Data();
  EXPECT_EQ(ErrorLines(), 1u);
  EXPECT_EQ(hub->ak102.ak102diamond, 5);
  EXPECT_TRUE(t.log().Contains("Save File not Found in " + Path("/Wep/WEP4KI0Z.dat")));
  // With the obstacle gone the next save can create the folder, and its success takes the path off
  // the unsaved list.
  fs::remove(Path("/Wep"));
  hub->SaveWeaponAk102Data();
  EXPECT_TRUE(t.device->app().unsavedFiles().empty());
}

// ---- Crash safety

TEST_F(SaveStoreTest, KillingTheGameMidSaveNeverLeavesAFileThatFailsToLoad) {
  // The file has to exist before the loop, because asking for the write time of a file that is not
  // there throws.
  hub->SaveCampChapMission();
  const std::string path = Path("/C4MPC#4PM15510N.dat");
  // The shape makes the reading below check the class and its members too, and not just that the
  // bytes decode.
  const RecordShape& shape = CampMissionData::Codec().shape();
  // Fixes the sequence of delays, though the point in a save at which each kill lands still varies
  // with the machine.
  std::mt19937 rng(42);
  int replaced = 0;
  for (int kill = 0; kill < 50; ++kill) {
    const fs::file_time_type before = fs::last_write_time(path);
    // The child writes one byte to saved[1] after its first save, and the parent waits for it on
    // saved[0].
    int saved[2];
    ASSERT_EQ(::pipe(saved), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Save as fast as possible until killed (or, as a safety net, for ten seconds), and
      // say when the first save is done, so that however slow the machine, one is.
      ::close(saved[0]);
      // Limits how long the child can run if the parent fails before it sends the kill.
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
      for (unsigned n = 0; std::chrono::steady_clock::now() < end; ++n) {
        // Flips with each round, so that one save differs from the next in content.
        hub->campChap1Mission.lev1Mission1 = (n & 1) != 0;
        SaveSystem::SaveCampChapMissionData(*hub);
        // The child leaves through _exit so that it does not run the parent's exit handlers or
        // flush output buffers copied by the fork.
        if (n == 0 && ::write(saved[1], "s", 1) != 1) ::_exit(1);
      }
      ::_exit(0);
    }
    ::close(saved[1]);
    // The parent has closed its own write end, so if the child ends without writing, read returns
    // 0 and the assertion fails instead of waiting forever.
    char done = 0;
    ASSERT_EQ(::read(saved[0], &done, 1), 1);
    ::close(saved[0]);
    // From 0 to 2999 microseconds, so that the kills are spread over different points of the saves
    // that follow the first.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
    ::kill(child, SIGKILL);
    // Waiting for the child makes sure it is gone before the file is read; otherwise it could
    // still be writing.
    int status = 0;
    ::waitpid(child, &status, 0);
    const FileReading reading = ReadRecordFile(path, &shape);
    ASSERT_TRUE(reading.record) << "after kill " << kill << ": " << reading.problem;
    // The write time is compared with the one from the start of this round, so a round counts only
    // if its own child replaced the file.
    replaced += fs::last_write_time(path) != before;
  }
  // Without this check the test would also pass if no child had ever written and the first file
  // had just been read fifty times.
  EXPECT_GT(replaced, 0);  // the children did save before they died
}

}  // namespace
}  // namespace brakmoor
