// Leaderboards, display names and friends.

#include <gtest/gtest.h>

#include "services/backend_fixture.h"

namespace brakmoor {
namespace {

// Checks leaderboards, display names and friend lists through the backend's own calls. Fixtures
// sign in a small cast of players and name them, and the tests then query or change them as one
// caller. Board and Friends flatten a result into one string, such as "0:Ben=50 1:Ann=30", so that
// a single comparison covers content, order and positions. Display names tie the parts together:
// leaderboards show them, and friend requests can find players by them. Tests that need a changed
// option or bare players build their own backend.
std::string Board(const LeaderboardResult& r) {
  std::string out;
  for (const auto& e : r.leaderboard) {
    if (!out.empty()) out += ' ';
    out.append(std::to_string(e.position)).append(1, ':').append(e.displayName).append(1, '=');
    out.append(std::to_string(e.value));
  }
  return out;
}

struct LeaderboardFixture : test::StoreTest {
  test::BackendFixture f{GetParam()};
  std::string reader;
  void SetUp() override {
    test::StoreTest::SetUp();
    // A skip in the base SetUp returns only from that function, so this one has to stop by itself
    // before it uses the backend.
    if (IsSkipped()) return;
    // Created in this order; Cid and Ann tie and keep their creation order.
    const std::pair<const char*, int> kills[] = {{"Ann", 30}, {"Ben", 50}, {"Cid", 30}, {"Dee", -5}};
    for (const auto& [name, value] : kills) {
      const std::string t = f.Ticket(std::string("device-") + name);
      ASSERT_TRUE(f.core->UpdateDisplayName(t, name).ok());
      f.Set(t, "UpdateMulKills", "multiplayerKills", value);
    }
    reader = f.Ticket("device-Eve");  // has no kills: not on the board
    ASSERT_TRUE(f.core->UpdateDisplayName(reader, "Eve").ok());
    // Eve gets only a win, so she shows up on the wins board while staying off the kills board.
    f.Set(reader, "UpdateMulWins", "multiplayerWins", 1);
  }
};

TEST_P(LeaderboardFixture, OrdersByValueThenByAgeAndPagesFromPositionZero) {
  struct Case {
    std::int32_t start, count;
    const char* board;
  };
  // Positions count from the top of the whole board, not of the page: a page starting at 2 begins
  // with "2:Cid=30". A start past the last entry is a success with an empty page, not an error.
  // Negative values are ranked like any others, so Dee's -5 comes last.
  const Case cases[] = {
      {0, 20, "0:Ben=50 1:Ann=30 2:Cid=30 3:Dee=-5"},
      {0, 2, "0:Ben=50 1:Ann=30"},
      {2, 20, "2:Cid=30 3:Dee=-5"},
      {4, 20, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    auto r = f.core->ReadLeaderboard(reader, {"MultiplayerKills", c.start, c.count});
    ASSERT_TRUE(r.ok()) << r.error().report;
    EXPECT_EQ(Board(r.value()), c.board);
  }
  auto wins = f.core->ReadLeaderboard(reader, {"MultiplayerWins", 0, 20});
  EXPECT_EQ(Board(wins.value()), "0:Eve=1");
  EXPECT_EQ(wins.value().leaderboard[0].playerId, f.PlayerId("device-Eve"));
  // A known statistic that no player has gives an empty board, whereas an unknown name is an
  // error, as the next test shows.
  EXPECT_EQ(Board(f.core->ReadLeaderboard(reader, {"MultiplayerDamage", 0, 20}).value()), "");
}

TEST_P(LeaderboardFixture, RefusesUnknownStatisticsAndBadRanges) {
  // Statistic names are case-sensitive, unlike display names. The ranges tried are a start below
  // zero, and counts of 0 and 101.
  const std::pair<LeaderboardRequest, BackendErrorCode> cases[] = {
      {{"multiplayerkills", 0, 20}, BackendErrorCode::UnknownStatistic},
      {{"NoSuchBoard", 0, 20}, BackendErrorCode::UnknownStatistic},
      {{"MultiplayerKills", -1, 20}, BackendErrorCode::InvalidRequest},
      {{"MultiplayerKills", 0, 0}, BackendErrorCode::InvalidRequest},
      {{"MultiplayerKills", 0, 101}, BackendErrorCode::InvalidRequest},
  };
  for (const auto& [request, code] : cases) {
    SCOPED_TRACE(request.statisticName + " " + std::to_string(request.startPosition) + " " +
                 std::to_string(request.maxResultsCount));
    auto r = f.core->ReadLeaderboard(reader, request);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, code);
  }
}

struct BackendDisplayName : test::StoreTest {};
struct BackendFriends : test::StoreTest {};

TEST_P(BackendDisplayName, AcceptsOnlyWellFormedNames) {
  test::BackendFixture f{GetParam()};
  const std::string t = f.Ticket("device");
  // Lengths are tried on both sides of each limit: 3 and 25 characters pass, 2 and 26 do not.
  // Spaces are allowed inside a name but not at either end. The last row gives its length, 9,
  // explicitly: without it the string would end at the zero byte and become "null", an acceptable
  // name.
  const std::pair<std::string, bool> cases[] = {
      {"Abe", true},
      {"Night Owl_2-b", true},
      {std::string(25, 'x'), true},
      {"Ab", false},
      {std::string(26, 'x'), false},
      {"", false},
      {" Lead", false},
      {"Trail ", false},
      {"semi;colon", false},
      {"tab\there", false},
      {"J\xc3\xb6rg", false},  // letters beyond ASCII
      {std::string("null\0byte", 9), false},
  };
  for (const auto& [name, ok] : cases) {
    SCOPED_TRACE(name);
    auto r = f.core->UpdateDisplayName(t, name);
    EXPECT_EQ(r.ok(), ok);
    if (!ok) {
      EXPECT_EQ(r.error().code, BackendErrorCode::InvalidName);
      EXPECT_NE(r.error().errorMessage.find("3 to 25"), std::string::npos);
    } else {
      EXPECT_EQ(r.value().displayName, name);
    }
  }
  // The refusals that followed the last accepted name must have left it in place. An accepted row
  // added further down the table would change this expectation.
  EXPECT_EQ(f.core->SignInByCustomIdentifier("device", false).value().login.displayName, std::string(25, 'x'));
}

TEST_P(BackendDisplayName, IsUniqueIgnoringCaseButItsOwnerMayRecaseIt) {
  test::BackendFixture f{GetParam()};
  const std::string a = f.Ticket("a");
  const std::string b = f.Ticket("b");
  EXPECT_EQ(f.core->SignInByCustomIdentifier("a", false).value().login.displayName, "");  // new players have none
  ASSERT_TRUE(f.core->UpdateDisplayName(a, "Sniper").ok());
  // The same letters in the opposite case, so the check has to compare names without regard to
  // case.
  auto taken = f.core->UpdateDisplayName(b, "sNIPER");
  ASSERT_FALSE(taken.ok());
  EXPECT_EQ(taken.error().code, BackendErrorCode::NameNotAvailable);
  EXPECT_NE(taken.error().errorMessage.find("already taken"), std::string::npos);
  // The refused request must not leave any name behind for the second player.
  EXPECT_EQ(f.core->SignInByCustomIdentifier("b", false).value().login.displayName, "");
  // The name's present holder is the caller, so it does not count as taken; only its letter case
  // changes.
  EXPECT_TRUE(f.core->UpdateDisplayName(a, "SNIPER").ok());
  // Once given up, a name is free again.
  ASSERT_TRUE(f.core->UpdateDisplayName(a, "Scout").ok());
  // The first player now holds "Scout", so neither spelling of the old name may stay reserved.
  EXPECT_TRUE(f.core->UpdateDisplayName(b, "sniper").ok());
}

struct FriendsFixture : test::StoreTest {
  test::BackendFixture f{GetParam()};
  std::string me;
  void SetUp() override {
    test::StoreTest::SetUp();
    if (IsSkipped()) return;
    me = f.Ticket("me");
    ASSERT_TRUE(f.core->UpdateDisplayName(me, "Myself").ok());
    // Each name serves both as device identifier and as display name, so f.PlayerId("Bravo") below
    // looks up the device and gets the player named Bravo.
    for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta"}) {
      const std::string t = f.Ticket(name);
      ASSERT_TRUE(f.core->UpdateDisplayName(t, name).ok());
    }
  }
  // Joins the names in the order the backend lists them, as in "Delta Bravo Alpha". It also checks
  // in passing that both display name fields of an entry agree.
  std::string Friends() {
    std::string out;
    const auto list = f.core->ReadFriendList(me, {});
    for (const auto& fr : list.value().friends) {
      EXPECT_EQ(fr.titleDisplayName, fr.profileDisplayName);
      out += (out.empty() ? "" : " ") + fr.titleDisplayName;
    }
    return out;
  }
};

TEST_P(FriendsFixture, AddsByEachKindOfIdentifierInTheOrderAdded) {
  // The order differs from the one in which the players were created (Alpha, Bravo, Charlie,
  // Delta), so the list can match only if it follows the order of adding. Two names are written in
  // another letter case and must still be found.
  const std::pair<FriendIdKind, std::string> adds[] = {
      {FriendIdKind::Username, "delta"},
      {FriendIdKind::PlayerId, f.PlayerId("Bravo")},
      {FriendIdKind::DisplayName, "ALPHA"},
  };
  for (const auto& [kind, id] : adds) {
    auto r = f.core->AddFriend(me, {kind, id});
    EXPECT_TRUE(r.ok()) << r.error().report;
  }
  EXPECT_EQ(Friends(), "Delta Bravo Alpha");
  // The second friend was added by player identifier, and the list must hand back that same
  // identifier.
  EXPECT_EQ(f.core->ReadFriendList(me, {}).value().friends[1].friendPlayerId, f.PlayerId("Bravo"));
}

TEST_P(FriendsFixture, RefusesUnknownSelfAndRepeatedFriendsWithAClearError) {
  // Makes Charlie a friend beforehand, so that the "CHARLIE" row below is a repeat.
  ASSERT_TRUE(f.core->AddFriend(me, {FriendIdKind::Username, "Charlie"}).ok());
  struct Case {
    FriendIdKind kind;
    std::string id;
    BackendErrorCode code;
    const char* says;
  };
  // The players were given only display names, and a Username request finds them by those:
  // "myself" resolves to the caller. Adding oneself is refused by name and by identifier alike,
  // and the repeat is recognised although Charlie was first added through a different kind of
  // identifier. "charlie" sent as a player identifier finds nobody, because names are not tried
  // for that kind.
  const Case cases[] = {
      {FriendIdKind::Username, "Nobody", BackendErrorCode::PlayerNotFound, "no player with the user name \"Nobody\""},
      {FriendIdKind::PlayerId, "charlie", BackendErrorCode::PlayerNotFound, "player identifier"},
      {FriendIdKind::Email, "charlie@example.org", BackendErrorCode::PlayerNotFound, "e-mail"},
      {FriendIdKind::Username, "myself", BackendErrorCode::CannotAddSelf, "itself"},
      {FriendIdKind::PlayerId, f.PlayerId("me"), BackendErrorCode::CannotAddSelf, "itself"},
      {FriendIdKind::DisplayName, "CHARLIE", BackendErrorCode::AlreadyFriends, "already a friend"},
      {FriendIdKind::Username, "", BackendErrorCode::InvalidRequest, "empty"},
      {FriendIdKind::Username, std::string(300, 'x'), BackendErrorCode::RequestTooLarge, "over the limit"},
  };
  // Taken after Charlie was added, so that only the refused requests lie between the two
  // fingerprints.
  const std::string before = f.Fingerprint();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id.substr(0, 40));
    auto r = f.core->AddFriend(me, {c.kind, c.id});
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, c.code);
    EXPECT_NE(r.error().report.find(c.says), std::string::npos) << r.error().report;
  }
  EXPECT_EQ(f.Fingerprint(), before);
  EXPECT_EQ(Friends(), "Charlie");
}

TEST_P(BackendFriends, TheFriendListHasALimit) {
  test::BackendFixture f{GetParam()};
  auto options = f.Options();
  // A limit of 2 lets three players reach it. The option is read when a backend opens, so the
  // fixture's one is closed and another opened with the changed options.
  options.maxFriends = 2;
  f.core.reset();
  std::string error;
  f.core = backend::Backend::Open(options, &error);
  ASSERT_TRUE(f.core) << error;
  // Tickets are requested from the reopened backend, after the replacement is in place.
  const std::string me = f.Ticket("me");
  for (const char* const name : {"0", "1", "2"}) {
    const std::string t = f.Ticket(std::string("p") + name);
    ASSERT_TRUE(f.core->UpdateDisplayName(t, std::string("Player") + name).ok());
  }
  EXPECT_TRUE(f.core->AddFriend(me, {FriendIdKind::Username, "Player0"}).ok());
  EXPECT_TRUE(f.core->AddFriend(me, {FriendIdKind::Username, "Player1"}).ok());
  // The list holds two friends by now, so the third request is refused for the limit alone:
  // Player2 exists and is not yet a friend.
  auto full = f.core->AddFriend(me, {FriendIdKind::Username, "Player2"});
  ASSERT_FALSE(full.ok());
  EXPECT_EQ(full.error().code, BackendErrorCode::LimitReached);
}

BOTH_STORES(LeaderboardFixture);
BOTH_STORES(FriendsFixture);
BOTH_STORES(BackendDisplayName);
BOTH_STORES(BackendFriends);

}  // namespace
}  // namespace brakmoor
