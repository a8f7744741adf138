// What the game sees of its backend, the same whether the backend is embedded or behind
// brakmoor-server: sign-in and the ticket, statistics and server functions with the core's
// own errors, two players on two devices seeing each other, the sign-in stand-ins, and the
// menu's and the bot's flows from the first scene on.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "bot/bot.h"
#include "bot/bot_report.h"
#include "platform/clients/social_login.h"
#include "platform/device.h"
#include "support/backend_rig.h"

namespace brakmoor {
namespace {

using test::BackendKind;
using test::BackendRig;

// One phone: a device, its services on the rig's backend, and what it was told.
struct Phone {
  // The client is looked up only after Wire has set up the device's services. The handlers made
  // below capture this, so a Phone must stay where it is, and alive, while answers are still due.
  Phone(BackendRig& rig, const std::string& signinJson = "{}") : rig(rig) {
    std::string error;
    services = rig.Wire(t, &error, signinJson);
    EXPECT_TRUE(services) << error;
    client = t.device->FindSubsystem<BackendClient>();
  }
  // Waits (in frames) until `n` answers have arrived.
  void Await(std::size_t n) {
    // Counts everything in seen since it was last cleared, not just new answers: after one answer
    // already kept, the next needs Await(2). A failed wait returns from Await only, and the test
    // goes on.
    ASSERT_TRUE(BackendRig::FramesUntil(t, [&] { return seen.size() >= n; })) << "answers: " << Seen();
  }
  std::string Seen() const {
    std::string out;
    for (const auto& s : seen) out += "[" + s + "] ";
    return out;
  }
  BackendErrorHandler Err(std::string tag) {
    return [this, tag](const BackendError& e) { seen.push_back(tag + " error " + e.report); };
  }
  void SignIn(const std::string& id) {
    client->SignInByCustomIdentifier(
        id, true, [this](const LoginResult& r) { seen.push_back("signed in " + r.playerId); }, Err("login"));
    Await(1);
    // rfind from position 0 matches only at the start, so a refusal, which reads "login error
    // ...", fails here. Clearing afterwards lets the test count its own answers from zero.
    ASSERT_EQ(seen.back().rfind("signed in", 0), 0u) << Seen();
    seen.clear();
  }
  void Call(const std::string& function, nlohmann::json argument) {
    client->CallServerFunction(
        {function, std::move(argument), true},
        [this, function](const ServerFunctionResult& r) {
          // dump() writes compact JSON with the members in alphabetical order, which the expected
          // strings rely on; a call that returned nothing shows as "-".
          seen.push_back(function + " " + (r.functionResult ? r.functionResult->dump() : "-"));
        },
        Err(function));
  }
  void ReadStats() {
    client->ReadPlayerStatistics(
        [this](const StatisticsResult& r) {
          // One entry for the whole answer, such as "stats Gold=250"; a player without statistics
          // gives just "stats".
          std::string s = "stats";
          for (const auto& v : r.statistics) s += " " + v.statisticName + "=" + std::to_string(v.value);
          seen.push_back(s);
        },
        Err("stats"));
  }
  void Name(const std::string& name) {
    client->UpdateDisplayName(
        name, [this](const UpdateDisplayNameResult& r) { seen.push_back("named " + r.displayName); }, Err("name"));
  }
  void Board(const std::string& statistic) {
    client->ReadLeaderboard(
        {statistic, 0, 10},
        [this](const LeaderboardResult& r) {
          std::string s = "board";
          // Each row reads position:name=value, for example "0:Bravo=30", in the order the backend
          // returned them.
          for (const auto& e : r.leaderboard)
            s += " " + std::to_string(e.position) + ":" + e.displayName + "=" + std::to_string(e.value);
          seen.push_back(s);
        },
        Err("board"));
  }

  BackendRig& rig;
  // Declared before services, so the device is destroyed after them.
  test::TestDevice t;
  std::optional<EmbeddedServices> services;
  BackendClient* client = nullptr;
  std::vector<std::string> seen;
};

struct BackendBehaviour : ::testing::TestWithParam<BackendKind> {
  // Built anew for each test and each backend kind, so no accounts carry over from one test to
  // another.
  BackendRig rig{GetParam()};
};

TEST_P(BackendBehaviour, SignedInCallsActOnThePlayerAndRefusalsCarryTheCoresErrors) {
  Phone p(rig);
  // Before a sign-in: no ticket.
  p.ReadStats();
  p.Await(1);
  EXPECT_EQ(p.seen[0],
            "stats error ReadPlayerStatistics failed (NotSignedIn): the call carries no valid session ticket; sign in "
            "first");
  // Without this, the Await(1) inside SignIn would be met at once by the old error, and its check
  // of the last answer would fail.
  p.seen.clear();

  p.SignIn("phone-1");
  EXPECT_TRUE(p.client->IsSignedIn());
  EXPECT_EQ(p.client->playerId().size(), 16u);
  p.Call("UpdateGoldAmount", {{"goldAmount", 250}});
  // The write has to be answered before the read is sent, or the read might not show 250.
  p.Await(1);
  p.ReadStats();
  // Refused, each with the core's own code and message, and nothing changed.
  p.Call("UpdateGoldAmount", {{"goldAmount", 5.5}});
  p.Call("UpdateGoldAmount", {{"gold", 1}});
  // This is 2 to the 32nd, which would become 0 if it were cut to 32 bits; it must be refused
  // instead of stored.
  p.Call("UpdateGoldAmount", {{"goldAmount", 4294967296LL}});
  p.Call("NoSuchFunction", {{"x", 1}});
  // {"goldAmount":" is 15 bytes, the nines are 1100 and the closing quote and brace 2, which makes
  // the 1117 in the expected message. The size is refused before the member's type, since a string
  // would otherwise be reported as not an integer.
  p.Call("UpdateGoldAmount", {{"goldAmount", std::string(1100, '9')}});
  p.Name("x");
  // The accepted write, the read, five refused calls and the refused name make eight.
  p.Await(8);
  // A multiset, because answers to calls in flight together may arrive in any order, while a
  // doubled or lost answer still shows.
  std::multiset<std::string> got(p.seen.begin(), p.seen.end());
  const std::multiset<std::string> expected = {
      R"(UpdateGoldAmount {"messageValue":"Gold set to 250"})",
      "stats Gold=250",
      "UpdateGoldAmount error UpdateGoldAmount failed (InvalidRequest): the member \"goldAmount\" must be an integer "
      "from -2147483648 to 2147483647; got 5.5",
      "UpdateGoldAmount error UpdateGoldAmount failed (InvalidRequest): the argument must be an object with exactly "
      "one member \"goldAmount\"",
      "UpdateGoldAmount error UpdateGoldAmount failed (InvalidRequest): the member \"goldAmount\" must be an integer "
      "from -2147483648 to 2147483647; got 4294967296",
      "NoSuchFunction error CallServerFunction failed (UnknownFunction): there is no server function named "
      "\"NoSuchFunction\"",
      "UpdateGoldAmount error UpdateGoldAmount failed (RequestTooLarge): the argument object is 1117 bytes, over the "
      "limit of 1024",
      "name error UpdateDisplayName failed (InvalidName): A display name has 3 to 25 letters, digits, spaces, '_' or "
      "'-', and no space at either end",
  };
  EXPECT_EQ(got, expected) << p.Seen();
  p.seen.clear();
  p.ReadStats();
  p.Await(1);
  EXPECT_EQ(p.seen[0], "stats Gold=250");
}

TEST_P(BackendBehaviour, TwoPlayersOnTwoDevicesSeeEachOther) {
  // Both phones share one rig and so one backend; each has its own device and its own list of
  // answers.
  Phone a(rig), b(rig);
  a.SignIn("phone-a");
  b.SignIn("phone-b");
  const std::string idB = b.client->playerId();
  a.Name("Alpha");
  a.Call("UpdateMulKills", {{"multiplayerKills", 12}});
  b.Call("UpdateMulKills", {{"multiplayerKills", 30}});
  b.Call("UpdateMulWins", {{"multiplayerWins", 4}});
  // Both phones' writes must be answered before either reads the board, or it could miss a score.
  a.Await(2);
  b.Await(2);
  // A name taken by the other player, in any case, is refused for the second.
  b.seen.clear();
  b.Name("ALPHA");
  b.Await(1);
  EXPECT_EQ(b.seen[0], "name error UpdateDisplayName failed (NameNotAvailable): The name \"ALPHA\" is already taken");
  b.Name("Bravo");
  // The refusal is still in seen, so the new name's answer is the second.
  b.Await(2);

  for (Phone* p : {&a, &b}) {
    p->seen.clear();
    p->Board("MultiplayerKills");
    p->Await(1);
    // Positions start at 0 with the highest value first: 30 kills come before 12, on both phones
    // alike.
    EXPECT_EQ(p->seen[0], "board 0:Bravo=30 1:Alpha=12");
  }

  a.seen.clear();
  // The friend is asked for in lower case though the name was set as "Bravo", so the lookup must
  // ignore case. The list is read only once the adding is answered.
  a.client->AddFriend(
      {FriendIdKind::DisplayName, "bravo"}, [&](const AddFriendResult&) { a.seen.push_back("added"); },
      a.Err("add"));
  a.Await(1);
  a.client->ReadFriendList(
      {}, [&](const FriendListResult& r) { a.seen.push_back("friend " + r.friends.at(0).titleDisplayName); },
      a.Err("friends"));
  a.Call("GetOtherPlayerStatistics", {{"otherPlayerID", idB}});
  a.Await(3);
  // Sorting starts after "added", whose place is certain. Capitals sort before small letters, so
  // "GetOtherPlayerStatistics" comes ahead of "friend". Statistics b never sent are expected as 0.
  std::sort(a.seen.begin() + 1, a.seen.end());  // the two reads may come back in either order
  EXPECT_EQ(a.seen, (std::vector<std::string>{
                        "added", "GetOtherPlayerStatistics {\"damage\":0,\"headshot\":0,\"kills\":30,\"matches\":0,\"wins\":4}",
                        "friend Bravo"}))
      << a.Seen();
}

TEST_P(BackendBehaviour, TheSignInStandInsSignInWithCodesTheBackendAccepts) {
  Phone p(rig, R"({"googleAccount": "Ann@Example.org", "facebookAccount": "ann@example.org"})");
  auto* google = p.t.device->FindSubsystem<GoogleSignInClient>();
  auto* facebook = p.t.device->FindSubsystem<FacebookLogin>();
  ASSERT_TRUE(google && facebook);
  bool authenticated = false;
  google->Authenticate([&](bool ok) { authenticated = ok; });
  // The answer arrives in a later frame, so the code is read only after it.
  ASSERT_TRUE(BackendRig::FramesUntil(p.t, [&] { return authenticated; }));
  const std::string code = google->ServerAuthenticationCode();
  p.client->SignInByGoogle(
      code, true, [&](const LoginResult& r) { p.seen.push_back("google " + r.playerId); }, p.Err("google"));
  p.Await(1);
  // A code signs in once.
  p.client->SignInByGoogle(code, true, nullptr, p.Err("again"));
  // The second sign-in has no success handler, so only a refusal can add an answer; if the code
  // were accepted again, this wait would not be met.
  p.Await(2);
  EXPECT_NE(p.seen[1].find("(ReusedCredentials)"), std::string::npos) << p.Seen();

  std::string token;
  facebook->LogInAskingFor({"public_profile"}, [&](const FacebookLoginAnswer& a) { token = a.accessToken; });
  ASSERT_TRUE(BackendRig::FramesUntil(p.t, [&] { return !token.empty(); }));
  EXPECT_TRUE(facebook->IsLoggedIn());
  p.client->SignInByFacebook(
      token, true, [&](const LoginResult& r) { p.seen.push_back("facebook " + r.playerId); }, p.Err("facebook"));
  p.Await(3);
  EXPECT_EQ(p.seen[2].rfind("facebook ", 0), 0u) << p.Seen();
}

// The bot from the first scene through a won level, as `brakmoor --bot` plays it: what the
// level settled is on the backend for anyone who reads the player.
TEST_P(BackendBehaviour, TheBotWinsALevelAndTheBackendKeepsWhatItSent) {
  test::TestDevice t(test::GameCatalog());
  std::string error;
  auto services = rig.Wire(t, &error);
  ASSERT_TRUE(services) << error;
  // Booted only after the services are wired, so the first scene already finds its backend.
  t.device->Boot();
  Bot::Options o;
  o.levels = 1;
  o.buyConsumables = false;
  Bot bot(*t.device, o);
  // The bot acts before each frame. The cap keeps a stuck bot from running forever: it would still
  // be Running, and the check below fails with its error.
  for (long i = 0; i < 200000 && bot.Step() == Bot::Status::Running; ++i) t.device->RunFrame();
  ASSERT_EQ(bot.status(), Bot::Status::Finished) << bot.error();
  const LevelReport& won = bot.reports().at(0);
  ASSERT_TRUE(won.won);

  // Read from the core itself under the device's identifier, so the values are what the backend
  // holds and not what the client remembers.
  auto login = rig.core().SignInByCustomIdentifier(t.device->app().deviceUniqueIdentifier(), false);
  ASSERT_TRUE(login.ok());
  auto stats = rig.core().ReadPlayerStatistics(login.value().sessionTicket);
  ASSERT_TRUE(stats.ok());
  std::map<std::string, int> values;
  // The lookups below give 0 for a statistic that is absent, so a level without headshots matches
  // whether or not a 0 was stored.
  for (const auto& v : stats.value().statistics) values[v.statisticName] = v.value;
  EXPECT_EQ(values["CampMissions"], 1);
  EXPECT_EQ(values["CampKills"], won.kills);
  EXPECT_EQ(values["CampHeadshots"], won.headshots);
  // At least the level's diamonds, since the balance may hold others besides.
  EXPECT_GE(values["Diamond"], won.diamonds);
  EXPECT_EQ(values["GameCounter"], 1);
}

// Runs every test above once on each backend kind, which is what holds the two to the same
// answers.
INSTANTIATE_TEST_SUITE_P(Both, BackendBehaviour, ::testing::Values(BackendKind::Embedded, BackendKind::Network),
                         test::BackendKindName);

}  // namespace
}  // namespace brakmoor
