// Teams in custom DUO and SQUAD rooms: first-fit placement when joining, a member moving
// itself after its random wait, full teams refusing it, the check that sends a mover to the
// solo list while any team is over-full; and the two rules every match piece applies to
// "Team" values (teammates, name labels).

#include "multiplayer/team_rules.h"
#include "support/menu_phones.h"

namespace brakmoor::test {
namespace {

PropertyTable Team(const std::string& team) { return {{"Team", team}}; }

TEST(TeamRules, TeammatesShareATeamTextAndMembersWithoutOneNeverDo) {
  const PropertyTable none;
  struct Case {
    const char* what;
    const PropertyTable* victim;
    const PropertyTable* attacker;
    bool teammates;
  };
  const PropertyTable duo3 = Team("DuoTeam3"), duo4 = Team("DuoTeam4"), solo = Team("SoloInDuoTeam"),
                      squad1 = Team("SquadTeam1");
  const Case cases[] = {
      {"default room: no teams", &none, &none, false},
      {"own grenade in a default room", &none, &none, false},
      {"no tables known", nullptr, nullptr, false},
      {"same duo team", &duo3, &duo3, true},
      {"different duo teams", &duo3, &duo4, false},
      {"both in the solo list", &solo, &solo, true},
      {"team against no team", &squad1, &none, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Teammates(c.victim, c.attacker), c.teammates) << c.what;
}

TEST(TeamRules, NameLabelsShowOnlyBetweenTeammatesOutsideTheSoloLists) {
  const PropertyTable defaultRoom{{"DefaultRoomModeKey", std::string("DefaultRoomModeValue")}};
  const PropertyTable soloRoom{{"CustomRoomMode", std::string("CRMM1")}, {"Player Mode", std::string("SOLO")}};
  const PropertyTable duoRoom{{"CustomRoomMode", std::string("CRMM1")}, {"Player Mode", std::string("DUO")}};
  const PropertyTable none, duo2 = Team("DuoTeam2"), duo5 = Team("DuoTeam5"), solo = Team("SoloInDuoTeam");
  struct Case {
    const char* what;
    TeamLabelView view;
    bool shown;
  };
  const Case cases[] = {
      {"default room", {defaultRoom, &duo2, duo2, false, AvatarScene::Lobby}, false},
      {"solo room in the match", {soloRoom, &none, none, false, AvatarScene::Match}, false},
      {"teammate in the match", {duoRoom, &duo2, duo2, false, AvatarScene::Match}, true},
      {"teammate in the lobby", {duoRoom, &duo2, duo2, false, AvatarScene::Lobby}, true},
      {"own avatar in the match", {duoRoom, &duo2, duo2, true, AvatarScene::Match}, false},
      {"other team", {duoRoom, &duo5, duo2, false, AvatarScene::Match}, false},
      {"owner in the solo list", {duoRoom, &solo, solo, false, AvatarScene::Match}, false},
      {"owner without a team", {duoRoom, &none, duo2, false, AvatarScene::Match}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ShowsTeamLabel(c.view), c.shown) << c.what;
}

// One mode's buttons and lists as the room panel shows them.
struct TeamModeCase {
  int modeButton;           // 1 DUO, 2 SQUAD on the create panel
  std::string prefix;       // team values
  std::string solo;         // the solo list's value
  std::string soloButton;
  std::size_t rows;         // the team's size: it takes a member while its list holds fewer
};

void PrintTo(const TeamModeCase& m, std::ostream* os) { *os << m.prefix; }

class TeamMoves : public MenuPhones, public ::testing::WithParamInterface<TeamModeCase> {
 protected:
  static std::optional<std::string> TeamOf(Phone& p) {
    return StringProperty(p.client().LocalMemberProperties(), "Team");
  }
  SceneObject& List(Phone& p, int team) {
    const TeamModeCase& m = GetParam();
    return p.Object(m.prefix + std::to_string(team) + "Content");
  }
  static Transform* RowParent(Phone& p, std::int32_t number) {
    auto it = p.Rooms().playerListEntries.find(number);
    return it == p.Rooms().playerListEntries.end() || !it->second ? nullptr : it->second->transform().parent();
  }
  // Waits out the random move (at most 3 s) and the loader.
  bool MoveDone(Phone& p) { return Until([&] { return !p.Active("ChangeRoomScreenLoader"); }, 60 * 4); }
};

TEST_P(TeamMoves, AMemberMovesItselfAfterItsWaitAndAFullTeamSendsMoversToTheSoloList) {
  const TeamModeCase& m = GetParam();
  Phone& host = AddPhone();
  Phone& guest = AddPhone();
  CreateCustomRoom(host, "Teams", 0, m.modeButton);
  ASSERT_TRUE(Until([&] { return TeamOf(host) == m.prefix + "1"; }));
  JoinFromList(guest, "Teams");
  // The joiner places everyone first fit in its own empty lists: both in team 1.
  ASSERT_TRUE(Until([&] { return TeamOf(guest) == m.prefix + "1" && Members(host) == 2; }));
  Frames(3);

  guest.Tap(m.prefix + "4Button");
  Frames(1);
  EXPECT_TRUE(guest.Active("ChangeRoomScreenLoader"));
  ASSERT_TRUE(MoveDone(guest));
  ASSERT_TRUE(Until([&] { return TeamOf(guest) == m.prefix + "4" && RowParent(host, 2) == &List(host, 4).transform(); }));
  EXPECT_EQ(RowParent(guest, 2), &List(guest, 4).transform());

  // A list the scene itself fills past the limit: moving there changes nothing, and the check
  // 3 s after the move finds that team over-full and sends the mover to the solo list.
  for (std::size_t i = 0; i <= m.rows; ++i) guest.world().CreateObject("Filler", &List(guest, 2));
  guest.Tap(m.prefix + "2Button");
  Frames(1);
  ASSERT_TRUE(MoveDone(guest));
  EXPECT_EQ(TeamOf(guest), m.prefix + "4");
  Frames(60 * 3 - 10);
  EXPECT_EQ(TeamOf(guest), m.prefix + "4");
  ASSERT_TRUE(Until([&] { return TeamOf(guest) == m.solo; }, 30));
  const char* soloList = m.modeButton == 1 ? "SoloTeamInDuoContent" : "SoloInSquadTeamContent";
  EXPECT_TRUE(Until([&] { return RowParent(host, 2) == &host.Object(soloList).transform(); }));
}

// First fit never puts more members in a team than its size: in DUO the third member goes to
// the second team, in SQUAD the fifth.
TEST_P(TeamMoves, AFullTeamTakesNoMoreMembers) {
  const TeamModeCase& m = GetParam();
  Phone& host = AddPhone();
  CreateCustomRoom(host, "Full", 2, m.modeButton);
  std::vector<Phone*> joined{&host};
  for (std::size_t i = 1; i <= m.rows; ++i) {
    Phone& p = AddPhone();
    JoinFromList(p, "Full");
    joined.push_back(&p);
    ASSERT_TRUE(Until([&] { return Members(host) == joined.size() && TeamOf(p); }));
  }
  Frames(5);
  Phone& last = *joined.back();
  EXPECT_EQ(TeamOf(last), m.prefix + "2");
  EXPECT_EQ(List(last, 1).transform().childCount(), m.rows);
  EXPECT_EQ(RowParent(last, last.client().LocalMemberNumber()), &List(last, 2).transform());
  // Pressing the full team changes nothing.
  last.Tap(m.prefix + "1Button");
  Frames(1);
  ASSERT_TRUE(MoveDone(last));
  EXPECT_EQ(TeamOf(last), m.prefix + "2");
}

TEST_P(TeamMoves, TheSoloButtonAlwaysMovesToTheSoloList) {
  const TeamModeCase& m = GetParam();
  Phone& host = AddPhone();
  CreateCustomRoom(host, "Alone", 0, m.modeButton);
  ASSERT_TRUE(Until([&] { return TeamOf(host) == m.prefix + "1"; }));
  host.Tap(m.soloButton);
  Frames(1);
  ASSERT_TRUE(MoveDone(host));
  EXPECT_TRUE(Until([&] { return TeamOf(host) == m.solo; }, 10));
  Frames(60 * 3 + 5);  // nothing is over-full: the check leaves the choice alone
  EXPECT_EQ(TeamOf(host), m.solo);
}

INSTANTIATE_TEST_SUITE_P(Modes, TeamMoves,
                         ::testing::Values(TeamModeCase{1, "DuoTeam", "SoloInDuoTeam", "SoloInDuoButton", 2},
                                           TeamModeCase{2, "SquadTeam", "SoloInSquadTeam", "SoloInSquadButton", 4}),
                         [](const auto& info) { return info.param.modeButton == 1 ? "Duo" : "Squad"; });

}  // namespace
}  // namespace brakmoor::test
