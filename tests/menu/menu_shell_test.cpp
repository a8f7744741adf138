// The menu shell on the real start: first visit, labels, panels, the multiplayer notice,
// the once-per-visit equipment check and the room connection behind the loader screen.
#include <chrono>
#include <thread>

#include "menu/menu_fixture.h"

namespace brakmoor {
namespace {

using Shell = test::MenuFixture;

TEST_F(Shell, AFirstStartWritesTheDefaultsAndShowsTheSinglePlayerPage) {
  ReachMenu();
  Preferences& prefs = device().prefs();
  EXPECT_EQ(prefs.ReadString("PlayerInventory"), "Singleplayer");
  EXPECT_TRUE(Active("SinglePlayerPage"));
  EXPECT_FALSE(Active("MultiPlayerPage"));
  EXPECT_EQ(prefs.ReadString("DefaultRoomMode"), "DRMM1");
  EXPECT_EQ(prefs.ReadString("Player Mode"), "SOLO");
  // The fallback of 0 differs from the expected -10, so a key that was never written fails here.
  for (const char* key : {"MasterVol", "MusicVol", "SFXVol"}) EXPECT_EQ(prefs.ReadFloat(key, 0), -10) << key;
  EXPECT_EQ(Hub()->MusicVol, -10);
  EXPECT_FALSE(prefs.Has("MultiplayerNotification"));
  EXPECT_FALSE(Active("MultiplayerNotification"));
  EXPECT_FALSE(Active("LoaderScreen"));
  EXPECT_TRUE(Active("DisplayNamePopUp"));  // a new guest has no name yet

  Tap("MultiplayerButton");
  // The page's first opening writes the 0. Reading with a fallback of -1 tells a stored 0 from a
  // missing key.
  EXPECT_EQ(prefs.ReadInt("MultiplayerNotification", -1), 0);
  EXPECT_TRUE(Active("MultiplayerNotification"));
  EXPECT_EQ(prefs.ReadString("PlayerInventory"), "Multiplayer");
}

TEST_F(Shell, ProfileLabelsFollowTheHub) {
  ReachMenu();
  struct Case {
    std::int32_t diamonds, rank, matches;
    const char* diamond;
    const char* mulRank;
  };
  // From 99999 on, the diamonds get a plus sign. The rank label is rank divided by matches without
  // the fraction: 7 / 2 shows 3 and 9 / 4 shows 2. With no matches it shows 0 instead of dividing
  // by zero.
  const Case cases[] = {
      {99998, 7, 2, "99998", "3"}, {99999, 0, 0, "99999+", "0"}, {120000, 9, 4, "120000+", "2"}, {0, 5, 0, "0", "0"}};
  for (const Case& c : cases) {
    Hub()->DiamondAmount = c.diamonds;
    Hub()->MulRank = c.rank;
    Hub()->MulMatches = c.matches;
    // The labels are refreshed as frames run, so the new hub values need one to appear.
    Frames(1);
    EXPECT_EQ(Text("Diamond"), c.diamond) << c.diamonds;
    EXPECT_EQ(Text("mulRank"), c.mulRank) << c.rank << "/" << c.matches;
  }
  // Prices come from the price record: ar15 40 gold, ak101's next upgrade 900 diamonds.
  EXPECT_EQ(Text("ar15priceWep"), "40");
  EXPECT_EQ(Text("ak101priceWep"), "900");
  EXPECT_EQ(Text("ak102priceWep"), "1500");
  // Each price is captioned with its currency.
  const std::pair<const char*, const char*> captions[] = {
      {"ak101Panel/PriceCaption", "DIAMONDS"}, {"ak102Panel/PriceCaption", "DIAMONDS"},
      {"m4oa3Panel/PriceCaption", "DIAMONDS"}, {"ar15Panel/PriceCaption", "GOLD"}};
  for (const auto& [caption, currency] : captions) EXPECT_EQ(Text(caption), currency) << caption;
  // Rifle statistics: ak101 at level 1, damage 30 shown as 12 for multiplayer.
  EXPECT_EQ(Text("ak101DamageWep"), "30");
  EXPECT_EQ(Text("ak101MultiDamageWep"), "12");
}

TEST_F(Shell, ActivatePanelShowsOnePanelAndCountsVisitsByName) {
  ReachMenu();
  struct Case {
    const char* panel;  // "" hides all
    bool sound;
    bool visit;
  };
  // Sound and visit are independent: the room panel counts a visit silently, and the store plays
  // the sound without counting one.
  const Case cases[] = {
      {"", false, false}, {"InsideRoomPanel", false, true}, {"StorePanel", true, false}, {"MissionPanel", true, true}};
  for (const Case& c : cases) {
    // Called only to empty the history, so that clips from earlier cases are not taken for this
    // one's.
    SoundsPlayed();
    const std::int32_t visits = BackendStat("VISITPlayerInventory");
    Ui().ActivatePanel(c.panel);
    // No panel has an empty name, so the "" case expects all of them to be off.
    for (Ref<SceneObject>* p : Ui().ContentPanels())
      EXPECT_EQ((*p)->activeFlag(), (*p)->name() == c.panel) << c.panel << ": " << (*p)->name();
    // Gives the count time to reach the backend before it is read again.
    Frames(3);
    EXPECT_EQ(SoundsPlayed(), c.sound ? std::vector<std::string>{"MainUI_Select"} : std::vector<std::string>{})
        << c.panel;
    EXPECT_EQ(BackendStat("VISITPlayerInventory"), visits + (c.visit ? 1 : 0)) << c.panel;
  }
}

TEST_F(Shell, TheMultiplayerNoticeStaysUntilMarkedAsRead) {
  ReachMenu();
  Tap("MultiplayerButton");
  ASSERT_TRUE(Active("MultiplayerNotification"));
  Tap("MultiplayerNotification/Box/OkayButton");  // not marked as read
  EXPECT_FALSE(Active("MultiplayerNotification"));
  // The notice appears on entering the multiplayer page, so the test leaves the page and comes
  // back.
  Tap("SinglePlayerButton");
  Tap("MultiplayerButton");
  ASSERT_TRUE(Active("MultiplayerNotification"));
  Tap("MarkAsRead");
  Tap("MultiplayerNotification/Box/OkayButton");
  // Closing with the mark set turns the stored 0 into 1, and it is this value that keeps the
  // notice away on the next entry.
  EXPECT_EQ(device().prefs().ReadInt("MultiplayerNotification", -1), 1);
  Tap("SinglePlayerButton");
  Tap("MultiplayerButton");
  EXPECT_FALSE(Active("MultiplayerNotification"));
}

TEST_F(Shell, ATabLooksPressedWhileHeldAndChosenWhileItsPanelIsOpen) {
  ReachMenu();
  Image& store = *Object("StoreTab").FindComponent<Image>();
  Image& weapons = *Object("WeaponTab").FindComponent<Image>();
  Label& storeText = *Object("StoreTab/Image/Text").FindComponent<Label>();
  Input& input = device().Subsystem<Input>();
  // Pressed and not yet released, which a tap could not show: the tab must change colour before
  // its panel opens.
  ASSERT_TRUE(input.Press(Object("StoreTab")));
  Frames(1);
  EXPECT_EQ(store.color, Ui().tabDown);
  EXPECT_EQ(storeText.color, Ui().tabTextDown);
  // Completes the tap and opens the panel. From here the pressed look no longer comes from the
  // finger but from the open panel.
  input.Release(Object("StoreTab"));
  Frames(1);
  EXPECT_TRUE(Active("StorePanel"));
  EXPECT_EQ(store.color, Ui().tabDown) << "chosen while its panel is open";
  EXPECT_EQ(storeText.color, Ui().tabTextDown);
  EXPECT_EQ(weapons.color, Ui().tabUp);

  Tap("WeaponTab");
  EXPECT_TRUE(Active("WeaponPanel"));
  EXPECT_EQ(weapons.color, Ui().tabDown);
  EXPECT_EQ(store.color, Ui().tabUp) << "the tab of the panel that closed";
  EXPECT_EQ(storeText.color, Ui().tabTextUp);
  Tap("WeaponPanel/CloseButton");
  EXPECT_FALSE(Active("WeaponPanel"));
  EXPECT_EQ(weapons.color, Ui().tabUp);
}

TEST_F(Shell, TheEquipmentCheckRunsOncePerVisit) {
  ReachMenu();
  GameManager& hub = *Hub();
  hub.equippedAvatar = 2;  // GasMask, not owned
  // Imitates data arriving a second time within one visit. If the check ran whenever loading
  // ended, the avatar that is not owned would be reset here.
  hub.GettingData = true;
  Frames(2);
  hub.GettingData = false;
  Frames(2);
  EXPECT_EQ(hub.equippedAvatar, 2);  // the check of this visit has run already
  // Saved so that the next visit starts with the avatar still equipped and its check has something
  // to correct, giving 0.
  hub.SaveEquipped();
  device().scenes().LoadInBackground(1);  // the next visit
  WaitForMenu();
  EXPECT_EQ(Hub()->equippedAvatar, 0);
}

TEST_F(Shell, TheLoaderCoversTheFirstConnectionOnlyAndALostOneIsMadeAgain) {
  Wire();
  // Has to come between Wire, which creates the room client, and Boot, which starts connecting.
  // That is why this test does not use ReachMenu.
  rooms->SetLatency(0.5);
  device().Boot();
  for (int i = 0; i < 120 && device().scenes().activeBuildIndex() != 1; ++i) Frames(1);
  Frames(2);
  EXPECT_TRUE(Active("LoaderScreen"));
  EXPECT_EQ(Text("NetworkStatus"), "Connecting");
  // At 1/60 s a frame this is about 0.67 s, just past the 0.5 s the connection takes.
  Frames(40);
  EXPECT_FALSE(Active("LoaderScreen"));
  EXPECT_EQ(Text("NetworkStatus"), "Connected");
  EXPECT_TRUE(rooms->SceneSync());
  Frames(400);  // a connection that is there is left alone
  EXPECT_EQ(rooms->connectionAttempts(), 1);

  // Lost: made again at once, the menu open meanwhile and the multiplayer page saying why.
  rooms->DropConnection();
  Frames(2);
  EXPECT_FALSE(Active("LoaderScreen"));
  EXPECT_EQ(Text("ServiceNotice"), "ONLINE PLAY CANNOT BE REACHED. TRYING AGAIN...");
  // One second of frames: room for an immediate new attempt with its 0.5 s delay. The count of 2
  // shows that a single attempt was enough.
  Frames(60);
  EXPECT_TRUE(rooms->IsReady());
  EXPECT_EQ(rooms->connectionAttempts(), 2);
  EXPECT_EQ(Text("ServiceNotice"), "");
}

// A first connection that fails (before the menu was ever ready) is tried again, after
// growing waits, and the menu opens meanwhile.
TEST_F(Shell, AFailedFirstConnectionIsTriedAgainWithTheMenuOpen) {
  Wire();
  // Three refusals make the fourth attempt the first to succeed, hence the count of 4 at the end.
  rooms->RefuseNextConnections(3);
  device().Boot();
  for (int i = 0; i < 120 && !(device().scenes().activeBuildIndex() == 1 && rooms->connectionAttempts() >= 1); ++i)
    Frames(1);
  Frames(3);
  EXPECT_FALSE(rooms->IsReady());
  EXPECT_FALSE(Active("LoaderScreen"));
  // Works only if nothing covers the menu while the connection is still down.
  Tap("CampaignButton");
  EXPECT_TRUE(Active("CampaignPanel"));

  const auto start = std::chrono::steady_clock::now();
  // Measured on the real clock, since frames here can run far faster than the time they stand for.
  // The limit of 12 s ends the test if no connection ever comes.
  while (!rooms->IsReady() && std::chrono::steady_clock::now() - start < std::chrono::seconds(12)) {
    Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_TRUE(rooms->IsReady());
  EXPECT_EQ(rooms->connectionAttempts(), 4);
  // The waits add up to 3 s. Half a second is allowed for what passed between the first attempt
  // and the start of the measurement.
  EXPECT_GT(waited, 2.5) << "the retries after the first wait 1 s, then 2 s";
}

TEST_F(Shell, EachConnectionSetsTheMemberNameToTheDisplayName) {
  ReachMenu();
  EXPECT_EQ(rooms->MemberName(), "");  // a new guest has no name yet
  // Changing the name in the hub does not tell the room service by itself here; the dropped
  // connection forces a new one, which passes it on.
  Hub()->displayName = "Rook";
  rooms->DropConnection();
  Frames(6 * 60);
  ASSERT_TRUE(rooms->IsReady());
  EXPECT_EQ(rooms->MemberName(), "Rook");
}

TEST_F(Shell, TheFriendTabJoinsTheLobby) {
  ReachMenu();
  EXPECT_FALSE(rooms->InLobby());
  Tap("FriendTab");
  Frames(1);
  EXPECT_TRUE(rooms->InLobby());
  EXPECT_EQ(Text("NetworkStatus"), "InLobby");
  Tap("FriendPanel/CloseButton");
  Tap("FriendTab");  // already in the lobby: nothing asked
  // The lobby state would look the same either way, so the log is searched for the refusal that a
  // second request would have left.
  EXPECT_FALSE(device().log().Contains("Room service: JoinLobby refused in state InLobby"));
}

}  // namespace
}  // namespace brakmoor
