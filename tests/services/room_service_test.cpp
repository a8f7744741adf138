// The room service as its clients see it, run once in the process and once over UDP on
// loopback: the same suite on both carriers.

#include <gtest/gtest.h>

#include <algorithm>

#include "services/room_bed.h"

namespace brakmoor::test {
namespace {

// Runs each test on a fresh bed of members, once for either carrier. A test sends requests through
// a member's client and lets bed.Until step the bed until the outcome shows, either in that
// client's state or in its recorder, which keeps reports as short texts that Saw looks up. Where
// something must not arrive, or has no visible sign, a few extra Steps give it time before the
// check. Members hold separate copies of a room, so one being up to date says nothing about
// another.
const PropertyTable kDefaultRoom{{"DefaultRoomModeKey", std::string("DefaultRoomModeValue")}};

// The carrier is the test's parameter, and the bed is built from it, so no room or member carries
// over from one test to the next.
class RoomService : public ::testing::TestWithParam<Carrier> {
 protected:
  RoomBed bed{GetParam()};

  // Creates `name` from `m` with the given limit and waits until it is in.
  void Create(BedMember& m, const std::string& name, std::int32_t limit = 0, PropertyTable props = {},
              std::vector<std::string> lobbyKeys = {}) {
    RoomSettings s;
    s.memberLimit = limit;
    s.properties = std::move(props);
    s.lobbyListedKeys = std::move(lobbyKeys);
    m.c().CreateRoom(name, s);
    // A failed ASSERT in this helper returns from the helper only, not from the test that called
    // it.
    ASSERT_TRUE(bed.Until([&] { return m.c().InRoom(); }));
  }
  // Waits for the joiner alone. Members already in the room may hear of it later, so tests that
  // read their copies wait for those separately.
  void Join(BedMember& m, const std::string& name) {
    m.c().JoinRoom(name);
    ASSERT_TRUE(bed.Until([&] { return m.c().InRoom(); }));
  }
  // The numbers in the order this member's own copy lists them, unsorted, so a comparison also
  // checks the order.
  static std::vector<std::int32_t> Numbers(BedMember& m) {
    std::vector<std::int32_t> n;
    for (const auto& x : m.c().ThisRoom()->members) n.push_back(x.number);
    return n;
  }
  // The same room object is a different SceneObject on each device, so it is found by its id among
  // the root objects named "Box". Gives null while there is none, which lets it serve as a wait
  // condition for both arrival and removal.
  static SceneObject* CopyOf(BedMember& m, std::int32_t id) {
    for (SceneObject* o : m.t->world().RootObjects())
      if (auto info = o->name() == "Box" ? m.c().InfoOf(*o) : std::nullopt; info && info->objectId == id) return o;
    return nullptr;
  }
};

TEST_P(RoomService, MembersAreNumberedInJoinOrderAndTheLowestNumberTakesOverAsHost) {
  BedMember& a = bed.Add("Ash");
  BedMember& b = bed.Add("Birch");
  BedMember& c = bed.Add("Cedar");
  Create(a, "Grove");
  EXPECT_TRUE(a.rec.Saw("created"));
  Join(b, "Grove");
  Join(c, "Grove");
  // Join waited for b and c only; the first member's copy has to catch up before its numbers are
  // read.
  ASSERT_TRUE(bed.Until([&] { return a.c().ThisRoom()->members.size() == 3; }));
  EXPECT_EQ(Numbers(a), (std::vector<std::int32_t>{1, 2, 3}));
  EXPECT_EQ(c.c().LocalMemberNumber(), 3);
  EXPECT_TRUE(a.c().IsHost());
  EXPECT_EQ(c.c().ThisRoom()->members[1].name, "Birch");

  a.c().LeaveRoom();
  // Number 1 has gone, and of 2 and 3 the lower takes over. The new host and the remaining member
  // both have to know.
  ASSERT_TRUE(bed.Until([&] { return b.c().IsHost() && c.rec.Saw("host 2"); }));
  EXPECT_TRUE(a.rec.Saw("left"));
  EXPECT_TRUE(c.rec.Saw("member left 1"));
  EXPECT_FALSE(c.c().IsHost());
  Join(a, "Grove");  // a number is never given twice in a room
  // Numbers 1 to 3 have been given out, so the returning member gets 4 although 1 is free, and
  // being above 2 it does not get its host role back.
  EXPECT_EQ(a.c().LocalMemberNumber(), 4);
  EXPECT_FALSE(a.c().IsHost());
}

TEST_P(RoomService, JoinsAreRefusedWithTheirCause) {
  BedMember& a = bed.Add();
  BedMember& b = bed.Add();
  BedMember& c = bed.Add();
  // A limit of 2 is used up by a and b, so the third member is refused for want of a place.
  Create(a, "Pair", 2);
  Join(b, "Pair");
  struct Case {
    std::function<void()> request;
    std::string report;
  } cases[] = {
      {[&] { c.c().JoinRoom("Pair"); }, "join failed " + std::to_string(room_error::kRoomFull)},
      {[&] { c.c().JoinRoom("Nowhere"); }, "join failed " + std::to_string(room_error::kNoSuchRoom)},
      {[&] { c.c().CreateRoom("Pair", {}); }, "create failed " + std::to_string(room_error::kNameTaken)},
      {[&] { c.c().CreateRoom("", {}); }, "create failed 12"},
      {[&] { c.c().JoinOpenRoom(kDefaultRoom); }, "random failed " + std::to_string(room_error::kNoOpenRoom)},
  };
  // One client makes all the requests in turn, so each refusal must leave it connected and out of
  // any room, ready for the next. The random join finds nothing, as "Pair" is full and lacks the
  // expected property.
  for (const Case& k : cases) {
    k.request();
    EXPECT_TRUE(bed.Until([&] { return c.rec.Saw(k.report); })) << k.report;
    EXPECT_FALSE(c.c().InRoom());
    EXPECT_EQ(c.c().State(), RoomClientState::Connected) << k.report;
  }
  // The room is emptied to one member before the next attempt, so that a refusal can only come
  // from its being closed and not from its being full.
  b.c().LeaveRoom();
  a.c().SetRoomOpen(false);
  bed.Until([&] { return a.c().ThisRoom()->members.size() == 1; });
  // The wait above watches the member count; closing the room has no condition of its own here, so
  // it gets a few steps to take effect.
  bed.Steps(3);
  c.c().JoinRoom("Pair");
  EXPECT_TRUE(bed.Until([&] { return c.rec.Saw("join failed " + std::to_string(room_error::kRoomClosed)); }));
  // Only the host closes a room.
  c.c().CreateRoom("Solo", {});
  ASSERT_TRUE(bed.Until([&] { return c.c().InRoom(); }));
  Join(b, "Solo");
  b.c().SetRoomOpen(false);
  // Nothing is stepped between the call and this check: the client itself refuses and logs it
  // before the call returns.
  EXPECT_TRUE(b.t->log().Contains("Room service: SetRoomOpen refused in state InRoom"));
}

TEST_P(RoomService, JoinAtRandomTakesOnlyOpenRoomsWithTheExpectedProperties) {
  BedMember& custom = bed.Add();
  BedMember& closed = bed.Add();
  BedMember& open = bed.Add();
  BedMember& seeker = bed.Add();
  // Neither room may be drawn at first: this one is open with the wrong property, the next has the
  // right property but is closed.
  Create(custom, "Custom", 20, {{"CustomRoomMode", std::string("CRMM1")}});
  Create(closed, "Closed", 20, kDefaultRoom);
  closed.c().SetRoomOpen(false);
  bed.Steps(3);
  seeker.c().JoinOpenRoom(kDefaultRoom);
  ASSERT_TRUE(bed.Until([&] { return seeker.rec.Saw("random failed " + std::to_string(room_error::kNoOpenRoom)); }));
  // Now exactly one room is both open and matching, so the draw has a single possible result.
  Create(open, "Open", 20, kDefaultRoom);
  seeker.c().JoinOpenRoom(kDefaultRoom);
  ASSERT_TRUE(bed.Until([&] { return seeker.c().InRoom(); }));
  EXPECT_EQ(seeker.c().ThisRoom()->name, "Open");
  EXPECT_EQ(StringProperty(seeker.c().ThisRoom()->properties, "DefaultRoomModeKey"), "DefaultRoomModeValue");
}

TEST_P(RoomService, TheLobbyListsListedRoomsWithTheirLobbyKeysAndTheirRemoval) {
  BedMember& watcher = bed.Add();
  BedMember& host = bed.Add();
  BedMember& guest = bed.Add();
  watcher.c().JoinLobby();
  ASSERT_TRUE(bed.Until([&] { return watcher.c().InLobby(); }));
  // Entering the lobby brings a list even though no room exists yet.
  EXPECT_TRUE(watcher.rec.Saw("list"));
  Create(host, "Den", 5, {{"CustomRoomMode", std::string("CRMM2")}, {"Secret", 3}}, {"CustomRoomMode"});
  // Searched anew on each use, so no pointer into lastList is held across a step that may bring
  // another list. Null means the last list did not name the room.
  auto entry = [&]() -> const ListedRoom* {
    for (const auto& r : watcher.rec.lastList)
      if (r.name == "Den") return &r;
    return nullptr;
  };
  ASSERT_TRUE(bed.Until([&] { return entry() != nullptr; }));
  EXPECT_EQ(entry()->memberLimit, 5);
  EXPECT_EQ(entry()->memberCount, 1);
  EXPECT_EQ(entry()->properties, (PropertyTable{{"CustomRoomMode", std::string("CRMM2")}}));  // listed keys only
  Join(guest, "Den");
  ASSERT_TRUE(bed.Until([&] { return entry() && entry()->memberCount == 2; }));
  host.c().SetRoomListed(false);
  // Hiding a room is reported as an entry marked removed, though the room lives on with two
  // members in it.
  ASSERT_TRUE(bed.Until([&] { return entry() && entry()->removed; }));
  watcher.c().LeaveLobby();
  ASSERT_TRUE(bed.Until([&] { return watcher.rec.Saw("lobby left"); }));
  EXPECT_EQ(watcher.c().State(), RoomClientState::Connected);
}

TEST_P(RoomService, MemberTablesTravelIntoTheRoomAndChangesReachEveryCopy) {
  BedMember& a = bed.Add();
  BedMember& b = bed.Add();
  // Set before there is a room; the table goes along when the room is made, and b finds it on
  // joining.
  a.c().LocalMemberProperties()["Player"] = 2;
  Create(a, "Den");
  Join(b, "Den");
  ASSERT_TRUE(bed.Until([&] { return b.c().ThisRoom()->members.size() == 2; }));
  EXPECT_EQ(IntProperty(b.c().ThisRoom()->members[0].properties, "Player"), 2);
  // Here b changes the table of member 1, which is a. The sender gets the report too.
  b.c().SetMemberProperties(1, {{"Team", std::string("DuoTeam3")}});  // any member's table
  ASSERT_TRUE(bed.Until([&] { return a.rec.Saw("props 1 Team") && b.rec.Saw("props 1 Team"); }));
  // A change made by another member also lands in the owner's local table, not just in the room's
  // member list.
  EXPECT_EQ(StringProperty(a.c().LocalMemberProperties(), "Team"), "DuoTeam3");
  EXPECT_EQ(StringProperty(b.c().ThisRoom()->members[0].properties, "Team"), "DuoTeam3");
}

TEST_P(RoomService, ALateMemberGetsTheSceneTheObjectsAndTheBufferedCallsInOrder) {
  BedMember& a = bed.Add();
  BedMember& b = bed.Add();
  Create(a, "Den");
  a.c().LoadRoomScene("Field");
  // The box is spawned once Field is active, so it stands in the scene that the late member will
  // load.
  ASSERT_TRUE(bed.Until([&] { return a.t->device->scenes().activeSceneName() == "Field"; }));
  SceneObject* box = a.c().Spawn("Box", {1, 2, 3}, {}, 0);
  ASSERT_NE(box, nullptr);
  a.c().RemoteCall(*box, "Hit", CallTarget::AllMembersCached, {1});
  a.c().RemoteCall(*box, "Note", CallTarget::AllMembers, {std::string("now")});  // not kept
  a.c().RemoteCall(*box, "Hit", CallTarget::AllMembersCached, {2});
  // No step has run yet: calls to all members are carried out on the caller's own object at once,
  // in call order, kept or not.
  EXPECT_EQ(box->FindComponent<Probe>()->seen, (std::vector<std::string>{"Hit 1", "Note now", "Hit 2"}));
  // Lets the calls go out before b joins, so that b gets them from what the room kept.
  bed.Steps(3);
  Join(b, "Den");
  ASSERT_TRUE(bed.Until([&] { return b.t->device->scenes().activeSceneName() == "Field" && CopyOf(b, 1048577); }));
  // The copy can appear before the kept calls have been run on it.
  bed.Steps(2);
  SceneObject* copy = CopyOf(b, a.c().InfoOf(*box)->objectId);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->transform().position(), (Vector3{1, 2, 3}));
  // "Note" was sent without caching, so the late member gets the two hits around it and no gap is
  // reported.
  EXPECT_EQ(copy->FindComponent<Probe>()->seen, (std::vector<std::string>{"Hit 1", "Hit 2"}));
  EXPECT_EQ(b.c().InfoOf(*copy)->ownerNumber, 1);
  EXPECT_FALSE(b.c().InfoOf(*copy)->ownedHere);

  a.c().LeaveRoom();  // its objects go with it, on every device
  // The id is written out because the box may no longer exist once its owner has left.
  ASSERT_TRUE(bed.Until([&] { return CopyOf(b, 1048577) == nullptr; }));
}

TEST_P(RoomService, CallsReachAllOrOneMember) {
  BedMember& a = bed.Add();
  BedMember& b = bed.Add();
  BedMember& c = bed.Add();
  Create(a, "Den");
  Join(b, "Den");
  Join(c, "Den");
  SceneObject* box = a.c().Spawn("Box", {}, {}, 0);
  const std::int32_t id = a.c().InfoOf(*box)->objectId;
  // A call is addressed through the caller's own copy, so the copies have to exist before b can
  // call.
  ASSERT_TRUE(bed.Until([&] { return CopyOf(b, id) && CopyOf(c, id); }));
  // Member 3 is c, so "Hit 7" must show there and on neither of the other two copies.
  b.c().RemoteCall(*CopyOf(b, id), "Hit", CallTarget::OneMember, {7}, 3);  // any member may call
  b.c().RemoteCall(*CopyOf(b, id), "Hit", CallTarget::AllMembers, {8});
  ASSERT_TRUE(bed.Until([&] { return CopyOf(c, id)->FindComponent<Probe>()->seen.size() == 2; }));
  // c has both calls by now; the extra steps let the others receive theirs, and would bring to
  // light a call that went to the wrong member.
  bed.Steps(3);
  EXPECT_EQ(CopyOf(c, id)->FindComponent<Probe>()->seen, (std::vector<std::string>{"Hit 7", "Hit 8"}));
  EXPECT_EQ(box->FindComponent<Probe>()->seen, (std::vector<std::string>{"Hit 8"}));
  EXPECT_EQ(CopyOf(b, id)->FindComponent<Probe>()->seen, (std::vector<std::string>{"Hit 8"}));
}

TEST_P(RoomService, RoomEventsReachTheirAudienceAndCachedOnesLaterMembers) {
  BedMember& a = bed.Add();
  BedMember& b = bed.Add();
  Create(a, "Den");
  a.c().SendRoomEvent(0, {5}, EventAudience::AllMembers, EventKeeping::KeptInRoomCache, true);
  a.c().SendRoomEvent(1, {6}, EventAudience::OtherMembers, EventKeeping::NotKept, true);
  // The sender belongs to AllMembers, so its own event comes back to it.
  ASSERT_TRUE(bed.Until([&] { return a.rec.Saw("event 0"); }));
  Join(b, "Den");
  ASSERT_TRUE(bed.Until([&] { return b.rec.Saw("event 0"); }));
  // Time for event 1 to turn up if it had been kept. It was sent while a was alone in the room, so
  // it must reach nobody: b ends with exactly one event.
  bed.Steps(3);
  ASSERT_EQ(b.rec.events.size(), 1u);
  EXPECT_EQ(b.rec.events[0].content, (std::vector<std::uint8_t>{5}));
  EXPECT_EQ(b.rec.events[0].sender, 1);
  EXPECT_FALSE(a.rec.Saw("event 1"));
}

TEST_P(RoomService, ViewStreamsGoFromTheOwnerToTheOthers) {
  BedMember& a = bed.Add();
  BedMember& b = bed.Add();
  Create(a, "Den");
  Join(b, "Den");
  SceneObject* box = a.c().Spawn("Box", {}, {}, 0);
  const std::int32_t id = a.c().InfoOf(*box)->objectId;
  float health = 100;
  // The handler serves both directions, told apart by `writing`. It holds `health` by reference,
  // so the later change to 64 goes out without setting it again.
  a.c().SetViewStreamHandler(*box, [&](ViewStream& s) {
    if (s.writing) s.Write(health);
  });
  ASSERT_TRUE(bed.Until([&] { return CopyOf(b, id) != nullptr; }));
  // Neither -1, nothing read yet, nor -2, a read without a value, can pass for the expected 64.
  float seen = -1;
  b.c().SetViewStreamHandler(*CopyOf(b, id), [&](ViewStream& s) {
    if (!s.writing) seen = s.Read().value_or(-2);
  });
  health = 64;
  // Streams sent before the change may still deliver 100, so the wait is for 64 and not for the
  // first value.
  EXPECT_TRUE(bed.Until([&] { return seen == 64; }));
}

TEST_P(RoomService, AMemberWhoseConnectionEndsHasLeft) {
  BedMember& a = bed.Add();
  BedMember& b = bed.Add();
  Create(a, "Den");
  Join(b, "Den");
  // In the process the cable is cut; over UDP the client hangs up.
  const bool cut = GetParam() == Carrier::InProcess;
  if (cut) a.embedded->DropConnection();
  else a.c().Disconnect();
  // Member 2 becoming host shows that the server has dropped member 1, whichever way the
  // connection ended.
  ASSERT_TRUE(bed.Until([&] { return b.c().IsHost(); }));
  EXPECT_TRUE(a.rec.Saw(cut ? "disconnected Lost" : "disconnected Requested"));
  const auto& lines = a.t->log().lines();
  // Compared with `cut`, so the log line is required after a loss and forbidden after a requested
  // disconnect.
  EXPECT_EQ(std::any_of(lines.begin(), lines.end(),
                        [](const LogLine& l) {
                          return l.text.starts_with("Room service: the connection to the server was lost (the longest "
                                                    "pause between two services of it was ");
                        }),
            cut);
  EXPECT_TRUE(b.rec.Saw("member left 1"));
  EXPECT_FALSE(a.c().InRoom());
}

// The suffix makes each run's carrier readable in the test's name. Names must be unique within the
// suite, so a further carrier needs a branch of its own here; as written it would be called "Udp"
// too.
INSTANTIATE_TEST_SUITE_P(Carriers, RoomService, ::testing::Values(Carrier::InProcess, Carrier::Udp),
                         [](const auto& info) { return info.param == Carrier::InProcess ? "InProcess" : "Udp"; });

}  // namespace
}  // namespace brakmoor::test
