// Server functions set statistics; reads return them; events are recorded; everything
// acknowledged is on disk, across a reopen and across a crash of the process.

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <set>
#include <tuple>

#include "services/backend/functions.h"
#include "services/backend/sqlite_storage.h"
#include "services/backend_fixture.h"

namespace brakmoor {
namespace {

// The parameter from GetParam() goes straight to BackendFixture, so one test body runs against
// each store that BOTH_STORES names at the end of the file.
struct BackendFunctions : test::StoreTest {};

// One player makes all the calls, so its statistics pile up from case to case. Each case therefore
// looks its own statistic up by name and does not rely on the size or position of the list.
TEST_P(BackendFunctions, UpdateFunctionsSetTheirStatisticAndSayWhatTheySet) {
  // Rows transcribed from the vocabulary, across its groups.
  struct Case {
    // The three names can't be derived from one another: UpdateSingleMultiPlayer takes
    // playerCounting and writes VISITSingleMultiPlayer. That is why each row spells out all three.
    const char* function;
    const char* member;
    const char* statistic;
  };
  const Case cases[] = {
      {"UpdateGoldAmount", "goldAmount", "Gold"},
      {"UpdateMedicineAmount", "medicineAmount", "Medicine"},
      {"UpdateSwatGuy", "swatGuy", "SwatGuy"},
      {"UpdateCampBazookaKills", "campBazookaKills", "CampBazookaKills"},
      {"UpdateSurvHeadshots", "survHeadshots", "SurvHeadshots"},
      {"UpdateMulRank", "multiplayerRank", "MultiplayerRank"},
      {"UpdateMulHeadshot", "multiplayerHeadshots", "MultiplayerHeadshot"},
      {"Updateak102Purchase", "ak102", "ak102purchase"},
      {"UpdatefnscarhPurchase", "fnscarh", "fnscarhpurchase"},
      {"UpdatemodernassaultriflePurchase", "modernassaultrifle", "modernassaultriflepurchase"},
      {"UpdateGameCounter", "gameCounter", "GameCounter"},
      {"UpdateSingleMultiPlayer", "playerCounting", "VISITSingleMultiPlayer"},
      {"UpdateCampaignSurvivalClicked", "clicked", "VISITCampaignSurvivalClicked"},
      {"UpdateInsideCampaignSurvival", "inside", "VISITInsideCampaignSurvival"},
  };
  test::BackendFixture f{GetParam()};
  const std::string t = f.Ticket("device");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.function);
    // For the first row this builds {"goldAmount":41}.
    auto r = f.Call(t, c.function, std::string("{\"") + c.member + "\":41}");
    ASSERT_TRUE(r.ok()) << r.error().report;
    // functionResult is optional and is dereferenced on the next line, so a missing one has to end
    // the test here.
    ASSERT_TRUE(r.value().functionResult.has_value());
    const auto& message = (*r.value().functionResult)["messageValue"];
    ASSERT_TRUE(message.is_string());
    // Only the statistic's name is looked for, which leaves the rest of the message free to
    // change.
    EXPECT_NE(message.get<std::string>().find(c.statistic), std::string::npos);
    auto stats = f.core->ReadPlayerStatistics(t).value().statistics;
    auto it = std::find_if(stats.begin(), stats.end(), [&](auto& s) { return s.statisticName == c.statistic; });
    // A fatal check, because the iterator is dereferenced next and end() must not be.
    ASSERT_NE(it, stats.end());
    EXPECT_EQ(it->value, 41);
  }
}

// Walks the function table itself, so a newly added SetStatistic entry is covered without touching
// this test.
TEST_P(BackendFunctions, EveryUpdateFunctionWritesAStatisticOfItsOwn) {
  test::BackendFixture f{GetParam()};
  const std::string t = f.Ticket("device");
  std::set<std::string> written;
  for (const auto& fn : backend::ServerFunctions()) {
    if (fn.kind != backend::FunctionKind::SetStatistic) continue;
    SCOPED_TRACE(std::string(fn.name));
    EXPECT_TRUE(fn.name.starts_with("Update"));
    // The table's argument name serves as the JSON member, so an entry whose argument differs from
    // what its function reads shows up here.
    f.Set(t, std::string(fn.name), std::string(fn.argument), 1);
    // insert() reports false in second when the name is already in the set, which is how two
    // entries sharing a statistic are caught.
    EXPECT_TRUE(written.insert(std::string(fn.statistic)).second) << "two functions write " << fn.statistic;
  }
  // Compares what the table promises with what was stored. A function that stored nothing, or
  // wrote over another's statistic, would leave the player with fewer statistics than names in the
  // set.
  EXPECT_EQ(f.core->ReadPlayerStatistics(t).value().statistics.size(), written.size());
}

TEST_P(BackendFunctions, StatisticsReadBackInNameOrderWithTheLastValueAndTheInt32Extremes) {
  test::BackendFixture f{GetParam()};
  const std::string t = f.Ticket("device");
  EXPECT_EQ(f.Stats(t), "");  // a new player has none
  f.Set(t, "UpdateSwat", "swat", 1);
  f.Set(t, "UpdateGoldAmount", "goldAmount", 5);
  // A second write replaces the first: 5 is gone afterwards, and adding the two would not fit in
  // 32 bits.
  f.Set(t, "UpdateGoldAmount", "goldAmount", 2147483647);
  // The LL suffix makes the literal 64 bits wide before it is negated, since 2147483648 itself
  // does not fit a 32-bit int.
  f.Set(t, "UpdateDiamondAmount", "diamondAmount", -2147483648LL);
  // A zero that was set is still a statistic and is listed, unlike one that was never written.
  f.Set(t, "UpdateCampKills", "campKills", 0);
  // The writes went Swat, Gold, Diamond, CampKills, so this order can only come from sorting by
  // name.
  EXPECT_EQ(f.Stats(t), "CampKills=0 Diamond=-2147483648 Gold=2147483647 Swat=1");
}

TEST_P(BackendFunctions, OtherPlayerStatisticsCarryTheFiveTotalsWithAbsentOnesZero) {
  test::BackendFixture f{GetParam()};
  const std::string me = f.Ticket("me");
  const std::string friendTicket = f.Ticket("friend");
  f.Set(friendTicket, "UpdateMulMatches", "multiplayerMatches", 12);
  f.Set(friendTicket, "UpdateMulKills", "multiplayerKills", 40);
  f.Set(friendTicket, "UpdateMulHeadshot", "multiplayerHeadshots", 7);
  f.Set(friendTicket, "UpdateGoldAmount", "goldAmount", 999);  // not part of the answer
  // The raw string ends inside an open quote; the player id follows and "\"}" closes both the
  // string and the object.
  auto r = f.Call(me, "GetOtherPlayerStatistics", R"({"otherPlayerID":")" + f.PlayerId("friend") + "\"}");
  ASSERT_TRUE(r.ok()) << r.error().report;
  // Parsed JSON is compared, so member order and spacing don't matter. Wins and damage were never
  // set for the friend and must appear as 0 instead of being left out.
  EXPECT_EQ(*r.value().functionResult,
            nlohmann::json::parse(R"({"matches":12,"wins":0,"kills":40,"damage":0,"headshot":7})"));
}

TEST_P(BackendFunctions, EventsAreRecordedOnlyForCallsThatAskAndWorked) {
  test::BackendFixture f{GetParam()};
  const std::string t = f.Ticket("device");
  const std::string id = f.PlayerId("device");
  // A fixed clock lets the event's timestamp be compared exactly further down.
  f.now = 1'700'000'123'456;
  // The spaces are deliberate: the recorded argument is expected as {"knifeAmount":6}, without
  // them.
  ASSERT_TRUE(f.Call(t, "UpdateKnifeAmount", R"({ "knifeAmount" : 6 })", true).ok());
  ASSERT_TRUE(f.Call(t, "UpdateKnifeAmount", R"({"knifeAmount":7})", false).ok());
  // Asks for an event but passes the number as a string, so the call fails and must leave no event
  // behind.
  ASSERT_FALSE(f.Call(t, "UpdateKnifeAmount", R"({"knifeAmount":"8"})", true).ok());

  auto storage = f.OpenStorage(true);
  ASSERT_TRUE(storage);
  auto player = storage->PlayerById(id);
  ASSERT_TRUE(player);
  // Events are looked up by the player's database row, not by the public player id, hence the
  // PlayerById step before it.
  const auto events = storage->Events(player->row);
  // One event out of three calls: the second did not ask for one and the third did not work.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].function, "UpdateKnifeAmount");
  EXPECT_EQ(events[0].argument, R"({"knifeAmount":6})");
  EXPECT_EQ(events[0].createdAtMs, 1'700'000'123'456);
}

// Batches, as the server's database thread commits them: many calls in one transaction.
struct BackendBatches : test::StoreTest {};

// The trailing true asks for an event on every row, which lets a test count the calls that were
// kept.
std::vector<backend::FunctionCall> Calls(std::initializer_list<std::tuple<std::string, const char*, std::string>> rows) {
  std::vector<backend::FunctionCall> out;
  for (const auto& [ticket, function, argument] : rows) out.push_back({ticket, function, argument, true});
  return out;
}

// Good and bad calls of two players are mixed, so a failure must neither undo its neighbours nor
// shift the position of their outcomes.
TEST_P(BackendBatches, EachCallHasItsOwnOutcomeAndOnlyTheCallsThatWorkedAreKept) {
  test::BackendFixture f{GetParam()};
  const std::string a = f.Ticket("device-a"), b = f.Ticket("device-b");
  const auto calls = Calls({{a, "UpdateGoldAmount", R"({"goldAmount":5})"},
                            {a, "UpdateGoldAmount", R"({"goldAmount":"six"})"},
                            {"no-such-ticket", "UpdateGoldAmount", R"({"goldAmount":1})"},
                            {b, "UpdateMulKills", R"({"multiplayerKills":3})"},
                            {a, "UpdateGoldAmount", R"({"goldAmount":6})"}});
  const auto out = f.core->ExecuteFunctions(calls);
  // Outcomes are matched to calls by index, so the sizes must agree before indexing.
  ASSERT_EQ(out.size(), calls.size());
  EXPECT_TRUE(out[0].ok() && out[3].ok() && out[4].ok());
  EXPECT_EQ(out[1].error().code, BackendErrorCode::InvalidRequest);
  EXPECT_EQ(out[2].error().code, BackendErrorCode::NotSignedIn);
  // The calls apply in order: 5, then the refused "six", then 6, which is the value left.
  EXPECT_EQ(f.Stats(a), "Gold=6");
  EXPECT_EQ(f.Stats(b), "MultiplayerKills=3");
  auto storage = f.OpenStorage(true);
  ASSERT_TRUE(storage);
  // device-a made three calls and one was refused, so two events remain.
  EXPECT_EQ(storage->Events(storage->PlayerById(f.PlayerId("device-a"))->row).size(), 2u);
}

TEST_P(BackendBatches, AStorageFailureInsideABatchNeverLeavesAnAnswerThatIsNotTrue) {
  test::BackendFixture f{GetParam()};
  const std::string a = f.Ticket("device-a"), b = f.Ticket("device-b");
  // B's account is taken away behind the core's back: its ticket still works, its write cannot.
  const std::string gone = f.PlayerId("device-b");
  // Identities go first: their subquery finds the player through the players row that the second
  // statement removes.
  f.ExecBehind("DELETE FROM identities WHERE player = (SELECT id FROM players WHERE player_id = '" + gone +
               "'); DELETE FROM players WHERE player_id = '" + gone + "'");
  // The failing call sits between two calls of the other player, so both the work done before the
  // failure and the work after it are put to the test.
  const auto out = f.core->ExecuteFunctions(Calls({{a, "UpdateGoldAmount", R"({"goldAmount":7})"},
                                                   {b, "UpdateMulKills", R"({"multiplayerKills":9})"},
                                                   {a, "UpdateMulKills", R"({"multiplayerKills":2})"}}));
  ASSERT_EQ(out.size(), 3u);
  ASSERT_FALSE(out[1].ok());
  EXPECT_EQ(out[1].error().code, BackendErrorCode::ServiceUnavailable);
  // What was answered as done is in the database, and nothing else is.
  std::string expected;
  // The expected text is built from the answers, so it is either "Gold=7 MultiplayerKills=2" or
  // empty once the last check of this test holds too. The test accepts both outcomes but not a mix
  // of answer and data.
  if (out[0].ok()) expected += "Gold=7";
  if (out[2].ok()) expected += std::string(expected.empty() ? "" : " ") + "MultiplayerKills=2";
  EXPECT_EQ(f.Stats(a), expected);
  EXPECT_EQ(out[0].ok(), out[2].ok()) << "the calls of one player that worked stand or fall together";
}

struct BackendReopened : test::StoreTest {};

TEST_P(BackendReopened, StatisticsAndAccountsSurviveClosingAndReopening) {
  test::BackendFixture f{GetParam()};
  const std::string t = f.Ticket("device");
  const std::string id = f.PlayerId("device");
  ASSERT_TRUE(f.core->UpdateDisplayName(t, "Keeper").ok());
  f.Set(t, "UpdateGoldAmount", "goldAmount", 250);
  f.Set(t, "UpdateMulKills", "multiplayerKills", 17);

  f.Open();  // closes the old core first
  // The failed read comes back from Stats as text, so the whole error message is compared in one
  // go.
  EXPECT_EQ(f.Stats(t),
            "error: ReadPlayerStatistics failed (NotSignedIn): the call carries no valid session ticket; "
            "sign in first");  // tickets belong to the process that issued them
  auto again = f.core->SignInByCustomIdentifier("device", false);
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(again.value().login.playerId, id);
  EXPECT_EQ(again.value().login.displayName, "Keeper");
  // Together with the equal player id this shows that the stored account was found and not made
  // anew.
  EXPECT_FALSE(again.value().login.newlyCreated);
  EXPECT_EQ(f.Stats(again.value().sessionTicket), "Gold=250 MultiplayerKills=17");
}

TEST(BackendPersistence, AnAcknowledgedUpdateSurvivesAKilledProcess) {
  test::BackendFixture f;
  // Closed before the fork, because an SQLite connection must not be carried over into a child
  // process.
  f.core.reset();
  int ack[2];
  ASSERT_EQ(::pipe(ack), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child uses no test macros: a failure recorded here would stay in the child's copy of the
  // test state. It reports through the pipe instead.
  if (child == 0) {
    std::string error;
    auto core = backend::Backend::Open(f.Options(), &error);
    auto login = core->SignInByCustomIdentifier("device", true);
    auto r = core->CallServerFunction(login.value().sessionTicket, "UpdateDiamondAmount", R"({"diamondAmount":77})", true);
    const char byte = r.ok() ? 'y' : 'n';
    // The result is kept in a variable because some C libraries warn when that of write() is
    // dropped.
    [[maybe_unused]] auto written = ::write(ack[1], &byte, 1);
    ::pause();  // killed here, with the database still open and nothing closed
    ::_exit(0);
  }
  char byte = 0;
  // Blocks until the child has its answer, so the kill can't come before the update was
  // acknowledged.
  ASSERT_EQ(::read(ack[0], &byte, 1), 1);
  ::kill(child, SIGKILL);
  // Waiting for the child makes sure it has really ended, and its file locks with it, before the
  // database is opened again.
  int status = 0;
  ::waitpid(child, &status, 0);
  ::close(ack[0]);
  ::close(ack[1]);
  // Checked only after the child is killed and the pipe closed, so a failure here leaves no paused
  // process behind.
  ASSERT_EQ(byte, 'y');

  f.Open();
  auto login = f.core->SignInByCustomIdentifier("device", false);
  ASSERT_TRUE(login.ok());
  EXPECT_EQ(f.Stats(login.value().sessionTicket), "Diamond=77");
}

TEST(BackendPersistence, AnOlderSchemaIsMigratedWithItsDataKept) {
  test::BackendFixture f;
  // Starts from a database at schema version 1, so the data below is written under the old layout.
  f.OpenEmpty(1);
  const std::string t = f.Ticket("veteran");
  const std::string id = f.PlayerId("veteran");
  f.Set(t, "UpdateCampKills", "campKills", 5);
  // Display names and friends arrived with version 2.
  EXPECT_EQ(f.core->UpdateDisplayName(t, "Veteran").error().code, BackendErrorCode::ServiceUnavailable);

  // Opening the same folder again brings the schema up to date; the account and statistic written
  // before must still be there.
  f.Open();
  auto login = f.core->SignInByCustomIdentifier("veteran", false);
  ASSERT_TRUE(login.ok());
  EXPECT_EQ(login.value().login.playerId, id);
  EXPECT_EQ(f.Stats(login.value().sessionTicket), "CampKills=5");
  EXPECT_TRUE(f.core->UpdateDisplayName(login.value().sessionTicket, "Veteran").ok());

  std::string error;
  auto storage = backend::Storage::Open({f.dir.path() / "backend.sqlite3", true}, &error);
  ASSERT_TRUE(storage) << error;
  // Compared with the constant, so the test keeps its meaning when another schema version is
  // added.
  EXPECT_EQ(storage->schemaVersion(), backend::SqliteStorage::kLatestSchema);
}

TEST(BackendPersistence, ADatabaseOfANewerSchemaIsRefused) {
  test::BackendFixture f;
  // The fixture's core is closed first, so the raw connection below has the database to itself.
  f.core.reset();
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((f.dir.path() / "backend.sqlite3").c_str(), &db), SQLITE_OK);
  // SQLite keeps user_version in the database file, and the refusal expected below quotes this 99
  // as the schema version.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
  std::string error;
  EXPECT_FALSE(backend::Backend::Open(f.Options(), &error));
  EXPECT_NE(error.find("schema version 99, newer than this build knows"), std::string::npos) << error;
}

TEST(BackendPersistence, TheDatabaseRunsInWalMode) {
  test::BackendFixture f;
  sqlite3* db = nullptr;
  // WAL mode is recorded in the database file, so a separate read-only connection can see what the
  // core chose.
  ASSERT_EQ(sqlite3_open_v2((f.dir.path() / "backend.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &st, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  // The text belongs to the statement and is gone after finalize, so it is compared first.
  EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "wal");
  sqlite3_finalize(st);
  sqlite3_close(db);
}

TEST(BackendPersistence, TwoConnectionsTakeTurnsWritingAndTheLogStaysBounded) {
  // Two cores on one database, as two game processes or a server's two connections are.
  // Each turn also reads the other player through lookups that stop at their first row.
  test::BackendFixture f;
  std::string error;
  auto other = backend::Backend::Open(f.Options(), &error);
  ASSERT_TRUE(other) << error;
  backend::Backend* cores[] = {f.core.get(), other.get()};
  std::string tickets[2], ids[2];
  for (int c = 0; c < 2; ++c) {
    auto r = cores[c]->SignInByCustomIdentifier("device-" + std::to_string(c), true);
    ASSERT_TRUE(r.ok()) << r.error().report;
    tickets[c] = r.value().sessionTicket;
    ids[c] = r.value().login.playerId;
  }
  constexpr int kWrites = 1000;
  std::uintmax_t largestLog = 0;
  // Core 0 writes the even numbers and core 1 the odd ones, each for its own player.
  for (int i = 0; i < kWrites; ++i) {
    const int c = i % 2;
    auto w = cores[c]->CallServerFunction(tickets[c], "UpdateMulKills", "{\"multiplayerKills\":" + std::to_string(i) + "}",
                                       true);
    ASSERT_TRUE(w.ok()) << "write " << i << ": " << w.error().report;
    auto r = cores[c]->CallServerFunction(tickets[c], "GetOtherPlayerStatistics",
                                       R"({"otherPlayerID":")" + ids[1 - c] + "\"}", false);
    ASSERT_TRUE(r.ok()) << "read " << i << ": " << r.error().report;
    // On turn i the other player last wrote i - 1: on turn 1, core 1 reads 0 from player 0. On
    // turn 0 the other player has no value yet, so that turn is skipped.
    if (i > 0) {
      EXPECT_EQ((*r.value().functionResult)["kills"], i - 1);
    }
    // With an error_code, file_size does not throw; on failure it returns the largest uintmax_t,
    // which would break the size limit at the end.
    std::error_code ec;
    largestLog = std::max<std::uintmax_t>(largestLog,
                                          std::filesystem::file_size(f.dir.path() / "backend.sqlite3-wal", ec));
  }
  for (int c = 0; c < 2; ++c) {
    auto r = cores[c]->ReadPlayerStatistics(tickets[c]);
    ASSERT_TRUE(r.ok()) << r.error().report;
    ASSERT_EQ(r.value().statistics.size(), 1u);
    // The last turns are 998 by core 0 and 999 by core 1, hence 1000 - 2 + c.
    EXPECT_EQ(r.value().statistics[0].value, kWrites - 2 + c);
  }
  const std::string committed = f.Fingerprint();
  // One line per row gives 1006. The writes ask for an event and the reads do not, so the events
  // number kWrites.
  EXPECT_EQ(std::count(committed.begin(), committed.end(), '\n'), 2 + 2 + 2 + kWrites) << "players, identities, statistics, events";
  // 5u << 20 is 5 MiB, measured against the largest size seen after any turn and not just the
  // final one.
  EXPECT_LE(largestLog, 5u << 20) << "the log must be checkpointed as it grows";
}

// The BackendPersistence tests are plain TESTs without a parameter, so they need no line here.
BOTH_STORES(BackendFunctions);
BOTH_STORES(BackendReopened);
BOTH_STORES(BackendBatches);

}  // namespace
}  // namespace brakmoor
