// The store and the equipment, end to end through the embedded backend.
#include "menu/menu_fixture.h"

namespace brakmoor {
namespace {

using Store = test::MenuFixture;

// Purchases start at the menu's buttons, are settled by the embedded backend and come back to the
// hub and the labels some frames later, so the tests give currency, tap, run frames and compare. A
// diamond purchase is done without a pending record, while a rifle paid in gold takes two backend
// updates and keeps a record between them.
TEST_F(Store, RiflesPaidInDiamondsAndInGold) {
  ReachMenu();
  // Both amounts are the exact prices, so each balance must end at 0.
  Give(Stat::Diamond, 3600);
  Give(Stat::Gold, 40);
  Tap("WeaponTab");
  Tap("m4oa3Tab");
  Tap("m4oa3Purchase");
  Frames(4);
  EXPECT_EQ(Hub()->DiamondAmount, 0);
  EXPECT_EQ(Hub()->m4oa3Purchased, 1);
  EXPECT_FALSE(Hub()->m4oa3Purchase);  // diamonds need no pending record
  EXPECT_FALSE(Active("m4oa3Purchase"));
  EXPECT_TRUE(Active("m4oa3Equip"));

  Tap("ar15Tab");
  Tap("ar15Purchase");
  EXPECT_EQ(Hub()->purchaseIndex, 10);
  EXPECT_TRUE(Active("PurchaseLoader"));
  Frames(6);  // gold update, then the rifle's own
  EXPECT_EQ(Hub()->GoldAmount, 0);
  EXPECT_EQ(Hub()->ar15Purchased, 1);
  // Both flags together mean a finished purchase; Purchase without Verify is one that is still
  // pending.
  EXPECT_TRUE(Hub()->ar15Purchase);
  EXPECT_TRUE(Hub()->ar15Verify);
  EXPECT_EQ(BackendStat("ar15purchase"), 1);
  EXPECT_FALSE(Active("PurchaseLoader"));
}

TEST_F(Store, NotEnoughCurrencySendsNothing) {
  ReachMenu();
  // One less than the ar15 costs, yet enough for the bazooka at 4.
  Give(Stat::Gold, 39);
  struct Case {
    std::vector<const char*> taps;  // the last one pays
    bool affordable;
  };
  const Case cases[] = {{{"WeaponTab", "ar15Tab", "ar15Purchase"}, false},                       // 40 gold
                        {{"WeaponTab", "ak102Tab", "ak102Purchase"}, false},                     // 1500 diamonds
                        {{"CharacterTab", "CharacterTab2", "Character2Panel/Purchase"}, false},  // GasMask, 50 gold
                        {{"ConsumableTab", "bazookaBuy"}, true}};                                // 4 gold
  for (const Case& c : cases) {
    for (const char* tap : c.taps) Tap(tap);
    // The frames run before the refusal is judged, so a charge sent by mistake would have had time
    // to arrive.
    Frames(6);
    EXPECT_EQ(Active("NotEnoughGold"), !c.affordable) << c.taps.back();
    // The affordable purchase opens no message, so there is nothing to close.
    if (c.affordable) continue;
    EXPECT_EQ(Hub()->GoldAmount, 39);
    Tap("NotEnoughGold/Box/OkayButton");
    EXPECT_FALSE(Active("NotEnoughGold"));
  }
  // 39 - 4: the bazooka is the one purchase that was charged.
  EXPECT_EQ(Hub()->GoldAmount, 35);
  EXPECT_EQ(Hub()->BazookaAmount, 1);
  EXPECT_EQ(Text("gasMaskStatus"), "");
}

TEST_F(Store, AConsumableAndACharacterArePaidInGold) {
  ReachMenu();
  Give(Stat::Gold, 100);
  Tap("ConsumableTab");
  Tap("knifeBuy");
  Frames(6);
  EXPECT_EQ(Hub()->KnifeAmount, 1);
  EXPECT_EQ(Text("knifeAmount"), "1");
  EXPECT_FALSE(Hub()->knifePurchase);
  Tap("CharacterTab");
  Tap("CharacterTab1");
  Tap("Character1Panel/Purchase");
  // Read before any frame has run, while the backend has not answered yet.
  EXPECT_EQ(Text("swatStatus"), "Waiting Purchase");
  Frames(6);
  EXPECT_EQ(Hub()->Swat, 1);
  EXPECT_EQ(Text("swat"), "Purchased");
  // The knife costs 2 and the character 25, which leaves 73.
  EXPECT_EQ(Hub()->GoldAmount, 100 - 2 - 25);
  EXPECT_TRUE(Active("Character1Panel/Equip"));
  Tap("Character1Panel/Equip");
  EXPECT_EQ(Hub()->equippedAvatar, 1);
  EXPECT_EQ(Text("Character1Panel/Equip"), "EQUIPPED");
  EXPECT_EQ(Text("Character0Panel/Equip"), "EQUIP");
  // Has to stop the test when there is no player, because the next line uses it.
  ASSERT_TRUE(Rooms().player);
  EXPECT_EQ(Rooms().player->name(), "MenuCharacter1");
}

TEST_F(Store, APendingRiflePurchaseIsRepairedAtTheNextMenuStart) {
  ReachMenu();
  Give(Stat::Gold, 50);
  // Only the rifle's own update fails. The gold update before it goes through, so 40 of the 50 are
  // gone and the rifle is still missing.
  backend->FailNextCalls("Updatear15Purchase", EmbeddedBackendClient::kAlways);
  // 3 is the index of the ar15.
  Ui().OnWeaponPurchaseButtonClick(3);
  Frames(8);
  EXPECT_EQ(Hub()->GoldAmount, 10);  // paid
  EXPECT_TRUE(Hub()->ar15Purchase);  // and pending on disk
  EXPECT_FALSE(Hub()->ar15Verify);
  EXPECT_EQ(Hub()->ar15Purchased, 0);

  // The game is closed and started again on the same data folder.
  const std::filesystem::path data = t->dir.path();
  // The forced failures go with the old client, so the repair after the restart can succeed.
  backend.reset();
  rooms.reset();
  t->scope.reset();
  t->device.reset();
  DeviceOptions o;
  o.dataDir = data;
  o.fixedStep = 1.0f / 60;
  t->device = std::make_unique<Device>(*t->catalog_, o);
  t->scope = std::make_unique<DeviceScope>(*t->device);
  ReachMenu();
  Frames(4);
  // The menu start finds Purchase without Verify and sends the rifle's update again, without
  // taking the gold a second time.
  EXPECT_EQ(Hub()->ar15Purchased, 1);
  EXPECT_TRUE(Hub()->ar15Verify);
  EXPECT_EQ(Hub()->GoldAmount, 10);  // not charged twice
}

TEST_F(Store, TheAk101UpgradeLadderStopsAtLevelFour) {
  ReachMenu();
  // The three steps cost 900, 1200 and 1500; the last 500 must be left over.
  Give(Stat::Diamond, 900 + 1200 + 1500 + 500);
  Tap("WeaponTab");
  const struct {
    std::int32_t level;
    const char* damage;
    const char* nextPrice;
  } ladder[] = {{2, "40", "1200"}, {3, "50", "1500"}, {4, "60", "1500"}};
  for (const auto& step : ladder) {
    Tap("ak101Purchase");
    Frames(3);
    EXPECT_EQ(Hub()->ak101.Level, step.level);
    EXPECT_EQ(Text("ak101DamageWep"), step.damage);
  }
  EXPECT_EQ(Hub()->DiamondAmount, 500);
  EXPECT_FALSE(Active("ak101Purchase"));
  Hub()->DiamondAmount = 5000;  // enough for another: nothing happens at the top
  Ui().OnWeaponUpgrade(0);
  Frames(3);
  EXPECT_EQ(Hub()->ak101.Level, 4);
  EXPECT_FALSE(Active("NotEnoughGold"));
  // The 5000 were written to the hub's copy alone, so the backend still holds 500 unless something
  // was charged.
  EXPECT_EQ(BackendStat("Diamond"), 500);
}

TEST_F(Store, AGoldPackIsBoughtThroughTheStoresDialogWhichSaysNoMoneyIsCharged) {
  ReachMenu();
  Tap("StoreTab");
  Tap("Pack1Buy");
  ASSERT_TRUE(Active("LocalStoreDialog"));
  EXPECT_EQ(Text("LocalStoreDialog/Cover/Box/Notice"), "THIS IS A LOCAL TEST STORE: NO MONEY IS CHARGED.");
  // Pack names count from 1 while the buttons count from 0, so Pack1Buy offers pack 2.
  EXPECT_EQ(Text("LocalStoreDialog/Cover/Box/Title"), "BUY GOLD PACK 2?");
  Tap("LocalStoreCancel");
  Frames(3);
  // Cancelling removes the dialog from the scene instead of hiding it, so the next purchase makes
  // a new one.
  EXPECT_EQ(world().Find("LocalStoreDialog"), nullptr);
  EXPECT_EQ(BackendStat("Gold"), 0) << "a cancelled purchase credits nothing";

  Tap("Pack1Buy");
  Tap("LocalStoreConfirm");
  Frames(5);  // the receipt, its credit, the read-back
  EXPECT_EQ(BackendStat("Gold"), 100);
  EXPECT_EQ(Hub()->GoldAmount, 100);
  EXPECT_FALSE(Hub()->purchasing);
  EXPECT_EQ(Text("Gold"), "100");
  // A second pack adds to the first.
  Tap("Pack0Buy");
  Tap("LocalStoreConfirm");
  Frames(5);
  // 100 from the first purchase and 50 from the smaller pack.
  EXPECT_EQ(Hub()->GoldAmount, 150);
}

TEST_F(Store, APaidPackTheBackendCouldNotCreditIsKeptAndCreditedOnce) {
  ReachMenu();
  // The payment itself succeeds; what fails is turning the receipt into gold.
  backend->FailNextCalls("RedeemGoldPack", EmbeddedBackendClient::kAlways);
  Tap("StoreTab");
  Tap("Pack0Buy");
  Tap("LocalStoreConfirm");
  Frames(5);
  EXPECT_EQ(BackendStat("Gold"), 0);
  EXPECT_TRUE(device().prefs().Has("PendingGoldReceipts")) << "the paid receipt is kept";
  EXPECT_FALSE(Hub()->purchasing) << "the retries run behind the menu, not under its cover";
  backend->ClearFailures();
  device().scenes().LoadInBackground(1);  // the menu again: its start sends what is pending
  WaitForMenu();
  Frames(200);  // the first attempt is retried too: one of the two is refused as credited before
  // The same receipt is sent more than once, and a double credit would give 100.
  EXPECT_EQ(BackendStat("Gold"), 50);
  EXPECT_EQ(Hub()->GoldAmount, 50);
  EXPECT_FALSE(device().prefs().Has("PendingGoldReceipts"));
  EXPECT_FALSE(Hub()->purchasing);
}

TEST_F(Store, ARifleStandsInOneSlotAtMost) {
  ReachMenu();
  GameManager& hub = *Hub();
  Tap("WeaponTab");
  Tap("ak101Equip");  // ak101 is in slot 1 from the start
  EXPECT_TRUE(Active("WeaponPriority"));
  Tap("Slot2");
  // Entries are rifle indices by slot, and 0 is the ak101. Slots 2 and 3 also hold 0 from the
  // start, which counts as a repeat of slot 1, so putting the ak101 into slot 2 changes nothing.
  EXPECT_EQ(hub.equippedWeapon, (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_FALSE(Active("WeaponPriority"));
  EXPECT_FALSE(Active("Weapon2Image"));  // a repeated slot is shown empty

  // Equipping takes two steps: this chooses the rifle, here index 2 for the m4oa3, and the slot
  // call places it.
  Ui().OnWeaponEquipButtonClick(2);
  Ui().WeaponEquipped3();
  EXPECT_EQ(hub.equippedWeapon, (std::vector<std::int32_t>{0, 0, 2}));
  EXPECT_EQ(Text("Weapon3Text"), "M4OA3");
  Ui().OnWeaponEquipButtonClick(2);
  Ui().WeaponEquipped2();  // m4oa3 again: refused
  EXPECT_EQ(hub.equippedWeapon, (std::vector<std::int32_t>{0, 0, 2}));
  // Loading overwrites the hub's values, so this shows that the refused change was not saved
  // either.
  hub.LoadEquipped();  // what was saved
  EXPECT_EQ(hub.equippedWeapon, (std::vector<std::int32_t>{0, 0, 2}));
  // Ownership is set in the hub directly, so that the button's text can be checked without a
  // purchase.
  hub.m4oa3Purchased = 1;
  Frames(1);
  EXPECT_EQ(Text("m4oa3Equip"), "EQUIPPED");
  EXPECT_EQ(Text("ak102Equip"), "EQUIP");
}

TEST_F(Store, TheEquipmentCheckDropsWhatTheBackendDoesNotConfirm) {
  // The start is done by hand because the equipment has to be saved after the hub has started and
  // before the menu reads it.
  Wire();
  device().Boot();
  Frames(1);  // the hub's start step
  GameManager& hub = *Hub();
  // A new player owns neither rifles 5 and 2 nor character 3. The indices are valid, so each must
  // fall back to 0 as unowned.
  hub.equippedWeapon = {5, 0, 2};
  hub.equippedAvatar = 3;
  hub.SaveEquipped();  // equipment chosen on another device
  WaitForMenu();
  EXPECT_EQ(Hub()->equippedWeapon, (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_EQ(Hub()->equippedAvatar, 0);
  ASSERT_TRUE(Rooms().player);
  EXPECT_EQ(Rooms().player->name(), "MenuCharacter0");
  // Loaded from disk again to show that the correction was saved.
  Hub()->LoadEquipped();
  EXPECT_EQ(Hub()->equippedAvatar, 0);
  for (const LogLine& l : device().log().lines())  // only unowned, not damaged: nothing to restore
    EXPECT_FALSE(l.text.ends_with(": the starting equipment is restored")) << l.text;
}

TEST_F(Store, TheEquipmentCheckRestoresTheStartingEquipmentFromValuesNoRifleOrCharacterHas) {
  struct Case {
    const char* name;
    std::vector<std::int32_t> weapons;
    std::int32_t avatar;
    std::vector<std::int32_t> expected;
  };
  // Valid equipment has exactly three slots, rifle indices from 0 to 16 and a character from 0 to
  // 3. Each row breaks one of these rules and must end at the starting equipment.
  const Case cases[] = {
      {"no slot array", {}, 0, {0, 0, 0}},
      {"a short slot array", {0, 0}, 0, {0, 0, 0}},
      {"rifle indices outside 0 to 16", {17, 0, -1}, 0, {0, 0, 0}},
      {"an unknown character", {0, 0, 0}, -7, {0, 0, 0}},
      {"a character above 3", {0, 0, 0}, 4, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new device, so the log lines counted below are its own. The services are
    // dropped before the device they were wired to.
    backend.reset(), rooms.reset(), t.reset();
    t = std::make_unique<test::TestDevice>(test::GameCatalog(), 1.0f / 60, 3);
    Wire();
    device().Boot();
    Frames(1);  // the hub's start step
    Hub()->equippedWeapon = c.weapons;
    Hub()->equippedAvatar = c.avatar;
    Hub()->SaveEquipped();  // the file the menu reads
    WaitForMenu();
    EXPECT_EQ(Hub()->equippedWeapon, c.expected);
    EXPECT_EQ(Hub()->equippedAvatar, 0);
    const auto& lines = device().log().lines();
    // Exactly one line per start, even in the row where two rifle indices are wrong at once.
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const LogLine& l) { return l.text.ends_with(": the starting equipment is restored"); }),
              1);
    Hub()->LoadEquipped();  // saved as repaired
    EXPECT_EQ(Hub()->equippedWeapon, c.expected);
    // The slots take rifles again.
    Ui().OnWeaponEquipButtonClick(0);
    Ui().WeaponEquipped1();
    // For the empty and the short array this shows that the repair really brought back three
    // slots.
    EXPECT_EQ(Hub()->equippedWeapon.size(), 3u);
  }
}

}  // namespace
}  // namespace brakmoor
