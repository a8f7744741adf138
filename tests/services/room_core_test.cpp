// The room core at its validation point, fed raw packets, and the wire format it reads.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "services/room_bed.h"
#include "services/rooms/room_core.h"
#include "services/rooms/wire.h"

namespace brakmoor::test {
namespace {

using namespace rooms;
using namespace rooms::wire;

// What the core sent, decoded, per peer.
struct Captured final : RoomOutput {
  // Decoded packets for each receiving peer, in the order the core sent them. Tests clear this
  // after their setup, so a later count covers only what came since.
  std::map<PeerId, std::vector<Message>> got;
  std::vector<PeerId> dropped;
  void Send(PeerId peer, Channel, std::span<const std::uint8_t> packet) override {
    // ASSERT_TRUE returns from Send when decoding fails, so the dereference below it is reached
    // only with a message present.
    auto m = Decode(packet);
    ASSERT_TRUE(m) << "the core sent a packet it cannot read back";
    got[peer].push_back(std::move(*m));
  }
  void Drop(PeerId peer) override { dropped.push_back(peer); }
  // Picks the messages of one type and keeps their order. It returns copies, so a result stays
  // usable after `got` is cleared. A peer that was sent nothing gives an empty vector.
  template <class M>
  std::vector<M> Of(PeerId peer) {
    std::vector<M> out;
    for (auto& m : got[peer])
      if (auto* x = std::get_if<M>(&m)) out.push_back(*x);
    return out;
  }
};

struct Core : ::testing::Test {
  // The core's only clock, in seconds. It stands still unless a test moves it, so all packets fed
  // between two changes arrive at the same instant.
  double now = 0;
  Captured out;
  std::unique_ptr<RoomCore> core;

  void Make(RoomLimits limits = {}, Authenticator auth = {}) {
    RoomCoreOptions o;
    o.limits = limits;
    o.clock = [this] { return now; };
    if (auth)  // answered at once, from inside the check
      o.checkTicket = [this, auth](PeerId p, const std::string& t) { core->TicketChecked(p, auth(t)); };
    o.roomListInterval = 0;
    core = std::make_unique<RoomCore>(std::move(o), out);
  }
  void Feed(PeerId p, const Message& m, Channel c = Channel::Reliable) { core->Receive(p, c, Encode(m)); }
  // A greeted peer, in room "Den" when `room` holds.
  void Peer(PeerId p, bool room = true) {
    core->Connected(p);
    Feed(p, Hello{kVersion, "1", "", "p" + std::to_string(p)});
    if (!room) return;
    if (core->roomCount() == 0) Feed(p, CreateRoom{"Den", 0, true, true, {}, {}, {}});
    else Feed(p, JoinRoom{"Den", {}});
  }
  std::int32_t Object(std::int32_t member, std::int32_t n) { return member * kObjectsPerMember + n; }
};

// Peer 2 is an ordinary member and sends every case. The box and the method name exist beforehand,
// so a case that uses object 1 or method 0 fails for its stated reason and not for a missing
// object or name.
TEST_F(Core, EveryKindOfBadPacketIsDroppedAndCounted) {
  Make();
  Peer(1);
  Peer(2);
  Feed(1, Spawn{Object(1, 1), "Box", {}, {}, 0, ""});
  Feed(1, DefineName{"Hit"});
  out.got.clear();
  const std::uint64_t before = core->stats().badPackets;
  // The first two packets are written by hand: byte 0 is the version and byte 1 the message type,
  // so {9, 2} already fails on its first byte. All cases fall at one clock time and so in one
  // window of the bad-packet limit; a default limit below their number could cut the list short.
  struct Case {
    const char* what;
    std::function<void()> send;
  } cases[] = {
      {"garbage", [&] { core->Receive(2, Channel::Reliable, std::vector<std::uint8_t>{1, 200, 3}); }},
      {"another version", [&] { core->Receive(2, Channel::Reliable, std::vector<std::uint8_t>{9, 2}); }},
      {"a server message", [&] { Feed(2, Welcome{"x"}); }},
      {"a second hello", [&] { Feed(2, Hello{kVersion, "1", "", "again"}); }},
      {"a stream on the reliable channel", [&] { Feed(2, Stream{Object(2, 1), 1, {1}}); }},
      {"a call on the stream channel", [&] { Feed(2, wire::Call{Object(1, 1), 0, wire::CallTarget::All, 0, {}}, Channel::Stream); }},
      {"another member's stream", [&] { Feed(2, Stream{Object(1, 1), 5, {1}}, Channel::Stream); }},
      {"another member's despawn", [&] { Feed(2, Despawn{Object(1, 1)}); }},
      {"a spawn under another member's id", [&] { Feed(2, Spawn{Object(1, 9), "Box", {}, {}, 0, ""}); }},
      {"a scene from a member not the host", [&] { Feed(2, LoadScene{1, "Field"}); }},
      {"closing a room not its own", [&] { Feed(2, SetRoomFlags{1, false, false}); }},
      {"an undefined method id", [&] { Feed(2, wire::Call{Object(1, 1), 7, wire::CallTarget::All, 0, {}}); }},
      {"an object of a member never in the room", [&] { Feed(2, wire::Call{Object(40, 1), 0, wire::CallTarget::All, 0, {}}); }},
      {"a method name with a control character", [&] { Feed(2, DefineName{"Hit\n"}); }},
      {"a property key that is empty", [&] { Feed(2, SetMemberProperties{2, {{"", 1}}}); }},
  };
  for (const Case& c : cases) {
    // Read again for each case, so that a failure names the packet that was not counted, or was
    // counted twice.
    const std::uint64_t was = core->stats().badPackets;
    c.send();
    EXPECT_EQ(core->stats().badPackets, was + 1) << c.what;
  }
  EXPECT_EQ(core->stats().badPackets, before + std::size(cases));
  // Peer 1 is the only other member and its messages were cleared after the setup, so anything
  // found here would be the effect of a packet that should have been dropped.
  EXPECT_TRUE(out.Of<StreamRelay>(1).empty());
  EXPECT_TRUE(out.Of<SceneChanged>(1).empty());
  EXPECT_TRUE(out.Of<Despawned>(1).empty());
  EXPECT_TRUE(out.Of<RoomFlags>(1).empty());
}

TEST_F(Core, APeerThatKeepsSendingBadPacketsIsDisconnectedWithTheCause) {
  RoomLimits limits;
  limits.badMessagesBeforeDisconnect = 5;
  Make(limits);
  Peer(1);
  Peer(2);
  // Peer 2 is not the host, so each request is a bad packet. Four of them stay one below the limit
  // of 5.
  for (int i = 0; i < 4; ++i) Feed(2, LoadScene{1, "Field"});
  EXPECT_TRUE(out.dropped.empty());
  now = 11;  // a new window forgives the old ones
  // Had the count carried over from the first window, the first of these would be the fifth and
  // would disconnect the peer.
  for (int i = 0; i < 4; ++i) Feed(2, LoadScene{1, "Field"});
  EXPECT_TRUE(out.dropped.empty());
  // The fifth in this window. The packet that reaches the limit disconnects the peer; there is no
  // need to exceed it.
  Feed(2, LoadScene{1, "Field"});
  EXPECT_EQ(out.dropped, (std::vector<PeerId>{2}));
  // Guards the call to back() below, which is undefined on an empty vector.
  ASSERT_FALSE(out.Of<Refused>(2).empty());
  EXPECT_EQ(out.Of<Refused>(2).back().why, Refusal::BadMessages);
  EXPECT_EQ(out.Of<MemberLeft>(1).back().number, 2);  // and it has left its room
  EXPECT_EQ(core->stats().peersDisconnected, 1u);
}

TEST_F(Core, RatesPastTheLimitAreDroppedButABurstAfterAStallPasses) {
  RoomLimits limits;
  limits.packetsPerSecond = 10;
  limits.rateBurstSeconds = 2;  // a bucket of 20 packets
  limits.badMessagesBeforeDisconnect = 1000;
  Make(limits);
  Peer(1);
  Peer(2);
  Feed(1, Spawn{Object(1, 1), "Box", {}, {}, 0, ""});
  out.got.clear();
  std::uint16_t seq = 0;
  const auto burst = [&](int n) {
    for (int i = 0; i < n; ++i) Feed(1, Stream{Object(1, 1), ++seq, {1}}, Channel::Stream);
  };
  burst(30);
  EXPECT_EQ(out.Of<StreamRelay>(2).size(), 17u);  // the bucket of 20, three spent on greeting, joining, spawning
  // At the rate, nothing more is dropped.
  for (int i = 0; i < 20; ++i) {
    now += 0.11;
    burst(1);
  }
  EXPECT_EQ(out.Of<StreamRelay>(2).size(), 37u);
  // Quiet for a while (a stalled link), then what queued arrives at once: the bucket takes it.
  now += 5;
  out.got.clear();
  const std::uint64_t bad = core->stats().badPackets;
  burst(20);
  EXPECT_EQ(out.Of<StreamRelay>(2).size(), 20u);
  EXPECT_EQ(core->stats().badPackets, bad);
}

TEST_F(Core, EveryMemberPutOutIsToldWithWhoAndTheCause) {
  std::vector<Disconnection> told;
  std::vector<std::string> refused;
  RoomLimits limits;
  limits.packetsPerSecond = 10;
  limits.rateBurstSeconds = 1;
  limits.badMessagesBeforeDisconnect = 5;
  RoomCoreOptions o;
  o.limits = limits;
  o.clock = [this] { return now; };
  o.roomListInterval = 0;
  o.disconnections = [&](const Disconnection& d) { told.push_back(d); };
  o.refused = [&](std::string_view kind, std::string_view) { refused.emplace_back(kind); };
  core = std::make_unique<RoomCore>(std::move(o), out);
  Peer(1);
  for (int i = 0; i < 20; ++i) Feed(1, JoinLobby{});  // a flood: the bucket of 10, then bad ones
  core->Connected(2, "10.0.0.2");
  Feed(2, Hello{kVersion + 1, "1", "", "new"});  // refused at its greeting: counted, not told
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].why, Refusal::BadMessages);
  EXPECT_EQ(told[0].who, "peer 1 \"p1\"");
  EXPECT_NE(told[0].detail.find("5 bad packets"), std::string::npos) << told[0].detail;
  EXPECT_NE(told[0].detail.find("over the packet rate"), std::string::npos) << told[0].detail;
  EXPECT_NE(std::find(refused.begin(), refused.end(), "another version"), refused.end());
  EXPECT_EQ(out.dropped, (std::vector<PeerId>{1, 2}));
}

TEST_F(Core, StaleStreamsAndLateHostMessagesAreDroppedWithoutBlame) {
  Make();
  Peer(1);
  Peer(2);
  Feed(1, Spawn{Object(1, 1), "Box", {}, {}, 0, ""});
  // Of the sequences 5, 4 and 6, number 4 arrives after 5 and is dropped, so peer 2 gets 5 and 6.
  Feed(1, Stream{Object(1, 1), 5, {5}}, Channel::Stream);
  Feed(1, Stream{Object(1, 1), 4, {4}}, Channel::Stream);  // overtaken on the way
  Feed(1, Stream{Object(1, 1), 6, {6}}, Channel::Stream);
  auto relayed = out.Of<StreamRelay>(2);
  ASSERT_EQ(relayed.size(), 2u);
  EXPECT_EQ(relayed[1].values, (std::vector<float>{6}));
  Feed(1, LeaveRoom{});  // host hand-over: epoch 2
  Feed(1, JoinRoom{"Den", {}});
  // The number in LoadScene is the epoch the sender believes in. An old epoch is dropped silently,
  // because an honest host can be overtaken by a hand-over; the same request under the current
  // epoch from a member who is not host counts as bad.
  Feed(1, LoadScene{1, "Field"});  // sent before it heard of the hand-over
  EXPECT_TRUE(out.Of<SceneChanged>(2).empty());
  EXPECT_EQ(core->stats().badPackets, 0u);
  // Peer 2 is now the host and names the current epoch, so this one passes.
  Feed(2, LoadScene{2, "Field"});
  EXPECT_EQ(out.Of<SceneChanged>(1).back().scene, "Field");
}

TEST_F(Core, StreamSequencesWrapAroundAndStayInOrder) {
  Make();
  Peer(1);
  Peer(2);
  Feed(1, Spawn{Object(1, 1), "Box", {}, {}, 0, ""});
  for (std::uint16_t seq : {65534, 65535, 0, 65535, 65534, 1, 0, 2})
    Feed(1, Stream{Object(1, 1), seq, {static_cast<float>(seq)}}, Channel::Stream);
  std::vector<std::uint16_t> relayed;
  for (const StreamRelay& r : out.Of<StreamRelay>(2)) relayed.push_back(r.sequence);
  EXPECT_EQ(relayed, (std::vector<std::uint16_t>{65534, 65535, 0, 1, 2}));
  EXPECT_EQ(core->stats().badPackets, 0u);
  // A member joining now gets the latest update, whatever half of the range it is in.
  Peer(3);
  ASSERT_EQ(out.Of<StreamRelay>(3).size(), 1u);
  EXPECT_EQ(out.Of<StreamRelay>(3)[0].sequence, 2);
}

TEST_F(Core, AGreetingOfAnotherProtocolIsRefusedAsSuch) {
  Make();
  auto oldHello = Encode(Hello{kVersion, "1", "", "old"});
  oldHello[0] = kVersion - 1;  // the version byte and the protocol field of an older peer
  oldHello[2] = kVersion - 1;
  const std::vector<std::uint8_t> packets[] = {oldHello, Encode(Hello{kVersion + 1, "1", "", "new"})};
  PeerId peer = 10;
  for (const auto& packet : packets) {
    core->Connected(++peer);
    core->Receive(peer, Channel::Reliable, packet);
    ASSERT_EQ(out.Of<Refused>(peer).size(), 1u) << "peer " << peer;
    EXPECT_EQ(out.Of<Refused>(peer)[0].why, Refusal::BadVersion);
    EXPECT_EQ(out.dropped.back(), peer);
  }
}

TEST_F(Core, PerMemberLimitsOfObjectsAndTheRoomCache) {
  RoomLimits limits;
  limits.objectsPerMember = 2;
  limits.bufferedCallsPerMember = 2;
  Make(limits);
  Peer(1);
  for (int n = 1; n <= 3; ++n) Feed(1, Spawn{Object(1, n), "Box", {}, {}, 0, ""});
  EXPECT_EQ(core->stats().badPackets, 1u);  // the third
  // Method ids are given from 0 in the order of definition: "Hit" is 0 and "Note" is 1.
  Feed(1, DefineName{"Hit"});
  Feed(1, DefineName{"Note"});
  auto buffered = [&](std::int32_t obj, std::uint16_t method, std::int32_t arg) {
    Feed(1, wire::Call{obj, method, wire::CallTarget::AllBuffered, 0, {arg}});
  };
  // A kept call is replaced by a later one with the same object and method, and the newer one goes
  // to the end. With a limit of 2 the cache holds 1, then 1 2, then 2 3; the fourth call has a new
  // object and would be a third entry, so it stays 2 3.
  buffered(Object(1, 1), 0, 1);
  buffered(Object(1, 1), 1, 2);
  buffered(Object(1, 1), 0, 3);  // supersedes the first
  buffered(Object(1, 2), 1, 4);  // nothing superseded: relayed, not kept
  // Joins only now, so every call it receives comes from the cache.
  Peer(2);
  std::vector<std::int32_t> replayed;
  for (const auto& c : out.Of<CallRelay>(2)) replayed.push_back(std::get<std::int32_t>(c.args[0]));
  EXPECT_EQ(replayed, (std::vector<std::int32_t>{2, 3}));
}

TEST_F(Core, TheTicketDecidesWhoAPeerIs) {
  Make({}, [](const std::string& ticket) -> std::optional<PeerIdentity> {
    if (ticket == "good") return PeerIdentity{"P1", "Rook"};
    return std::nullopt;
  });
  core->Connected(1);
  Feed(1, Hello{kVersion, "1", "forged", "Rook"});
  EXPECT_EQ(out.dropped, (std::vector<PeerId>{1}));
  EXPECT_EQ(out.Of<Refused>(1).back().why, Refusal::BadTicket);
  core->Connected(2);
  Feed(2, Hello{kVersion, "1", "good", "Someone Else"});
  Feed(2, SetMemberName{"Impostor"});
  Feed(2, CreateRoom{"Den", 0, true, true, {}, {}, {}});
  EXPECT_EQ(out.Of<Welcome>(2).back().memberName, "Rook");
  EXPECT_EQ(out.Of<Joined>(2).back().members[0].name, "Rook");
  EXPECT_TRUE(out.Of<MemberRenamed>(2).empty());
}

TEST_F(Core, AMembersNameFollowsTheBackendsDisplayNameAndReachesTheRoom) {
  std::string backendName = "";  // a new player has not chosen a name yet
  Make({}, [&](const std::string& ticket) -> std::optional<PeerIdentity> {
    if (ticket == "one") return PeerIdentity{"P1", backendName};
    if (ticket == "two") return PeerIdentity{"P2", "Ash"};
    return std::nullopt;
  });
  for (PeerId p : {PeerId{1}, PeerId{2}}) {
    core->Connected(p);
    Feed(p, Hello{kVersion, "1", p == 1 ? "one" : "two", ""});
  }
  Feed(1, CreateRoom{"Den", 0, true, true, {}, {}, {}});
  Feed(2, JoinRoom{"Den", {}});
  EXPECT_EQ(out.Of<Joined>(2).back().members[0].name, "P1");
  backendName = "Rook";
  now = 5;
  Feed(1, SetMemberName{"Rook"});
  for (PeerId p : {PeerId{1}, PeerId{2}}) {
    ASSERT_EQ(out.Of<MemberRenamed>(p).size(), 1u) << "peer " << p;
    EXPECT_EQ(out.Of<MemberRenamed>(p)[0].number, 1);
    EXPECT_EQ(out.Of<MemberRenamed>(p)[0].name, "Rook");
  }
  // The text sent only says the name changed: the backend's stands.
  now = 10;
  Feed(1, SetMemberName{"Impostor"});
  EXPECT_EQ(out.Of<MemberRenamed>(2).size(), 1u);
  EXPECT_EQ(core->stats().badPackets, 0u);

  // Without a backend a peer goes by its text; a member who joins later sees the new name.
  out.got.clear();
  Make();
  Peer(1);
  Peer(2);
  Feed(2, SetMemberName{"Birch"});
  EXPECT_EQ(out.Of<MemberRenamed>(1).back().name, "Birch");
  Peer(3);
  const auto joined = out.Of<Joined>(3).back();
  ASSERT_EQ(joined.members.size(), 3u);
  EXPECT_EQ(joined.members[1].name, "Birch");
}

TEST_F(Core, OneTicketHoldsOneConnectionAndTheNewestWins) {
  std::vector<std::pair<std::string, std::string>> refused;
  std::vector<std::pair<PeerId, std::string>> pending;  // checks answered when the test says
  RoomCoreOptions o;
  o.clock = [this] { return now; };
  o.roomListInterval = 0;
  o.checkTicket = [&](PeerId p, const std::string& t) { pending.emplace_back(p, t); };
  o.refused = [&](std::string_view kind, std::string_view from) { refused.emplace_back(kind, from); };
  core = std::make_unique<RoomCore>(std::move(o), out);
  auto answer = [&] {
    for (auto& [p, t] : std::exchange(pending, {}))
      core->TicketChecked(p, t == "forged" ? std::nullopt : std::optional(PeerIdentity{t, "Rook " + t}));
  };
  PeerId next = 0;
  auto greet = [&](const std::string& ticket) {
    ++next;
    core->Connected(next, "10.0.0." + std::to_string(next));
    Feed(next, Hello{kVersion, "1", ticket, ""});
    return next;
  };
  const PeerId first = greet("t1");
  Feed(first, JoinLobby{});  // before its check is answered: neither served nor blamed
  EXPECT_TRUE(out.Of<Welcome>(first).empty());
  answer();
  EXPECT_EQ(out.Of<Welcome>(first).size(), 1u);
  EXPECT_TRUE(out.Of<LobbyJoined>(first).empty());
  Feed(first, CreateRoom{"Den", 0, true, true, {}, {}, {}});
  const PeerId other = greet("t2");
  answer();
  Feed(other, JoinRoom{"Den", {}});

  // The same ticket again, as a client that reconnects before its old connection timed out.
  const PeerId again = greet("t1");
  answer();
  EXPECT_EQ(out.dropped, (std::vector<PeerId>{first}));
  EXPECT_EQ(out.Of<Refused>(first).back().why, Refusal::Replaced);
  EXPECT_EQ(out.Of<MemberLeft>(other).back().number, 1);
  EXPECT_EQ(out.Of<Welcome>(again).size(), 1u);
  Feed(again, JoinRoom{"Den", {}});
  EXPECT_EQ(out.Of<Joined>(again).size(), 1u);

  // Many connections with one ticket leave one; a forged one and a check answered after its
  // peer left change nothing.
  for (int i = 0; i < 50; ++i) greet("t3");
  greet("forged");
  const PeerId gone = greet("t4");
  core->Disconnected(gone);
  answer();
  EXPECT_EQ(core->peerCount(), 3u);  // t1, t2, t3 and nothing of t4
  ASSERT_FALSE(refused.empty());
  EXPECT_EQ(refused.front(), (std::pair<std::string, std::string>{"replaced by a newer connection of its session", "10.0.0.1"}));
  EXPECT_EQ(std::count_if(refused.begin(), refused.end(), [](auto& r) { return r.first == "bad ticket"; }), 1);
}

TEST_F(Core, APeerMustGreetInTimeAndOneAddressHoldsFewConnections) {
  RoomLimits limits;
  limits.peersPerAddress = 2;
  Make(limits);
  PeerId p = 0;
  for (const char* address : {"10.0.0.1", "10.0.0.1", "10.0.0.1", "10.0.0.2"}) core->Connected(++p, address);
  EXPECT_EQ(out.dropped, (std::vector<PeerId>{3}));
  EXPECT_EQ(out.Of<Refused>(3).back().why, Refusal::LimitReached);
  Feed(1, Hello{kVersion, "1", "", "greeted"});
  now = 9.9;
  core->Tick();
  EXPECT_EQ(out.dropped.size(), 1u);
  now = 11;  // the deadline is looked at once a second
  core->Tick();
  std::sort(out.dropped.begin(), out.dropped.end());
  EXPECT_EQ(out.dropped, (std::vector<PeerId>{2, 3, 4}));  // and the two that never greeted
  EXPECT_EQ(out.Of<Refused>(2).back().why, Refusal::NoGreeting);
  core->Connected(++p, "10.0.0.1");  // the address has room again
  EXPECT_EQ(out.dropped.size(), 3u);
  EXPECT_EQ(core->peerCount(), 2u);
}

TEST_F(Core, AMemberWritesOnlyTheTeamIntoAnotherMembersTable) {
  Make();
  Peer(1);
  Peer(2);
  out.got.clear();
  struct Case {
    const char* what;
    std::int32_t member;
    wire::Table changes;
    bool applied;
  } cases[] = {
      {"its own table, any key", 2, {{"Player", 3}, {"Mood", std::string("calm")}}, true},
      {"another member's team", 1, {{kTeamProperty, std::string("DuoTeam2")}}, true},
      {"another member's avatar", 1, {{"Player", 3}}, false},
      {"a team with something else", 1, {{kTeamProperty, std::string("DuoTeam2")}, {"Player", 3}}, false},
  };
  for (const Case& c : cases) {
    const std::uint64_t bad = core->stats().badPackets;
    const std::size_t seen = out.Of<MemberProperties>(1).size();
    Feed(2, SetMemberProperties{c.member, c.changes});
    EXPECT_EQ(out.Of<MemberProperties>(1).size(), seen + (c.applied ? 1 : 0)) << c.what;
    EXPECT_EQ(core->stats().badPackets, bad + (c.applied ? 0 : 1)) << c.what;
  }
  Peer(3);  // a later member sees what was applied only
  const auto members = out.Of<Joined>(3).back().members;
  EXPECT_EQ(members[0].properties, (wire::Table{{kTeamProperty, std::string("DuoTeam2")}}));
}

// ---- The wire format

std::vector<Message> Samples() {
  CreateRoom create{"Den", 5, true, false, {{"CustomRoomMode", std::string("CRMM2")}, {"n", 3}, {"f", 1.5f}, {"b", true}},
                    {"CustomRoomMode"}, {{"Player", 2}}};
  Joined joined;
  joined.name = "Den";
  joined.members = {{1, "Ash", {{"Team", std::string("DuoTeam1")}}}, {2, "Birch", {}}};
  joined.you = 2;
  joined.host = 1;
  joined.epoch = 3;
  joined.scene = "PlayerRoom";
  return {Hello{kVersion, "1.0", "ticket", "Rook"},
          SetMemberName{"Rook"},
          MemberRenamed{3, "Birch"},
          create,
          JoinRandom{{{"DefaultRoomModeKey", std::string("DefaultRoomModeValue")}}, {}},
          Spawn{1048577, "Box", {1, 2, 3}, {0, 0, 0, 1}, 0, "PlayerRoom"},
          wire::Call{1048577, 4, wire::CallTarget::OneMember, 3,
               {true, std::int32_t{-7}, 2.5f, std::string("Ash Killed To Birch"), Vector3{1, 2, 3}, Quaternion{}}},
          RaiseEvent{0, {20}, wire::EventAudience::All, true},
          Stream{1048577, 9, {100.0f, -1.0f}},
          StreamRelay{-1, 65535, std::vector<float>(kMaxStreamValues, 0.5f)},
          RoomList{{{"Den", 5, 2, true, true, false, {{"Player Mode", std::string("SOLO")}}}}},
          joined,
          JoinFailed{JoinKind::Random, Refusal::NoRandomMatch, "No match found"},
          Refused{Refusal::BadMessages, "Too many invalid messages"}};
}

// Compares encoded bytes, not messages, so a value that changed on the way through Decode shows up
// as a different packet.
TEST(Wire, EveryMessageReadsBackAsWritten) {
  for (const Message& m : Samples()) {
    auto back = Decode(Encode(m));
    ASSERT_TRUE(back) << "type " << m.index();
    EXPECT_EQ(Encode(*back), Encode(m)) << "type " << m.index();
  }
}

TEST(Wire, DamagedPacketsAreRefused) {
  for (const Message& m : Samples()) {
    const auto good = Encode(m);
    // Starts at length 0, so the empty packet is included. Every read in Decode has to check what
    // is left before it takes bytes.
    for (std::size_t n = 0; n < good.size(); ++n)  // every cut short
      EXPECT_FALSE(Decode(std::span(good).first(n))) << "type " << m.index() << " cut to " << n;
    // Decode must use up the packet exactly; bytes left over make it invalid.
    auto longer = good;
    longer.push_back(0);
    EXPECT_FALSE(Decode(longer)) << "trailing byte, type " << m.index();
    auto version = good;
    version[0] = kVersion + 1;
    EXPECT_FALSE(Decode(version));
  }
  // A length past its cap, a bool that is not 0 or 1, an unknown enumeration, a NaN.
  auto stream = Encode(Stream{1, 1, std::vector<float>(kMaxStreamValues + 1, 0.0f)});
  // Each value is a valid zero, so only the count, one above the cap, can be the reason for the
  // refusal.
  EXPECT_FALSE(Decode(stream));
  auto flags = Encode(SetRoomFlags{1, true, true});
  // The last flag is the last byte of this packet.
  flags.back() = 2;
  EXPECT_FALSE(Decode(flags));
  auto target = Encode(wire::Call{1, 0, wire::CallTarget::All, 0, {}});
  // Skips 2 bytes of version and type, 4 of object id and 2 of method id, which puts the target at
  // index 8.
  target[2 + 4 + 2] = 9;
  EXPECT_FALSE(Decode(target));
  auto nan = Encode(Stream{1, 1, {std::numeric_limits<float>::quiet_NaN()}});
  EXPECT_FALSE(Decode(nan));
  auto unknown = Encode(LeaveRoom{});
  unknown[1] = 200;
  EXPECT_FALSE(Decode(unknown));
  // A table's keys out of order: the same table would be written in order, so such a packet
  // would read as one thing and relay as other bytes.
  auto keys = Encode(JoinRandom{{{"A", std::int32_t{1}}, {"B", std::int32_t{2}}}, {}});
  const auto a = std::find(keys.begin(), keys.end(), 'A');
  const auto b = std::find(keys.begin(), keys.end(), 'B');
  ASSERT_NE(a, keys.end());
  ASSERT_NE(b, keys.end());
  // Both keys are one character long, so swapping the two bytes leaves every length right and
  // changes only the order, to B before A.
  std::iter_swap(a, b);
  EXPECT_FALSE(Decode(keys));
}

TEST(Wire, StreamObjectIdsAreCompactAndExact) {
  struct Case {
    std::int32_t id;
    std::size_t idBytes;
  } cases[] = {
      {20 * kObjectsPerMember + 2, 2},                 // a member's avatar
      {127 * kObjectsPerMember + 127, 2},
      {128 * kObjectsPerMember + 128, 4},
      {kMaxMemberNumber * kObjectsPerMember + (kObjectsPerMember - 1), 5},
      {0, 2},
      {-1, 5},
      {std::numeric_limits<std::int32_t>::max(), 5},
      {std::numeric_limits<std::int32_t>::min(), 3},
  };
  for (const Case& c : cases) {
    const auto packet = Encode(Stream{c.id, 7, {1.0f}});
    EXPECT_EQ(packet.size(), 2 + c.idBytes + 2 + 1 + 4) << c.id;
    auto back = Decode(packet);
    ASSERT_TRUE(back) << c.id;
    EXPECT_EQ(std::get<Stream>(*back).object, c.id);
  }
}

TEST(Wire, StreamIdsInAnyButTheirShortestFormAreRefused) {
  // Version, type, the id's two varints, sequence 7, no values.
  auto stream = [](std::vector<std::uint8_t> id) {
    std::vector<std::uint8_t> p{kVersion, Encode(Stream{})[1]};
    p.insert(p.end(), id.begin(), id.end());
    p.insert(p.end(), {7, 0, 0});
    return p;
  };
  ASSERT_TRUE(Decode(stream({0x14, 0x02})));
  const std::vector<std::uint8_t> refused[] = {
      {0x94, 0x00, 0x02},              // the member part with a trailing zero group
      {0x14, 0x82, 0x00},              // the count likewise
      {0x80, 0x20, 0x01},              // a member part past 12 bits
      {0x14, 0x80, 0x80, 0x40},        // a count past 20 bits
      {0x14, 0xff, 0xff, 0xff, 0x0f},  // a count past 20 bits in more bytes
  };
  for (const auto& id : refused) EXPECT_FALSE(Decode(stream(id))) << testing::PrintToString(id);
}

TEST(Wire, SequenceNewerTakesTheNearerWayRound) {
  struct Case {
    std::uint16_t a, b;
    bool newer;
  } cases[] = {{2, 1, true}, {1, 2, false}, {1, 1, false}, {0, 65535, true}, {65535, 0, false},
               {5, 65530, true}, {32767, 0, true}, {32768, 0, false}, {41000, 8000, false}};
  for (const Case& c : cases) EXPECT_EQ(SequenceNewer(c.a, c.b), c.newer) << c.a << " after " << c.b;
}

// ---- Reliable traffic under loss, in the process

TEST(LossyLink, ReliableCallsAndPropertiesArriveOnceAndInOrder) {
  RoomBed bed(Carrier::InProcess, {}, 20261224);
  BedMember& a = bed.Add();
  BedMember& b = bed.Add();
  // Set on both ends before the room is made, so creating and joining also run over the lossy
  // link.
  rooms::LinkConditions lossy;
  lossy.latency = 0.05;
  lossy.jitter = 0.02;
  lossy.loss = 0.05;
  lossy.duplicate = 0.02;
  a.embedded->SetConditions(lossy);
  b.embedded->SetConditions(lossy);
  RoomSettings s;
  a.c().CreateRoom("Den", s);
  ASSERT_TRUE(bed.Until([&] { return a.c().InRoom(); }));
  b.c().JoinRoom("Den");
  ASSERT_TRUE(bed.Until([&] { return b.c().InRoom(); }));
  SceneObject* box = a.c().Spawn("Box", {}, {}, 0);
  constexpr int kCalls = 600;
  // Every third call, from 0 on, is a "Note" with text and the others are "Hit" with a number.
  // Property changes go in between, on every tenth step.
  for (int i = 0; i < kCalls; ++i) {
    a.c().RemoteCall(*box, i % 3 ? "Hit" : "Note", brakmoor::CallTarget::AllMembers,
                     i % 3 ? CallArgs{std::int32_t{i}} : CallArgs{std::to_string(i)});
    if (i % 10 == 0) a.c().SetMemberProperties(1, {{"Step", i}});
    bed.Step();
  }
  const std::int32_t id = a.c().InfoOf(*box)->objectId;
  // Searches again on each call, since the copy does not exist on the second device until the
  // spawn arrives. The object id is the same on both devices; the pointers are not.
  auto copy = [&]() -> Probe* {
    for (SceneObject* o : b.t->world().RootObjects())
      if (auto info = b.c().InfoOf(*o); info && info->objectId == id) return o->FindComponent<Probe>();
    return nullptr;
  };
  ASSERT_TRUE(bed.Until([&] { return copy() && copy()->seen.size() >= kCalls; }, 3000));
  // A duplicate delivered late would show up in these steps and make the exact comparison below
  // fail.
  bed.Steps(120);  // nothing more comes
  std::vector<std::string> want;
  for (int i = 0; i < kCalls; ++i) want.push_back(i % 3 ? "Hit " + std::to_string(i) : "Note " + std::to_string(i));
  EXPECT_EQ(copy()->seen, want);
  int changes = 0;
  // Steps 0, 10 and so on up to 590 make 60 changes, and each must be reported once. The last
  // value is therefore 590, which is kCalls - 10.
  for (const auto& line : b.rec.lines) changes += line == "props 1 Step";
  EXPECT_EQ(changes, kCalls / 10);
  EXPECT_EQ(IntProperty(b.c().ThisRoom()->members[0].properties, "Step"), kCalls - 10);
}

// Hits that devices claim from each other pass only when a weapon could have dealt them, the
// sender claims for itself, has not been killed and keeps within the fastest fire rate; a
// victim's device claims knives and blasts on its own avatar from their thrower.
struct HitClaims : Core {
  std::uint16_t hit = 0, kill = 0;  // the ids of the hit and kill calls

  // Members 1 to 3 in one room, member 1's avatar spawned, the room checking `limits`' claims.
  void Start(RoomLimits limits = {}) {
    Make(limits);
    Peer(1);
    Peer(2);
    Peer(3);
    Feed(1, Spawn{Object(1, 1), "Avatar", {}, {}, 0, ""});
    Feed(2, DefineName{limits.hitClaims.method});
    Feed(2, DefineName{limits.hitClaims.deathMethod});
    for (const NameDefined& n : out.Of<NameDefined>(2)) (n.method == limits.hitClaims.method ? hit : kill) = n.id;
  }
  // Whether the room relays a hit on member 1's avatar claimed by `from`.
  bool Claim(PeerId from, float damage, std::int32_t attacker, wire::CallTarget target = wire::CallTarget::OneMember,
             std::int32_t to = 1) {
    out.got.clear();
    Feed(from, wire::Call{Object(1, 1), hit, target, to, {damage, std::string("non-headshot"), attacker}});
    return out.Of<CallRelay>(1).size() + out.Of<CallRelay>(3).size() == 1;
  }
};

TEST_F(HitClaims, ImplausibleHitClaimsAreDroppedAndCounted) {
  Start();
  const std::uint64_t bad = core->stats().badPackets;
  // Member 1 owns the avatar hit: its own device judges knives and blasts on it, from
  // whoever threw them.
  struct Case {
    const char* what;
    PeerId from;
    float damage;
    std::int32_t attacker;
    wire::CallTarget target;
    bool relayed;
    std::int32_t to = 1;  // the member the claim is sent to
  } cases[] = {
      {"a body hit", 2, 10, 2, wire::CallTarget::OneMember, true},
      {"a head hit", 2, 20, 2, wire::CallTarget::OneMember, true},
      {"damage no rifle deals", 2, 35, 2, wire::CallTarget::OneMember, false},
      {"a missile blast judged by the shooter", 2, 30, 2, wire::CallTarget::OneMember, false},
      {"a claim for another attacker", 2, 10, 3, wire::CallTarget::OneMember, false},
      {"a claim sent to everyone", 2, 10, 2, wire::CallTarget::All, false},
      {"a grenade blast on the victim's own device", 1, 10, 2, wire::CallTarget::OneMember, true},
      {"a knife on the victim's own device", 1, 20, 3, wire::CallTarget::OneMember, true},
      {"a missile blast on the victim's own device", 1, 30, 2, wire::CallTarget::OneMember, true},
      {"its own grenade's blast", 1, 10, 1, wire::CallTarget::OneMember, true},
      {"damage no knife or blast deals", 1, 35, 2, wire::CallTarget::OneMember, false},
      {"an attacker the room never had", 1, 10, 9, wire::CallTarget::OneMember, false},
      {"a hit on member 1's avatar sent to member 3", 2, 10, 2, wire::CallTarget::OneMember, false, 3},
      {"a blast on member 1's avatar claimed to member 2", 1, 10, 2, wire::CallTarget::OneMember, false, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Claim(c.from, c.damage, c.attacker, c.target, c.to), c.relayed) << c.what;
  EXPECT_EQ(core->stats().implausibleHits, 8u);

  // Faster than any rifle: the burst passes, then claims wait for the rate.
  now += 10;
  int passed = 0;
  for (int i = 0; i < 20; ++i) passed += Claim(3, 10, 3);
  EXPECT_EQ(passed, 8);
  now += 0.5;
  passed = 0;
  for (int i = 0; i < 20; ++i) passed += Claim(3, 10, 3);
  EXPECT_EQ(passed, 8);  // the burst again, no more

  // A member whose device told of its death claims nothing more.
  now += 10;
  Feed(2, wire::Call{Object(1, 1), kill, wire::CallTarget::OneMember, 1, {}});
  EXPECT_FALSE(Claim(2, 10, 2));
  EXPECT_EQ(core->stats().badPackets, bad) << "implausible claims are not malformed packets";
}

// The room checks claims by the match rules it was given: another rifle's damage and its
// headshot pass and the old ones no longer do, a grenade judged on the thrower's device is
// claimed from others, and the claim rate is the table's.
TEST_F(HitClaims, TheChecksFollowTheMatchRulesTheRoomIsGiven) {
  MatchRules rules = ShippedMatchRules();
  rules.hitCall = "Hurt";
  rules.killCall = "Credit";
  rules.rifle.applied = rules.rifle.carried = 12;
  rules.knife.applied = rules.knife.carried = 25;
  rules.grenade.judge = HitJudge::Attacker;
  rules.grenade.applied = 15;
  rules.hitClaimsPerSecond = 4;
  rules.hitClaimBurst = 3;
  RoomLimits limits;
  limits.hitClaims = HitClaimsOf(rules);
  Start(limits);
  struct Case {
    const char* what;
    PeerId from;
    float damage;
    std::int32_t attacker;
    bool relayed;
  } cases[] = {
      {"the new body hit", 2, 12, 2, true},
      {"the new head hit", 2, 24, 2, true},
      {"the grenade blast, judged by its thrower", 2, 15, 2, true},
      {"the old body hit", 2, 10, 2, false},
      {"the old head hit", 2, 20, 2, false},
      {"the new knife on the victim's own device", 1, 25, 2, true},
      {"the old knife on the victim's own device", 1, 20, 2, false},
      {"the grenade blast on the victim's own device", 1, 15, 2, false},
      {"the missile blast on the victim's own device, unchanged", 1, 30, 2, true},
  };
  for (const Case& c : cases) {
    now += 10;  // a full bucket for each
    EXPECT_EQ(Claim(c.from, c.damage, c.attacker), c.relayed) << c.what;
  }
  now += 10;
  int passed = 0;
  for (int i = 0; i < 10; ++i) passed += Claim(3, 12, 3);
  EXPECT_EQ(passed, 3) << "the table's burst";
  now += 0.5;
  EXPECT_EQ(Claim(3, 12, 3) + Claim(3, 12, 3) + Claim(3, 12, 3), 2) << "then the table's rate";

  // The kill call named in the table ends the member's claims.
  Feed(2, wire::Call{Object(1, 1), kill, wire::CallTarget::OneMember, 1, {}});
  now += 10;
  EXPECT_FALSE(Claim(2, 12, 2));
}

}  // namespace
}  // namespace brakmoor::test
