// A room server of two ENet hosts, each running its rooms on a core of its own: members that
// came by different hosts find each other's rooms in the lobby, join them by name and at
// random and play in them, a room name is one server's, and a session holds one connection
// whichever hosts its connections came by.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "services/room_bed.h"
#include "services/rooms/enet_transport.h"

namespace brakmoor::test {
namespace {

// The lobby's list as the reports build it up.
struct Lobby : Recorder {
  std::map<std::string, ListedRoom> rooms;
  void OnRoomListChanged(const std::vector<ListedRoom>& list) override {
    Recorder::OnRoomListChanged(list);
    for (const auto& r : list) {
      if (r.removed) rooms.erase(r.name);
      else rooms[r.name] = r;
    }
  }
};

struct Member {
  TestDevice t{RoomCatalog(), 1.0f / 60, 1};
  std::shared_ptr<RoomServiceClient> client;
  Lobby rec;
  std::size_t host = 0;  // the one it came by
  RoomClient& c() { return *client; }
};

class RoomHosts : public ::testing::Test {
 protected:
  void SetUp() override {
    rooms::EnetServerOptions o;
    o.port = 0;
    o.maxPeers = 2 * net::kPeersPerEnetHost;
    o.core.roomListInterval = 0.02;
    // A ticket names its player.
    o.authenticate = [](const std::string& ticket) -> std::optional<rooms::PeerIdentity> {
      return rooms::PeerIdentity{ticket, "P-" + ticket};
    };
    std::string error;
    server = rooms::EnetRoomServer::Open(std::move(o), &error);
    ASSERT_TRUE(server) << error;
    ASSERT_EQ(server->hostCount(), 2u);
    server->Start(2);
  }
  void TearDown() override {
    members.clear();
    if (server) server->Stop();
  }

  // A connected member with `ticket`, and the host it came by.
  Member& Add(const std::string& ticket) {
    const auto before = server->hosts().PeersPerHost();
    auto m = std::make_unique<Member>();
    RoomServiceClientOptions o;
    o.ticket = [ticket] { return ticket; };
    m->client = std::make_shared<RoomServiceClient>(
        *m->t.device, std::make_unique<rooms::EnetLink>("127.0.0.1", server->port()), o);
    m->client->Subscribe(m->rec, m->rec);
    m->client->Connect();
    Member& ref = *m;
    members.push_back(std::move(m));
    EXPECT_TRUE(Until([&] { return ref.c().IsReady(); }));
    const auto after = server->hosts().PeersPerHost();
    for (std::size_t i = 0; i < after.size(); ++i)
      if (after[i] > before[i]) ref.host = i;
    return ref;
  }
  // Members until one came by `host` (the kernel spreads clients over the hosts' sockets).
  Member& AddOn(std::size_t host, const std::string& ticket) {
    for (int tries = 0; tries < 40; ++tries) {
      Member& m = Add(ticket + "-" + std::to_string(tries));
      if (m.host == host) return m;
    }
    ADD_FAILURE() << "no client came by host " << host;
    return *members.back();
  }

  bool Until(const std::function<bool()>& done, int frames = 300) {
    for (int i = 0; i < frames && !done(); ++i) {
      for (auto& m : members) m->t.Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // the hosts answer on their threads
    }
    return done();
  }

  std::unique_ptr<rooms::EnetRoomServer> server;
  std::vector<std::unique_ptr<Member>> members;
};

TEST_F(RoomHosts, AMemberOfOneHostFindsJoinsAndPlaysInARoomOfTheOther) {
  Member& a = AddOn(0, "a");
  Member& b = AddOn(1, "b");
  a.c().JoinLobby();
  ASSERT_TRUE(Until([&] { return a.c().InLobby() && a.rec.Saw("list"); }));

  // A room made on the other host reaches this lobby as it changes.
  RoomSettings settings;
  settings.properties = {{"mode", std::string("duel")}};
  settings.lobbyListedKeys = {"mode"};
  b.c().CreateRoom("Den", settings);
  ASSERT_TRUE(Until([&] { return b.c().InRoom() && a.rec.rooms.contains("Den"); }));
  EXPECT_EQ(a.rec.rooms["Den"].memberCount, 1);
  EXPECT_EQ(a.rec.rooms["Den"].properties.at("mode"), PropertyValue(std::string("duel")));

  // Its name is taken for this host too.
  a.c().CreateRoom("Den", {});
  ASSERT_TRUE(Until([&] { return a.rec.Saw("create failed " + std::to_string(room_error::kNameTaken)); }));

  a.c().JoinRoom("Den");
  ASSERT_TRUE(Until([&] { return a.c().InRoom() && b.rec.Saw("entered 2"); }));
  EXPECT_EQ(a.c().LocalMemberNumber(), 2);
  EXPECT_FALSE(a.c().IsHost());

  // Room traffic goes both ways between the hosts.
  a.c().SendRoomEvent(7, {1}, EventAudience::OtherMembers, EventKeeping::NotKept, true);
  b.c().SendRoomEvent(8, {2}, EventAudience::OtherMembers, EventKeeping::NotKept, true);
  ASSERT_TRUE(Until([&] { return b.rec.Saw("event 7") && a.rec.Saw("event 8"); }));
  EXPECT_EQ(b.rec.events.back().sender, 2);
  EXPECT_EQ(a.rec.events.back().sender, 1);

  // The host leaves: the member of the other host takes over.
  b.c().LeaveRoom();
  ASSERT_TRUE(Until([&] { return a.c().IsHost() && a.rec.Saw("member left 1"); }));

  // A name nobody holds is refused as before; the room is still there for the next one.
  Member& c = AddOn(0, "c");
  c.c().JoinRoom("Nowhere");
  ASSERT_TRUE(Until([&] { return c.rec.Saw("join failed " + std::to_string(room_error::kNoSuchRoom)); }));
  c.c().JoinRoom("Den");
  ASSERT_TRUE(Until([&] { return c.c().InRoom() && a.rec.Saw("entered 3"); }));
}

TEST_F(RoomHosts, ARandomJoinDrawsFromTheRoomsOfEveryHost) {
  Member& a = AddOn(0, "a");
  Member& b = AddOn(1, "b");
  RoomSettings duel;
  duel.properties = {{"mode", std::string("duel")}};
  b.c().CreateRoom("Den", duel);
  ASSERT_TRUE(Until([&] { return b.c().InRoom(); }));

  // Entering the lobby after the room was made, the whole list holds it.
  a.c().JoinLobby();
  ASSERT_TRUE(Until([&] { return a.rec.rooms.contains("Den"); }));

  a.c().JoinOpenRoom({{"mode", std::string("squad")}});
  ASSERT_TRUE(Until([&] { return a.rec.Saw("random failed " + std::to_string(room_error::kNoOpenRoom)); }));
  a.c().JoinOpenRoom({{"mode", std::string("duel")}});
  ASSERT_TRUE(Until([&] { return a.c().InRoom() && b.rec.Saw("entered 2"); }));
  EXPECT_EQ(a.c().ThisRoom()->name, "Den");

  // A closed room is no longer drawn, from either host.
  b.c().SetRoomOpen(false);
  Member& c = AddOn(0, "c");
  Member& d = AddOn(1, "d");
  c.c().JoinLobby();
  ASSERT_TRUE(Until([&] { return c.rec.rooms.contains("Den") && !c.rec.rooms["Den"].open; }));
  c.c().JoinOpenRoom({});
  d.c().JoinOpenRoom({});
  const std::string refused = "random failed " + std::to_string(room_error::kNoOpenRoom);
  EXPECT_TRUE(Until([&] { return c.rec.Saw(refused) && d.rec.Saw(refused); }));
}

TEST_F(RoomHosts, ASessionHoldsOneConnectionAcrossHosts) {
  // The same ticket connects again until a connection comes by the other host: each newer one
  // takes the older one's place, wherever the older one lives.
  Member& first = Add("same");
  first.c().JoinLobby();
  ASSERT_TRUE(Until([&] { return first.c().InLobby(); }));
  Member* last = &first;
  std::vector<Member*> replaced;
  for (int tries = 0; tries < 40 && last->host == first.host; ++tries) {
    replaced.push_back(last);
    last = &Add("same");
  }
  ASSERT_NE(last->host, first.host);
  EXPECT_TRUE(Until([&] {
    for (Member* m : replaced)
      if (m->c().IsConnected()) return false;
    return true;
  }));
  for (Member* m : replaced) EXPECT_EQ(m->rec.reason, DisconnectReason::Refused) << ReasonName(m->rec.reason);
  EXPECT_TRUE(last->c().IsReady());
}

}  // namespace
}  // namespace brakmoor::test
