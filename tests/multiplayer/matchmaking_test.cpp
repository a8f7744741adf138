// Matchmaking in the menu, played with several devices in one process on the embedded room
// service: default rooms, custom rooms from the list and the search, refusals, the room
// panel's host hand-over and the start controls.

#include "multiplayer/room_list_entry_initializer.h"
#include "platform/random.h"
#include "platform/ui/ui_rect.h"
#include "support/menu_phones.h"

namespace brakmoor::test {
namespace {

using Matchmaking = MenuPhones;

// The room panel's member rows as drawn, by member number: each must have a place of its own,
// one below the other from the list's top.
void ExpectRowsStacked(Phone& p, std::size_t members) {
  // A failed ASSERT here returns from this helper only; the calling test carries on with its next
  // line.
  ASSERT_EQ(p.Rooms().playerListEntries.size(), members);
  ScreenRect list;
  ASSERT_TRUE(ScreenRectOf(p.Object("SoloPlayerListContentView"), &list));
  // Screen y grows upwards, so yMax is a row's top edge. The extra 1 lets the first row sit flush
  // with the list's top; after that the limit is the previous row's bottom. With a list top of 500
  // the first limit is 501, and a row spanning 460 to 498 makes the next limit 460.
  float above = list.yMax + 1;
  bool first = true;
  // The check needs the entries to be iterated in the order they are drawn, top row first.
  for (const auto& [number, row] : p.Rooms().playerListEntries) {
    ScreenRect r;
    ASSERT_TRUE(row && ScreenRectOf(*row, &r)) << number;
    EXPECT_LE(r.yMax, above) << "member " << number << " overlaps the row above it";
    EXPECT_GT(r.height(), 30) << number;
    EXPECT_GT(r.yMin, list.yMin) << "member " << number << " is inside the list";
    if (first) {
      EXPECT_GT(r.yMax, list.yMax - 40) << "the first row at the list's top";
    }
    first = false;
    above = r.yMin;
  }
}

TEST_F(Matchmaking, TwoDevicesMeetInOneDefaultRoomAndMoveToTheLobby) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  OpenMultiplayer(a);
  a.Tap("QuickMatchButton");
  // Entering a room takes frames, so this wait has to succeed before ThisRoom() is dereferenced
  // below.
  ASSERT_TRUE(Until([&] { return a.client().InRoom(); }));
  const JoinedRoom& room = *a.client().ThisRoom();
  // Searching backwards from position 0 can only match at the start, which makes this a prefix
  // test. The number then begins at index 4: "Room52" gives 52.
  EXPECT_EQ(room.name.rfind("Room", 0), 0u);
  const int number = std::stoi(room.name.substr(4));
  EXPECT_TRUE(number >= 1 && number <= 999999) << room.name;
  EXPECT_EQ(room.memberLimit, 20);
  EXPECT_TRUE(a.client().IsHost());
  EXPECT_EQ(IntProperty(a.client().LocalMemberProperties(), "Player"), 0);
  Frames(1);
  ASSERT_TRUE(a.Active("MatchmakingText"));
  EXPECT_TRUE(a.Active("CancelButton"));
  // The text is read as a number of seconds. Thirty frames must add about half a second, so the
  // test relies on frames of roughly 1/60 s.
  const float first = std::stof(a.Text("MatchmakingText"));
  Frames(30);
  EXPECT_NEAR(std::stof(a.Text("MatchmakingText")) - first, 0.5f, 0.05f);

  OpenMultiplayer(b);
  b.Tap("QuickMatchButton");
  // Two members are enough to leave the menu, although the room would hold 20. Both devices must
  // change scene, not just the host.
  ASSERT_TRUE(Until([&] { return a.Scene() == "PlayersLobby" && b.Scene() == "PlayersLobby"; }));
  EXPECT_EQ(b.client().ThisRoom()->name, room.name);
  EXPECT_EQ(b.client().LocalMemberNumber(), 2);
}

TEST_F(Matchmaking, CancelLeavesTheDefaultRoom) {
  Phone& a = AddPhone();
  OpenMultiplayer(a);
  a.Tap("QuickMatchButton");
  ASSERT_TRUE(Until([&] { return a.client().InRoom(); }));
  Frames(2);
  a.Tap("CancelButton");
  ASSERT_TRUE(Until([&] { return !a.client().InRoom(); }));
  Frames(1);
  EXPECT_FALSE(a.Active("MatchmakingText"));
  // Hiding the text is not enough: the counter behind it must be back at zero too.
  EXPECT_EQ(a.Rooms().matchmakingCounter, 0);
}

// A default room's drawn name that another room holds already: another name is drawn.
TEST_F(Matchmaking, ADefaultRoomWhoseDrawnNameIsTakenIsMadeUnderAnother) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  constexpr std::uint64_t kSeed = 7;
  // This generator repeats the draws b will make from the same seed. The range and the order of
  // the calls must match those of the menu, or the predicted names are wrong.
  Random draws;
  draws.Seed(kSeed);
  const std::string first = "Room" + std::to_string(draws.Range(1, 999999 + 1));
  const std::string second = "Room" + std::to_string(draws.Range(1, 999999 + 1));
  CreateCustomRoom(a, first);
  // Seeding comes just before the menu is opened, because any other draw by b before the room name
  // would shift the sequence.
  b.t->device->random().Seed(kSeed);
  OpenMultiplayer(b);
  b.Tap("QuickMatchButton");
  ASSERT_TRUE(Until([&] { return b.client().InRoom(); }));
  // Holding the second name shows that b neither joined a's custom room nor gave up after the
  // first name was refused.
  EXPECT_EQ(b.client().ThisRoom()->name, second);
  Frames(1);
  EXPECT_TRUE(b.Active("MatchmakingText")) << "waiting for a second member";
}

TEST_F(Matchmaking, ACustomRoomIsListedFoundJoinedAndRefusedWhenClosed) {
  Phone& host = AddPhone();
  Phone& guest = AddPhone();
  Phone& late = AddPhone();
  OpenMultiplayer(late);  // a default room is never listed among the custom rooms
  late.Tap("QuickMatchButton");
  ASSERT_TRUE(Until([&] { return late.client().InRoom(); }));

  // The last argument picks the mode: 1 gives the DUO room checked below, while the SOLO test
  // further down passes 0.
  CreateCustomRoom(host, "Den", 0, 1);
  EXPECT_EQ(host.Text("RoomName"), "ROOM NAME: Den");
  EXPECT_EQ(host.Text("playerMode"), "DUO");
  EXPECT_EQ(host.Text("RoomPlayer"), "PLAYERS: 1 / 5");
  EXPECT_TRUE(host.Active("RoomStartRequirement"));
  EXPECT_FALSE(host.Active("StartButton"));
  EXPECT_TRUE(host.Active("DuoScrollBar"));
  EXPECT_TRUE(Until([&] {  // first fit
    return StringProperty(host.client().LocalMemberProperties(), "Team") == std::optional<std::string>("DuoTeam1");
  }));

  OpenMultiplayer(guest);
  guest.Tap("CustomRoomsButton");
  ASSERT_TRUE(Until([&] { return Row(guest, "Den") != nullptr; }));
  // The room that late is still waiting in exists at this moment, so a count of one proves it was
  // left out of the list.
  EXPECT_EQ(guest.Rooms().roomListEntries.size(), 1u);
  SceneObject& row = *Row(guest, "Den");
  EXPECT_EQ(row.transform().Find("RoomNameText")->sceneObject().FindComponent<Label>()->text, "Den");
  EXPECT_EQ(row.transform().Find("PlayerModeText")->sceneObject().FindComponent<Label>()->text, "DUO");
  EXPECT_EQ(row.transform().Find("RoomPlayersText")->sceneObject().FindComponent<Label>()->text, "1 / 5");
  EXPECT_FALSE(guest.Active("CustomRoomNotAvailable"));

  guest.Tap("SearchRoomButton");
  Frames(1);
  // The first miss differs only in case, the second only by a trailing space.
  for (const char* miss : {"den", "Den "}) {  // exact name only
    guest.Type("RoomNameInputField", miss);
    guest.Tap("SearchButton");
    Frames(1);
    EXPECT_TRUE(guest.Active("SearchRoomNotAvailable")) << miss;
  }
  guest.Type("RoomNameInputField", "Den");
  guest.Tap("SearchButton");
  Frames(1);
  ASSERT_EQ(guest.Rooms().searchRoomEntries.size(), 1u);
  EXPECT_FALSE(guest.Active("SearchRoomNotAvailable"));
  guest.Tap(*guest.Rooms().searchRoomEntries.at("Den"));
  ASSERT_TRUE(Until([&] { return guest.client().InRoom() && Members(host) == 2; }));
  Frames(3);
  EXPECT_EQ(host.Text("RoomPlayer"), "PLAYERS: 2 / 5");
  EXPECT_EQ(host.Rooms().playerListEntries.size(), 2u);
  EXPECT_TRUE(guest.Active("InsideRoomPanel"));

  host.client().SetRoomOpen(false);
  Frames(2);
  late.client().LeaveRoom();
  // Leaving also takes frames, and the client must be ready again before it can ask for another
  // room.
  ASSERT_TRUE(Until([&] { return late.client().IsReady() && !late.client().InRoom(); }));
  // The handler is called directly, without a list row to tap, so the join request is made even
  // though the room is closed.
  late.Rooms().OnJoinRoomButtonClicked("Den");
  ASSERT_TRUE(Until([&] { return late.Logged("Game closed"); }));
  EXPECT_FALSE(late.client().InRoom());
}

TEST_F(Matchmaking, FiveMembersShowTheStartButtonAndASixthIsRefused) {
  Phone& host = AddPhone();
  CreateCustomRoom(host, "Five");
  std::vector<Phone*> guests;
  // The first three passes bring the room to 2, 3 and 4 members, where the host must still see the
  // requirement. The fourth makes five.
  for (int i = 0; i < 4; ++i) {
    Phone& g = AddPhone();
    guests.push_back(&g);
    JoinFromList(g, "Five");
    ASSERT_TRUE(Until([&] { return g.client().InRoom(); }));
    Frames(2);
    if (i < 3) {
      EXPECT_TRUE(host.Active("RoomStartRequirement")) << i;
      EXPECT_FALSE(host.Active("StartButton")) << i;
    }
  }
  ASSERT_TRUE(Until([&] { return Members(host) == 5; }));
  Frames(2);
  EXPECT_TRUE(host.Active("StartButton"));
  EXPECT_FALSE(host.Active("RoomStartRequirement"));
  EXPECT_FALSE(guests[0]->Active("StartButton"));
  ExpectRowsStacked(host, 5);
  // The last guest found four members already there, while the host's rows were added one arrival
  // at a time. Both ways of filling the panel must end in the same stacking.
  ExpectRowsStacked(*guests[3], 5);

  Phone& sixth = AddPhone();
  sixth.Rooms().OnJoinRoomButtonClicked("Five");
  ASSERT_TRUE(Until([&] { return sixth.Logged("Game full"); }));
  EXPECT_FALSE(sixth.client().InRoom());

  host.Tap("StartButton");
  ASSERT_TRUE(Until([&] {
    // The sixth device is in the phones list as well but never got into the room, so it is left
    // out of the wait.
    for (auto& p : phones)
      if (p.get() != &sixth && p->Scene() != "PlayerRoom") return false;
    return true;
  }));
}

TEST_F(Matchmaking, WhenTheHostLeavesTheNextMemberTakesOverWithItsColours) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  Phone& c = AddPhone();
  CreateCustomRoom(a, "Trio");
  JoinFromList(b, "Trio");
  ASSERT_TRUE(Until([&] { return b.client().InRoom(); }));
  JoinFromList(c, "Trio");
  ASSERT_TRUE(Until([&] { return Members(a) == 3 && Members(c) == 3; }));
  Frames(2);
  // The expected colour is read from c's own panel, the same panel whose rows are compared with
  // it.
  const Color hostColour = c.Rooms().MasterClientImageColor;
  EXPECT_EQ(c.Rooms().playerListEntries.at(1)->FindComponent<Image>()->color, hostColour);
  EXPECT_NE(c.Rooms().playerListEntries.at(2)->FindComponent<Image>()->color, hostColour);

  a.Tap("LeaveButton");
  // The two devices learn of the departure separately, so the wait covers b's new role and c's
  // member count.
  ASSERT_TRUE(Until([&] { return b.client().IsHost() && Members(c) == 2; }));
  Frames(2);
  EXPECT_TRUE(b.Active("StartButton"));  // whatever the member count
  EXPECT_FALSE(c.Active("StartButton"));
  // Rows are keyed by member number and the numbers do not move up: b stays 2 after taking over,
  // and key 1 simply disappears.
  EXPECT_EQ(c.Rooms().playerListEntries.count(1), 0u);
  EXPECT_EQ(c.Rooms().playerListEntries.at(2)->FindComponent<Image>()->color, hostColour);
  EXPECT_EQ(c.Text("RoomPlayer"), "PLAYERS: 2 / 5");
  ExpectRowsStacked(c, 2);  // closed up
  EXPECT_TRUE(a.Rooms().playerListEntries.empty());
}

TEST_F(Matchmaking, ACreationRefusedShowsTheServiceMessage) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  CreateCustomRoom(a, "Taken");
  OpenMultiplayer(b);
  b.Tap("CreateRoomButton");
  Frames(2);
  b.Type("CustomRoomName", "Taken");
  b.Tap("CreateButton");
  ASSERT_TRUE(Until([&] { return b.Active("CreateRoomErrorMessage"); }));
  EXPECT_EQ(b.Text("CreateRoomErrorMessage"), "A game with this name already exists");
  // The panel stays open so that the player can try another name.
  EXPECT_TRUE(b.Active("CreateCustomRoomPanel"));
}

// A new player names itself while in a room: the rows of every member follow the name.
TEST_F(Matchmaking, ANameChosenInTheMenuReachesEveryMembersRows) {
  Phone& rook = AddPhone();  // a new guest: no display name yet
  Phone& birch = AddPhone("Birch");
  CreateCustomRoom(rook, "Den");
  JoinFromList(birch, "Den");
  // The member count and the rows are awaited separately, because the lookup below throws if a row
  // does not exist yet.
  ASSERT_TRUE(Until([&] { return Members(rook) == 2 && rook.Rooms().playerListEntries.size() == 2; }));
  const auto nameInRow = [](Phone& p, std::int32_t member) {
    return p.Rooms().playerListEntries.at(member)->FindComponent<PlayerListEntryInitializer>()->playerName->text;
  };
  EXPECT_EQ(nameInRow(rook, 2), "Birch");
  ASSERT_TRUE(rook.Active("DisplayNamePopUp"));
  rook.Type("DisplayNameIF", "Rook");
  rook.Tap("DisplayNameSubmit");
  // The wait is on the other device's row, since the new name has to travel there through the
  // room.
  ASSERT_TRUE(Until([&] { return nameInRow(birch, 1) == "Rook"; }));
  EXPECT_EQ(nameInRow(rook, 1), "Rook");
  EXPECT_EQ(rook.client().ThisRoom()->members[0].name, "Rook");
}

// The team a member had in a DUO room does not follow it into a SOLO room, where it would
// make two players teammates.
TEST_F(Matchmaking, ARoomStartsFromTheMembersOwnTableWithoutAnEarlierTeam) {
  Phone& a = AddPhone();
  Phone& b = AddPhone();
  CreateCustomRoom(a, "Pairs", 0, 1);
  JoinFromList(b, "Pairs");
  // b must really hold a team before leaving, otherwise the test would pass with nothing to carry
  // over.
  ASSERT_TRUE(Until([&] { return StringProperty(b.client().LocalMemberProperties(), "Team").has_value(); }));
  for (Phone* p : {&a, &b}) {
    p->Tap("LeaveButton");
    ASSERT_TRUE(Until([&] { return !p->client().InRoom() && p->client().IsReady(); }));
  }
  CreateCustomRoom(a, "Alone", 0, 0);
  JoinFromList(b, "Alone");
  ASSERT_TRUE(Until([&] { return Members(a) == 2 && Members(b) == 2; }));
  // An absence cannot be waited for, so a few frames are run to give a wrongly assigned team time
  // to show up.
  Frames(3);
  // Each device keeps its own view of the members, so both views are searched for a leftover team.
  for (Phone* p : {&a, &b})
    for (const RoomMember& m : p->client().ThisRoom()->members)
      EXPECT_FALSE(m.properties.contains("Team")) << "member " << m.number;
  EXPECT_FALSE(b.client().LocalMemberProperties().contains("Team"));
}

}  // namespace
}  // namespace brakmoor::test
