// The bot in multiplayer, several devices in one process on the embedded services: from the
// menu through a default room, its lobby and its match to the results scene and back, with
// the backend and the mission board following each member's figures; through a custom room
// with teams; and the watchdog of a room that never fills.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <nlohmann/json.hpp>

#include "bot/match_bots.h"
#include "menu/player_inventory_ui.h"
#include "multiplayer/match/match_projectiles.h"
#include "multiplayer/match/multi_player_health.h"
#include "platform/ui/graphic.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor::test {
namespace {

TEST(MatchReportLine, OneLineForPeopleAndTheSameAsJson) {
  const std::vector<MatchReport> reports = {
      {0, "Room48213", "default", "", true, 1, 3, 1, 80, 95.234, 3.1004},
      {2, "Squad Room", "SQUAD", "SquadTeam2", false, 6, 0, 0, 10, 41.0, 0.5},
      {0, "Room7", "default", "", false, 2, 1, 0, 20, 30.0, 0.5, true},
  };
  EXPECT_EQ(ReportLine(reports[0]),
            "Room48213   default  won   rank 1  kills 3  headshots 1  damage 80  game 95.2 s  wall 3.10 s");
  EXPECT_EQ(ReportLine(reports[1]),
            "device 2  Squad Room  SQUAD    team SquadTeam2  lost  rank 6  kills 0  headshots 0  damage 10  game 41.0 s  "
            "wall 0.50 s");
  EXPECT_EQ(ReportLine(reports[2]),
            "Room7       default  lost  rank 2  kills 1  headshots 0  damage 20  game 30.0 s  wall 0.50 s  "
            "no winner (the last two killed each other)");
  const auto json = nlohmann::json::parse(ReportJson(reports));
  ASSERT_EQ(json.size(), 3u);
  EXPECT_FALSE(json[0].contains("noWinner"));
  EXPECT_EQ(json[2]["noWinner"], true);
  EXPECT_FALSE(json[0].contains("device"));
  EXPECT_FALSE(json[0].contains("team"));
  EXPECT_EQ(json[0]["room"], "Room48213");
  EXPECT_EQ(json[0]["mode"], "default");
  EXPECT_EQ(json[0]["result"], "won");
  EXPECT_EQ(json[0]["rank"], 1);
  EXPECT_EQ(json[0]["kills"], 3);
  EXPECT_EQ(json[0]["headshots"], 1);
  EXPECT_EQ(json[0]["damage"], 80);
  EXPECT_DOUBLE_EQ(json[0]["gameSeconds"].get<double>(), 95.23);
  EXPECT_DOUBLE_EQ(json[0]["wallSeconds"].get<double>(), 3.1);
  EXPECT_EQ(json[1]["device"], 2);
  EXPECT_EQ(json[1]["team"], "SquadTeam2");
  EXPECT_EQ(json[1]["result"], "lost");
}

TEST_F(MatchBots, ATeamTheRoomDoesNotHaveStopsTheBotWithTheTeamsItHas) {
  Bot::Options o;
  o.room = "Squad Room";
  o.roomMode = "SQUAD";
  o.team = 7;
  o.buyConsumables = false;
  Member& m = Add(o);
  EXPECT_FALSE(Run());
  EXPECT_EQ(m.bot->error(), "bot: team 7 is not a team of the SQUAD room Squad Room (1 to 5, 6 for the solo list)");
}

TEST_F(MatchBots, AHostWhoseRoomNeverFillsStopsWithWhatItWaitedFor) {
  Bot::Options o;
  o.room = "Lonely";
  o.roomSeconds = 10;
  o.buyConsumables = false;
  Member& m = Add(o);
  EXPECT_FALSE(Run());
  ASSERT_EQ(m.bot->status(), Bot::Status::Failed);
  EXPECT_EQ(m.bot->error(),
            "bot: the start of the match in Lonely: gave up after 10 s (last try: 1 of 5 members in the room)");
  EXPECT_EQ(m.rooms().ThisRoom()->name, "Lonely");  // it made the room it did not find
}

TEST_F(MatchBots, SixBotsPlayADefaultRoomMatchToTheResultsAndTheBackendKeepsTheirFigures) {
  Bot::Options o;
  o.buyConsumables = false;
  // Each a match, a win and 10 damage short of a multiplayer mission.
  const std::vector<Preset> near = {{"UpdateMulMatches", "multiplayerMatches", 59},
                                    {"UpdateMulWins", "multiplayerWins", 4},
                                    {"UpdateMulDamage", "multiplayerDamage", 490}};
  for (int i = 0; i < 6; ++i) Add(o, near);
  EXPECT_FALSE(Run()) << Errors();
  int winners = 0, losers = 0, kills = 0, noWinner = 0;
  for (auto& m : members) {
    ASSERT_EQ(m->bot->status(), Bot::Status::Finished) << Errors();
    ASSERT_EQ(m->bot->matchReports().size(), 1u);
    const MatchReport& r = m->bot->matchReports()[0];
    SCOPED_TRACE(ReportLine(r));
    EXPECT_EQ(r.room, members[0]->bot->matchReports()[0].room);
    EXPECT_EQ(r.mode, "default");
    EXPECT_EQ(r.rank, r.won ? 1 : 6) << "a member who dies ranks as the members the match began with";
    winners += r.won;
    losers += !r.won;
    kills += r.kills;
    noWinner += r.noWinner;
    // What the results scene showed is what the backend now holds.
    auto stats = Statistics(*m);
    EXPECT_EQ(stats["MultiplayerMatches"], 60);
    EXPECT_EQ(stats["MultiplayerWins"], 4 + r.won);
    EXPECT_EQ(stats["MultiplayerRank"], r.rank);
    EXPECT_EQ(stats["MultiplayerKills"], r.kills);
    EXPECT_EQ(stats["MultiplayerHeadshot"], r.headshots);
    EXPECT_EQ(stats["MultiplayerDamage"], 490 + r.damage);
    // The mission board of the menu it came back to judged them.
    DeviceScope scope(m->device());
    const auto& missions = m->device().world().FindFirstInWorld<PlayerInventoryUI>()->_mulMissionButton;
    auto shown = [&](int i) { return missions[static_cast<std::size_t>(i)].ButtonImage->sceneObject().activeFlag(); };
    EXPECT_TRUE(shown(0)) << "60 matches";
    EXPECT_EQ(shown(4), r.damage >= 10) << "500 damage";
    EXPECT_EQ(shown(10), r.won) << "5 wins";
    EXPECT_FALSE(shown(1)) << "50 kills";
  }
  // One winner, or none where the last two killed each other and both reports say so.
  if (noWinner > 0) {
    EXPECT_EQ(noWinner, 2);
    EXPECT_EQ(winners, 0);
  } else {
    EXPECT_EQ(winners, 1);
  }
  EXPECT_EQ(kills, losers) << "every member who died, died once, to one kill";
}

// The match avatars on a member's device (its own and the others' copies), by owner.
std::map<std::int32_t, SceneObject*> AvatarsOn(MatchBots::Member& m) {
  std::map<std::int32_t, SceneObject*> out;
  for (SceneObject* o : m.device().world().RootObjects())
    if (o->activeInScene() && o->FindComponent<MultiPlayerHealth>())
      if (auto info = m.rooms().InfoOf(*o)) out[info->ownerNumber] = o;
  return out;
}

TEST_F(MatchBots, SixBotsPlayASquadRoomMatchInTheTeamsTheyTookWhereTeammatesNeverHurtEachOther) {
  Bot::Options o;
  o.room = "Squad Room";
  o.roomMode = "SQUAD";
  o.startMembers = 6;
  o.buyConsumables = false;
  for (int i = 0; i < 6; ++i) {
    o.team = i < 3 ? 1 : 2;
    Add(o);
  }
  auto teamOf = [&](std::size_t i) { return std::string(i < 3 ? "SquadTeam1" : "SquadTeam2"); };
  // Once every device shows all six avatars: each shows the name above its teammates' avatars
  // only, and never above its own.
  ASSERT_TRUE(Run([&] {
    for (auto& m : members)
      if (m->Scene() != "PlayerRoom" || AvatarsOn(*m).size() != 6) return false;
    return true;
  })) << Errors();
  for (std::size_t i = 0; i < members.size(); ++i) {
    Member& m = *members[i];
    DeviceScope scope(m.device());
    const JoinedRoom& room = *m.rooms().ThisRoom();
    for (auto [owner, avatar] : AvatarsOn(m)) {
      const RoomMember* member = nullptr;
      for (const RoomMember& r : room.members)
        if (r.number == owner) member = &r;
      ASSERT_NE(member, nullptr);
      const bool own = owner == m.rooms().LocalMemberNumber();
      const bool teammate = StringProperty(member->properties, "Team") == teamOf(i);
      Transform* label = avatar->transform().Find("NameCanvas/PlayerTeamText");
      ASSERT_NE(label, nullptr);
      EXPECT_EQ(label->sceneObject().activeFlag(), teammate && !own) << "device " << i + 1 << ", member " << owner;
      if (teammate && !own) {
        EXPECT_EQ(label->sceneObject().FindComponent<Label>()->text, member->name);
      }
    }
  }
  EXPECT_FALSE(Run()) << Errors();
  std::map<std::string, int> killsBy, deathsIn;
  for (std::size_t i = 0; i < members.size(); ++i) {
    ASSERT_EQ(members[i]->bot->status(), Bot::Status::Finished) << Errors();
    ASSERT_EQ(members[i]->bot->matchReports().size(), 1u);
    const MatchReport& r = members[i]->bot->matchReports()[0];
    SCOPED_TRACE(ReportLine(r));
    EXPECT_EQ(r.room, "Squad Room");
    EXPECT_EQ(r.mode, "SQUAD");
    EXPECT_EQ(r.team, teamOf(i));
    killsBy[r.team] += r.kills;
    deathsIn[r.team] += !r.won;
  }
  EXPECT_EQ(killsBy["SquadTeam1"], deathsIn["SquadTeam2"]) << "every death is an opponent's kill";
  EXPECT_EQ(killsBy["SquadTeam2"], deathsIn["SquadTeam1"]);
  EXPECT_GT(deathsIn["SquadTeam1"] + deathsIn["SquadTeam2"], 0);
}

}  // namespace
}  // namespace brakmoor::test

namespace brakmoor::test {
namespace {

// Four matches of three bots: the first is not played again as the fourth (each match's
// moves are drawn afresh), and every bot finishes.
TEST_F(MatchBots, EveryMatchOfARunIsAGameOfItsOwn) {
  Bot::Options o;
  o.buyConsumables = false;
  o.matches = 4;
  for (int i = 0; i < 3; ++i) Add(o);
  EXPECT_FALSE(Run()) << Errors();
  std::map<std::string, std::string> games;  // room: what each device did in it
  for (auto& m : members) {
    ASSERT_EQ(m->bot->status(), Bot::Status::Finished) << Errors();
    for (const MatchReport& r : m->bot->matchReports()) {
      MatchReport figures = r;
      figures.room.clear();
      figures.wallSeconds = 0;
      games[r.room] += ReportLine(figures) + "\n";
    }
  }
  ASSERT_EQ(games.size(), 4u);
  std::set<std::string> distinct;
  for (const auto& [room, game] : games) EXPECT_TRUE(distinct.insert(game).second) << room << " replayed:\n" << game;
}

// The last bot short of its matches has nobody left to play with: it stops with a message
// a minute after it began to look, instead of making rooms for ever.
TEST_F(MatchBots, ABotThatFindsNoMatchStopsAfterAMinute) {
  Bot::Options o;
  o.buyConsumables = false;
  Add(o);
  Add(o);
  o.matches = 2;
  Member& last = Add(o);
  EXPECT_FALSE(Run()) << Errors();
  ASSERT_EQ(last.bot->status(), Bot::Status::Failed);
  EXPECT_EQ(last.bot->matchReports().size(), 1u);
  EXPECT_TRUE(std::regex_match(last.bot->error(), std::regex("bot: a match in a default room: none found in 60 s "
                                                                "\\([0-9]+ rooms tried, 1 of 2 matches played\\)")))
      << last.bot->error();
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(members[i]->bot->status(), Bot::Status::Finished) << Errors();
}

// Fresh accounts: each bot buys a gold pack, then one of every consumable, and in the match
// heals, throws and launches; a blast never hurts a teammate.
TEST_F(MatchBots, MatchBotsBuyConsumablesAndUseThemAndBlastsSpareTeammates) {
  Bot::Options o;
  o.room = "Blast Room";
  o.roomMode = "SQUAD";
  o.startMembers = 6;
  o.matches = 2;  // a margin: one match has shown each use so far
  for (int i = 0; i < 6; ++i) {
    o.team = i < 3 ? 1 : 2;
    Add(o);
  }
  std::set<std::string> seen;  // what any device showed at some frame
  std::map<Member*, std::int32_t> kits;  // medicine kits held in the match, as last seen
  EXPECT_FALSE(Run([&] {
    for (auto& m : members) {
      DeviceScope scope(m->device());
      const GameManager* hub = GameManager::Instance();
      if (m->Scene() != "PlayerRoom" || !hub) {
        kits.erase(m.get());
      } else {
        if (auto k = kits.find(m.get()); k != kits.end() && hub->medicineInitialize < k->second) seen.insert("heal");
        kits[m.get()] = hub->medicineInitialize;
      }
      World& w = m->device().world();
      if (w.FindFirstInWorld<MultiPlayerGrenadeExplosion>()) seen.insert("grenade blast");
      if (w.FindFirstInWorld<MultiPlayerBazookaExplosion>()) seen.insert("missile blast");
      if (w.FindFirstInWorld<MultiPlayerKnifeScript>()) seen.insert("knife");
    }
    return false;
  })) << Errors();
  std::map<std::string, int> killsBy, deathsIn;
  int bought = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    Member& m = *members[i];
    ASSERT_EQ(m.bot->status(), Bot::Status::Finished) << Errors();
    for (const LogLine& line : m.t->log().lines()) bought += line.text.starts_with("bot: bought a gold pack");
    for (const MatchReport& r : m.bot->matchReports()) {
      killsBy[r.team] += r.kills;
      deathsIn[r.team] += !r.won;
    }
  }
  EXPECT_EQ(bought, 6);
  for (const char* use : {"heal", "grenade blast", "missile blast", "knife"}) EXPECT_TRUE(seen.count(use)) << use;
  EXPECT_EQ(ErrorLines(), "") << "throws and blasts log no errors";
  EXPECT_EQ(killsBy["SquadTeam1"], deathsIn["SquadTeam2"]) << "every death is an opponent's kill";
  EXPECT_EQ(killsBy["SquadTeam2"], deathsIn["SquadTeam1"]);
}

TEST_F(MatchBots, SixBotsPlayTenDuoMatchesInThreeTeamsOfTwo) {
  Bot::Options o;
  o.room = "Duo Room";
  o.roomMode = "DUO";
  o.startMembers = 6;
  o.matches = 10;
  o.buyConsumables = false;
  for (int i = 0; i < 6; ++i) {
    o.team = i / 2 + 1;
    Add(o);
  }
  EXPECT_FALSE(Run({}, 4000000)) << Errors();
  for (std::size_t i = 0; i < members.size(); ++i) {
    ASSERT_EQ(members[i]->bot->status(), Bot::Status::Finished) << Errors();
    ASSERT_EQ(members[i]->bot->matchReports().size(), 10u);
    for (const MatchReport& r : members[i]->bot->matchReports())
      EXPECT_EQ(r.team, "DuoTeam" + std::to_string(i / 2 + 1));
  }
}

}  // namespace
}  // namespace brakmoor::test
