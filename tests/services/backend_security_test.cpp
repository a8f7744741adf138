// The backend acts only for a caller with a valid ticket, only on the caller's own data,
// and only on arguments that passed every check; a refused call changes nothing.

#include <gtest/gtest.h>

#include <functional>

#include "services/backend/functions.h"
#include "services/backend_fixture.h"

namespace brakmoor {
namespace {

using backend::Outcome;

// Runs calls against a fresh backend and checks both the refusal and that the stored state stayed
// as it was. Most of the checking is table-driven: a table holds tickets or arguments, a loop
// sends each one, and Fingerprint taken before the loop is compared with the one after it. A
// TicketedCall wraps one backend operation so that operations with different result types can
// share a table; its run returns the error, or nothing if the call succeeded. The last test uses
// two accepted callers and checks that neither's actions alter the other's data.
struct TicketedCall {
  const char* what;
  std::function<std::optional<BackendError>(backend::Backend&, const std::string& ticket)> run;
};

// Drops the result type and keeps only the error, which lets the lambdas below share one
// signature. An empty optional means the call was accepted.
template <class T>
std::optional<BackendError> ErrorOf(const Outcome<T>& o) {
  return o.ok() ? std::nullopt : std::optional<BackendError>(o.error());
}

// Lists the operations that the ticket test tries with each bad ticket; one that is not listed
// here is not covered by it. The lambdas capture otherPlayerId by value, because they are run
// after this function has returned.
std::vector<TicketedCall> EveryTicketedCall(const std::string& otherPlayerId) {
  return {
      {"statistics read", [](auto& b, auto& t) { return ErrorOf(b.ReadPlayerStatistics(t)); }},
      {"update function",
       [](auto& b, auto& t) { return ErrorOf(b.CallServerFunction(t, "UpdateGoldAmount", R"({"goldAmount":5})", true)); }},
      {"other player's statistics",
       [otherPlayerId](auto& b, auto& t) {
         // The raw string ends with the opening quote of the value, and "\"}" closes the value and
         // the object, giving {"otherPlayerID":"<id>"}.
         return ErrorOf(
             b.CallServerFunction(t, "GetOtherPlayerStatistics", R"({"otherPlayerID":")" + otherPlayerId + "\"}", true));
       }},
      {"leaderboard",
       [](auto& b, auto& t) {
         return ErrorOf(b.ReadLeaderboard(t, {"MultiplayerKills", 0, 20}));
       }},
      {"friend list", [](auto& b, auto& t) { return ErrorOf(b.ReadFriendList(t, {})); }},
      {"add friend",
       [otherPlayerId](auto& b, auto& t) {
         return ErrorOf(b.AddFriend(t, {FriendIdKind::PlayerId, otherPlayerId}));
       }},
      {"display name", [](auto& b, auto& t) { return ErrorOf(b.UpdateDisplayName(t, "Intruder")); }},
  };
}

struct BackendSecurity : test::StoreTest {};

TEST_P(BackendSecurity, CallsWithoutAValidTicketAreRefusedAndChangeNothing) {
  test::BackendFixture f{GetParam()};
  const std::string victim = f.Ticket("victim-device");
  // Gives the victim a statistic of its own, so there is stored data that a wrongly accepted call
  // could change.
  f.Set(victim, "UpdateMulKills", "multiplayerKills", 9);
  const std::string victimId = f.PlayerId("victim-device");

  const std::string expiring = f.Ticket("expiring-device");
  // 25 * 3600 * 1000 is 90,000,000 milliseconds. Moving the fixture's clock ages the ticket
  // without the test having to wait.
  f.now += 25LL * 3600 * 1000;  // past the session lifetime

  // Taken after the sign-ins and the statistic update, since those calls write to the store
  // themselves.
  const std::string before = f.Fingerprint();
  // The changed ticket has its first character replaced by 'f', or by 'e' if it was 'f' already,
  // so it differs from the real one but keeps its length and still looks like hex.
  const std::pair<const char*, std::string> tickets[] = {
      {"no ticket", ""},
      {"made-up ticket", std::string(64, 'a')},
      {"a ticket with one character changed", std::string(1, victim[0] == 'f' ? 'e' : 'f') + victim.substr(1)},
      {"an expired ticket", expiring},
  };
  for (const auto& [kind, ticket] : tickets) {
    for (const auto& call : EveryTicketedCall(victimId)) {
      // Names the ticket and the operation in a failure, as the same assertions run for 28
      // combinations, four tickets by seven calls.
      SCOPED_TRACE(std::string(kind) + ", " + call.what);
      const auto error = call.run(*f.core, ticket);
      // Must be an ASSERT: the lines below dereference the optional, which is empty if the call
      // was accepted.
      ASSERT_TRUE(error.has_value());
      EXPECT_EQ(error->code, BackendErrorCode::NotSignedIn);
      EXPECT_NE(error->report.find("session ticket"), std::string::npos) << error->report;
    }
  }
  EXPECT_EQ(f.Fingerprint(), before);
}

TEST_P(BackendSecurity, MalformedFunctionCallsAreRefusedWithAReportAndChangeNothing) {
  test::BackendFixture f{GetParam()};
  const std::string t = f.Ticket("device");
  f.Set(t, "UpdateGoldAmount", "goldAmount", 100);
  const std::string before = f.Fingerprint();

  // reportSays is a fragment that the report must contain. Many rows share the code
  // InvalidRequest, so the fragment is what tells one check from another.
  struct Case {
    const char* function;
    std::string argument;
    BackendErrorCode code;
    const char* reportSays;
  };
  // The argument must be an object with exactly one member of the expected name, so an extra or
  // repeated member is refused rather than ignored. Numbers must be written as integers: 5.0 and
  // 1e3 are refused although their values are whole. 2147483648 and -2147483649 lie one step
  // outside the 32-bit range. Size counts the whole text: {"goldAmount":1} is 16 characters, but
  // with 1100 trailing spaces it is 1116, over the limit of 1024. The row of 2000 digits expects
  // the size error, not the integer one.
  const Case cases[] = {
      {"UpdateGold", R"({"goldAmount":1})", BackendErrorCode::UnknownFunction,
       "no server function named \"UpdateGold\""},
      {"updategoldamount", R"({"goldAmount":1})", BackendErrorCode::UnknownFunction, "no server function"},
      {"", R"({"goldAmount":1})", BackendErrorCode::UnknownFunction, "no server function"},
      {"UpdateGoldAmount", R"({})", BackendErrorCode::InvalidRequest, "exactly one member \"goldAmount\""},
      {"UpdateGoldAmount", R"({"diamondAmount":1})", BackendErrorCode::InvalidRequest, "exactly one member"},
      {"UpdateGoldAmount", R"({"goldamount":1})", BackendErrorCode::InvalidRequest, "exactly one member"},
      {"UpdateGoldAmount", R"({"goldAmount":1,"playerId":"X"})", BackendErrorCode::InvalidRequest,
       "exactly one member"},
      {"UpdateGoldAmount", R"({"goldAmount":1,"goldAmount":2})", BackendErrorCode::InvalidRequest,
       "exactly one member"},
      {"UpdateGoldAmount", R"([{"goldAmount":1}])", BackendErrorCode::InvalidRequest, "exactly one member"},
      {"UpdateGoldAmount", R"(5)", BackendErrorCode::InvalidRequest, "exactly one member"},
      {"UpdateGoldAmount", R"({"goldAmount":1)", BackendErrorCode::InvalidRequest, "not valid JSON"},
      {"UpdateGoldAmount", "", BackendErrorCode::InvalidRequest, "not valid JSON"},
      {"UpdateGoldAmount", R"({"goldAmount":"5"})", BackendErrorCode::InvalidRequest, "must be an integer"},
      {"UpdateGoldAmount", R"({"goldAmount":5.0})", BackendErrorCode::InvalidRequest, "must be an integer"},
      {"UpdateGoldAmount", R"({"goldAmount":5.5})", BackendErrorCode::InvalidRequest, "got 5.5"},
      {"UpdateGoldAmount", R"({"goldAmount":true})", BackendErrorCode::InvalidRequest, "must be an integer"},
      {"UpdateGoldAmount", R"({"goldAmount":null})", BackendErrorCode::InvalidRequest, "must be an integer"},
      {"UpdateGoldAmount", R"({"goldAmount":[5]})", BackendErrorCode::InvalidRequest, "must be an integer"},
      {"UpdateGoldAmount", R"({"goldAmount":2147483648})", BackendErrorCode::InvalidRequest, "got 2147483648"},
      {"UpdateGoldAmount", R"({"goldAmount":-2147483649})", BackendErrorCode::InvalidRequest, "must be an integer"},
      {"UpdateGoldAmount", R"({"goldAmount":18446744073709551616})", BackendErrorCode::InvalidRequest,
       "must be an integer"},
      {"UpdateGoldAmount", R"({"goldAmount":1e3})", BackendErrorCode::InvalidRequest, "must be an integer"},
      {"UpdateGoldAmount", R"({"goldAmount":)" + std::string(2000, '1') + "}", BackendErrorCode::RequestTooLarge,
       "over the limit of 1024"},
      {"UpdateGoldAmount", R"({"goldAmount":1})" + std::string(1100, ' '), BackendErrorCode::RequestTooLarge,
       "argument object"},
      {"GetOtherPlayerStatistics", R"({"otherPlayerID":42})", BackendErrorCode::InvalidRequest, "player identifier"},
      {"GetOtherPlayerStatistics", R"({"otherPlayerID":""})", BackendErrorCode::InvalidRequest, "player identifier"},
      {"GetOtherPlayerStatistics", R"({"otherPlayerID":"0000000000000000"})", BackendErrorCode::PlayerNotFound,
       "no player"},
      {"GetOtherPlayerStatistics", R"({"playerId":"X"})", BackendErrorCode::InvalidRequest, "\"otherPlayerID\""},
  };
  for (const auto& c : cases) {
    // Cuts the argument to 60 characters, because some rows are over a thousand characters long.
    SCOPED_TRACE(std::string(c.function) + " " + c.argument.substr(0, 60));
    auto r = f.Call(t, c.function, c.argument);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, c.code) << r.error().report;
    EXPECT_NE(r.error().report.find(c.reportSays), std::string::npos) << r.error().report;
    // An error carries two texts, the detailed report checked above and errorMessage; neither may
    // be missing.
    EXPECT_FALSE(r.error().errorMessage.empty());
  }
  // Still the amount set before the loop, although several rows name goldAmount with a number in
  // it.
  EXPECT_EQ(f.Stats(t), "Gold=100");
  EXPECT_EQ(f.Fingerprint(), before);
}

TEST_P(BackendSecurity, AFunctionNameOverTheLimitIsRefusedBeforeItIsLookedUp) {
  test::BackendFixture f{GetParam()};
  const std::string t = f.Ticket("device");
  // The 100-character name matches no function either, so the expected code shows the order of the
  // checks: UnknownFunction here would mean the lookup came first. The argument is one that
  // UpdateGoldAmount would accept.
  auto r = f.Call(t, std::string(100, 'U'), R"({"goldAmount":1})");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, BackendErrorCode::RequestTooLarge);
}

TEST_P(BackendSecurity, EachCallerChangesAndReadsOnlyItsOwnData) {
  test::BackendFixture f{GetParam()};
  const std::string alice = f.Ticket("alice-device");
  const std::string bob = f.Ticket("bob-device");
  ASSERT_TRUE(f.core->UpdateDisplayName(bob, "Bob").ok());
  f.Set(alice, "UpdateGoldAmount", "goldAmount", 10);
  f.Set(bob, "UpdateGoldAmount", "goldAmount", 20);
  f.Set(bob, "UpdateMulWins", "multiplayerWins", 3);
  EXPECT_EQ(f.Stats(alice), "Gold=10");
  EXPECT_EQ(f.Stats(bob), "Gold=20 MultiplayerWins=3");

  // Reading Bob's multiplayer totals and adding him as a friend change nothing of Bob's.
  const std::string bobBefore = f.Stats(bob);
  auto other =
      f.Call(alice, "GetOtherPlayerStatistics", R"({"otherPlayerID":")" + f.PlayerId("bob-device") + "\"}", false);
  ASSERT_TRUE(other.ok()) << other.error().report;
  // The function answers under the name "wins" with the 3 that Bob stored through UpdateMulWins.
  EXPECT_EQ((*other.value().functionResult)["wins"], 3);
  // The request says "bob" while the player is called "Bob"; the match ignores case.
  ASSERT_TRUE(f.core->AddFriend(alice, {FriendIdKind::Username, "bob"}).ok());
  EXPECT_EQ(f.Stats(bob), bobBefore);
  // Friendship goes one way: Alice's request puts Bob on her list and leaves his empty.
  EXPECT_TRUE(f.core->ReadFriendList(bob, {}).value().friends.empty());
  ASSERT_EQ(f.core->ReadFriendList(alice, {}).value().friends.size(), 1u);
}

BOTH_STORES(BackendSecurity);

}  // namespace
}  // namespace brakmoor
