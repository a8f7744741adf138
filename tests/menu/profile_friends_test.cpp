// Profile pages, leaderboards, friends and the display name on the real start, with other
// players made on the same backend, embedded or behind brakmoor-server.
#include "menu/leaderboard.h"
#include "menu/menu_fixture.h"
#include "multiplayer/chat_controller.h"
#include "platform/ui/input_field.h"
#include "platform/ui/ui_rect.h"
#include "services/backend/backend_core.h"
#include "support/backend_rig.h"

namespace brakmoor {
namespace {

// Runs the menu on a device wired to a backend that the test also reaches directly through the
// rig: the local player acts by taps and typing, while other players are made by calls on
// rig.core(). ReachMenu comes first in the tests, then the other players a list should show, then
// the tap that asks for the list, then some frames for the answer to arrive. Results are read from
// the scene's labels and rows, from the row containers of the menu and chat controllers, and from
// the device log.
struct Social : test::MenuFixture, ::testing::WithParamInterface<test::BackendKind> {
  test::BackendRig rig{GetParam()};
  std::optional<EmbeddedServices> WireServices(std::string* error) override { return rig.Wire(*t, error); }

  // Another player of the same backend, with a name and some multiplayer statistics;
  // returns its player id.
  std::string Player(const std::string& name, std::initializer_list<std::pair<const char*, int>> stats = {}) {
    backend::Backend& core = rig.core();
    // The identifier is derived from the name, so calling this twice with one name signs in under
    // the same identifier.
    auto login = core.SignInByCustomIdentifier("device-" + name, true);
    // EXPECT and not ASSERT, because a fatal assertion returns void and this function returns a
    // string.
    EXPECT_TRUE(login.ok());
    const std::string ticket = login.value().sessionTicket;
    EXPECT_TRUE(core.UpdateDisplayName(ticket, name).ok()) << name;
    // Pairs a statistic with the server function that writes it. A name not listed here matches
    // nothing and makes no call, so a new statistic needs its pair in this table.
    const std::pair<const char*, const char*> functions[] = {{"multiplayerKills", "UpdateMulKills"},
                                                             {"multiplayerWins", "UpdateMulWins"},
                                                             {"multiplayerDamage", "UpdateMulDamage"},
                                                             {"multiplayerHeadshots", "UpdateMulHeadshot"},
                                                             {"multiplayerMatches", "UpdateMulMatches"}};
    for (const auto& [member, value] : stats)
      for (const auto& [m, function] : functions)
        if (std::string(m) == member) {
          // One call per statistic, with a single-field argument such as {"multiplayerKills":100}.
          auto r = core.CallServerFunction(ticket, function,
                                        "{\"" + std::string(member) + "\":" + std::to_string(value) + "}", false);
          EXPECT_TRUE(r.ok()) << function << ": " << (r.ok() ? "" : r.error().report);
        }
    return login.value().login.playerId;
  }
  // "rank:name=amount" of a board's rows, in the order they were made.
  std::string Rows(const char* content) {
    std::string out;
    for (SceneObject* row : Object(content).transform().children()) {
      // The component is dereferenced unchecked, so the content object may hold nothing but
      // leaderboard rows.
      const Leaderboard& l = *row->FindComponent<Leaderboard>();
      // The space goes before every row but the first, so an empty board gives "" and a single row
      // gives "1:Winner=7".
      out += (out.empty() ? "" : " ") + l.Rank->text + ":" + l.Name->text + "=" + l.Amount->text;
    }
    return out;
  }
  bool Logged(std::string_view part) {
    // Matches any part of a line, so a test can name the error code without the text around it.
    for (const LogLine& line : device().log().lines())
      if (line.text.find(part) != std::string::npos) return true;
    return false;
  }
  // Looked up afresh on each call, so no reference is kept here across a scene load.
  ChatController& Chat() { return *world().FindFirstInWorld<ChatController>(); }
  void Type(const char* field, const std::string& text) { Object(field).FindComponent<InputField>()->Type(text); }
};

TEST_P(Social, BoardsShowTheBackendsTopTwentyByRank) {
  ReachMenu();
  // Pads to two digits: 7 gives Soldier07 and 12 gives Soldier12.
  auto name = [](int i) { return std::string(i < 10 ? "Soldier0" : "Soldier") + std::to_string(i); };
  // Kills run from 100 down to 79, all different, so the order is unambiguous. The last two
  // players, with 80 and 79, must fall off a board of twenty.
  for (int i = 0; i < 22; ++i) Player(name(i), {{"multiplayerKills", 100 - i}});
  // Has wins but no kills, so it must be alone on the wins board and missing from the kills board.
  Player("Winner", {{"multiplayerWins", 7}});
  Tap("LeaderboardTab");
  Frames(2);
  std::string expected;
  // Builds "1:Soldier00=100 2:Soldier01=99" and so on up to "20:Soldier19=81".
  for (int i = 0; i < 20; ++i)
    expected += std::string(i ? " " : "") + std::to_string(i + 1) + ":" + name(i) + "=" + std::to_string(100 - i);
  EXPECT_EQ(Rows("KillsLeaderboardContent"), expected);
  EXPECT_EQ(Rows("WinsLeaderboardContent"), "1:Winner=7");
  EXPECT_EQ(Rows("DamageLeaderboardContent"), "");  // nobody has damage
  EXPECT_TRUE(Ui().damageLeaderboardRows.empty());
  EXPECT_TRUE(Object("DamageLeaderboardPage/EmptyHint").activeFlag()) << "an empty board says so";
  EXPECT_FALSE(Object("KillsLeaderboardPage/EmptyHint").activeFlag());
  EXPECT_TRUE(device().log().Contains("Soldier00: 100"));
  // Each row sits below the one before it.
  const auto& rows = Object("KillsLeaderboardContent").transform().children();
  // The offset falls from row to row; the strict comparison also rejects two rows at the same
  // height.
  for (std::size_t i = 1; i < rows.size(); ++i)
    EXPECT_LT(rows[i]->FindComponent<UiRect>()->anchorOffset.y,
              rows[i - 1]->FindComponent<UiRect>()->anchorOffset.y)
        << i;

  // Asked again without a clear, rows add up; the clear empties all four boards.
  Ui().ClearAllLeaderboards();
  // The clear takes the hint away too: it belongs to an answer without rows, not to a board that
  // was just emptied.
  EXPECT_FALSE(Object("DamageLeaderboardPage/EmptyHint").activeFlag());
  Frames(1);
  EXPECT_EQ(Rows("KillsLeaderboardContent"), "");
  EXPECT_EQ(Rows("WinsLeaderboardContent"), "");
  Tap("LeaderboardPanel/CloseButton");
  Tap("LeaderboardTab");
  Frames(2);
  EXPECT_EQ(Rows("WinsLeaderboardContent"), "1:Winner=7");
  // Twenty and not forty: the clear emptied this container as well as the scene, and the second
  // visit filled it once.
  EXPECT_EQ(Ui().killsLeaderboardRows.size(), 20u);
}

TEST_P(Social, APlayerWithoutANameIsShownByItsIdentifier) {
  // The lambda reaches the menu before the identifier is read, which lets it be const.
  const std::string self = [&] {
    ReachMenu();
    return device().FindSubsystem<BackendClient>()->playerId();
  }();
  // With an empty identifier size() - 6 would wrap round and substr would throw, so the test stops
  // here.
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(Text("DisplayName"), "Guest " + self.substr(self.size() - 6)) << "the top bar before a name is chosen";
  // Signed in by hand because Player() would also give it a name.
  auto login = rig.core().SignInByCustomIdentifier("device-nameless", true);
  ASSERT_TRUE(login.ok());
  ASSERT_TRUE(rig.core().CallServerFunction(login.value().sessionTicket, "UpdateMulWins", "{\"multiplayerWins\":4}", false).ok());
  Tap("LeaderboardTab");
  Frames(2);
  // The board falls back to the whole identifier, unlike the top bar's "Guest " and last six
  // characters.
  EXPECT_EQ(Rows("WinsLeaderboardContent"), "1:" + login.value().login.playerId + "=4") << "its identifier";
}

TEST_P(Social, TabsShowOneBoardOrOneProfilePage) {
  ReachMenu();
  EXPECT_TRUE(Object("KillsLeaderboardPage").activeFlag());  // the first board of a visit
  Tap("LeaderboardTab");
  Tap("WinsLeaderboardTab");
  // The order matters: the same index picks the page here and its tab in _leaderboardItem, with
  // wins at 1.
  const char* boards[] = {"KillsLeaderboardPage", "WinsLeaderboardPage", "HeadshotLeaderboardPage",
                          "DamageLeaderboardPage"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Object(boards[i]).activeFlag(), i == 1) << boards[i];
    // A filled centre marks the chosen tab.
    EXPECT_EQ(Ui()._leaderboardItem[static_cast<std::size_t>(i)].image->fillCenter, i == 1) << i;
  }
  const char* pages[] = {"CampaignStatisticsPage", "SurvivalStatisticsPage", "MultiplayerStatisticsPage"};
  Tap("LeaderboardPanel/CloseButton");
  Tap("PlayerProfileTab");
  Tap("SurvivalStatisticsTab");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Object(pages[i]).activeFlag(), i == 1) << pages[i];
  // The pages are 0 to 2, so 3 matches none of them: every page goes off and no tab stays filled.
  Ui().OnPlayerStatisticsTabClick(3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(Object(pages[i]).activeFlag()) << pages[i];
    EXPECT_FALSE(Ui()._playerStatisticsItem[static_cast<std::size_t>(i)].image->fillCenter) << i;
  }
}

TEST_P(Social, AddingFriendsByNameGivesEachOneRowPerList) {
  ReachMenu();
  Player("Rook", {{"multiplayerMatches", 12}, {"multiplayerWins", 3}, {"multiplayerKills", 40}});
  Tap("FriendTab");
  Type("FriendSearchIF", "Nobody");
  Tap("AddFriendButton");
  Frames(2);
  EXPECT_TRUE(Logged("AddFriend failed (PlayerNotFound)"));
  EXPECT_FALSE(device().log().Contains("Friend added successfully!"));
  EXPECT_TRUE(Chat().friendRows.empty());
  EXPECT_EQ(Text("AddFriendMessage"), "there is no player with the user name \"Nobody\"") << "the player is told why";

  Type("FriendSearchIF", "rook");  // user names are the display names, in any case
  Tap("AddFriendButton");
  Frames(3);
  EXPECT_TRUE(device().log().Contains("Friend added successfully!"));
  EXPECT_EQ(Text("AddFriendMessage"), "");
  ASSERT_EQ(Chat().friendRows.size(), 1u);
  ASSERT_EQ(Chat().chatRows.size(), 1u);
  // The list takes the backend's spelling, not the "rook" that was typed.
  EXPECT_EQ(Ui().friends, std::vector<std::string>{"Rook"});
  // Rook exists only through backend calls and runs no chat client, so it counts as offline and
  // its Join button and online mark stay hidden.
  EXPECT_EQ(Chat().friendsStatus, (std::map<std::string, bool>{{"Rook", false}}));
  // This reference is used until the end of the test, so asking for the friends again must keep
  // the row and not rebuild it.
  SceneObject& row = *Chat().friendRows.at("Rook");
  EXPECT_EQ(row.transform().parent(), &Object("FriendListContent").transform());
  EXPECT_FALSE(row.transform().Find("Join")->sceneObject().activeFlag());
  EXPECT_FALSE(Chat().chatRows.at("Rook")->transform().Find("onlineStatus")->sceneObject().activeFlag());

  // Asked again (the tabs ask every time): no second row, no second name.
  Tap("FriendPanel/CloseButton");
  Tap("FriendTab");
  Tap("FriendPanel/CloseButton");
  Tap("MessageTab");
  Frames(2);
  EXPECT_EQ(Chat().friendRows.size(), 1u);
  EXPECT_EQ(Chat().chatRows.size(), 1u);
  EXPECT_EQ(Object("FriendListContent").transform().children().size(), 1u);
  EXPECT_EQ(Ui().friends.size(), 1u);

  // A chat row chooses the chat partner.
  Tap("ChatRow");
  EXPECT_EQ(Chat().FriendName, "Rook");

  // The friend row shows the friend's statistics; the invitation list hides them again.
  Tap("MessagePanel/CloseButton");
  Tap("FriendTab");
  Frames(1);
  Tap("FriendRow");
  Frames(2);
  EXPECT_TRUE(Active("playerStatsLabel"));
  EXPECT_EQ(Chat().DisplayName->text, "Rook");
  // These are the numbers given to Player() above, fetched for the tapped friend.
  EXPECT_EQ(Chat().Matches->text, "12");
  EXPECT_EQ(Chat().Wins->text, "3");
  EXPECT_EQ(Chat().Kills->text, "40");
  EXPECT_EQ(row.FindComponent<Image>()->color, Ui().buttonTabDown);
  Tap("RoomInvitationButton");
  EXPECT_FALSE(Active("playerStatsLabel"));
  EXPECT_TRUE(Active("RoomInvitationList"));
  EXPECT_FALSE(Active("FriendList"));
  // Switching to the invitations also drops the selection, so the row returns to its unselected
  // colour.
  EXPECT_EQ(row.FindComponent<Image>()->color, Ui().headerTabUp);
  Tap("FriendListButton");
  EXPECT_TRUE(Active("FriendList"));
}

TEST_P(Social, TheNamePopupAsksUntilTheBackendTakesAName) {
  ReachMenu();
  Player("Taken");
  EXPECT_TRUE(Active("DisplayNamePopUp"));  // a fresh guest has no name
  Tap("DisplayNameSubmit");
  // Checked without a frame in between: an empty field is turned down at once.
  EXPECT_EQ(Text("DisplayNameMessage"), "Enter Valid Name");

  // Differs from "Taken" only in case and must still be refused; the message repeats the name as
  // typed.
  Type("DisplayNameIF", "taken");
  Tap("DisplayNameSubmit");
  Frames(2);
  EXPECT_TRUE(Active("DisplayNamePopUp"));
  EXPECT_EQ(Text("DisplayNameMessage"), "The name \"taken\" is already taken");  // the backend's words
  // The refused text stays in the field for the player to edit.
  EXPECT_EQ(Object("DisplayNameIF").FindComponent<InputField>()->text(), "taken");

  Type("DisplayNameIF", "Falcon");
  Tap("DisplayNameSubmit");
  Frames(2);
  EXPECT_FALSE(Active("DisplayNamePopUp"));
  // An accepted name must reach both the hub's stored value and the top bar's label.
  EXPECT_EQ(Hub()->displayName, "Falcon");
  EXPECT_EQ(Text("DisplayName"), "Falcon");
  EXPECT_TRUE(device().log().Contains("OnSuccess"));

  // With a name, the next visit asks nothing.
  device().scenes().LoadInBackground(1);
  WaitForMenu();
  EXPECT_FALSE(Active("DisplayNamePopUp"));
}

// Each of the five tests runs once per backend kind, ten runs in all, so an expectation here must
// hold for both.
INSTANTIATE_TEST_SUITE_P(Both, Social, ::testing::Values(test::BackendKind::Embedded, test::BackendKind::Network),
                         test::BackendKindName);

}  // namespace
}  // namespace brakmoor
