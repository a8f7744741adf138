// The bot in multiplayer, several devices in one process on the embedded services: from the
// menu through a default room, its lobby and its match to the results scene and back, or
// through a custom room with teams; and the watchdog of a room that never fills.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "bot/match_bots.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor::test {
namespace {

TEST(MatchReportLine, OneLineForPeopleAndTheSameAsJson) {
  const std::vector<MatchReport> reports = {
      {0, "Room48213", "default", "", true, 1, 3, 1, 80, 95.234, 3.1004},
      {2, "Squad Room", "SQUAD", "SquadTeam2", false, 6, 0, 0, 10, 41.0, 0.5},
  };
  EXPECT_EQ(ReportLine(reports[0]),
            "Room48213   default  won   rank 1  kills 3  headshots 1  damage 80  game 95.2 s  wall 3.10 s");
  EXPECT_EQ(ReportLine(reports[1]),
            "device 2  Squad Room  SQUAD    team SquadTeam2  lost  rank 6  kills 0  headshots 0  damage 10  game 41.0 s  "
            "wall 0.50 s");
  const auto json = nlohmann::json::parse(ReportJson(reports));
  ASSERT_EQ(json.size(), 2u);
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

TEST_F(MatchBots, SixBotsFindOneDefaultRoomAndReachItsMatch) {
  Bot::Options o;
  o.buyConsumables = false;
  for (int i = 0; i < 6; ++i) Add(o);
  ASSERT_TRUE(Run([&] {
    for (auto& m : members)
      if (m->Scene() != "PlayerRoom" || m->device().scenes().loading()) return false;
    return true;
  })) << Errors();
  const std::string room = members[0]->rooms().ThisRoom()->name;
  for (auto& m : members) {
    EXPECT_EQ(m->rooms().ThisRoom()->name, room);
    EXPECT_EQ(m->rooms().ThisRoom()->members.size(), 6u);
  }
}

TEST_F(MatchBots, SixBotsTakeTheirTeamsInASquadRoomAndItsHostStartsTheMatch) {
  Bot::Options o;
  o.room = "Squad Room";
  o.roomMode = "SQUAD";
  o.startMembers = 6;
  o.buyConsumables = false;
  for (int i = 0; i < 6; ++i) {
    o.team = i < 3 ? 1 : 2;
    Add(o);
  }
  ASSERT_TRUE(Run([&] {
    for (auto& m : members)
      if (m->Scene() != "PlayerRoom" || m->device().scenes().loading()) return false;
    return true;
  })) << Errors();
  for (std::size_t i = 0; i < members.size(); ++i) {
    const JoinedRoom* room = members[i]->rooms().ThisRoom();
    ASSERT_NE(room, nullptr);
    EXPECT_EQ(room->name, "Squad Room");
    for (const RoomMember& member : room->members)
      if (member.isLocal) {
        EXPECT_EQ(StringProperty(member.properties, "Team").value_or(""), i < 3 ? "SquadTeam1" : "SquadTeam2") << i;
      }
  }
}

}  // namespace
}  // namespace brakmoor::test
