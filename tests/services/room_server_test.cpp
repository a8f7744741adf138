// The room server as a server process hosts it: on its own thread, over loopback UDP, letting
// in only clients with a session ticket of its backend, by the backend's name.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "services/backend/backend_core.h"
#include "services/room_bed.h"
#include "services/rooms/room_server.h"
#include "support/lossy_udp_relay.h"

namespace brakmoor::test {
namespace {

// Each test opens a backend on a database in a temporary directory and a room server that shares
// it, then connects clients over loopback with tickets from SignIn. The server answers on its own
// thread, but a client moves only when the test runs its device's frames, so whatever depends on
// an answer is polled with Until and not checked straight after the request. The slow-check test
// leaves the fixture's server aside and opens an ENet server with its own ticket check. The
// address parsing test uses no fixture at all.
struct RoomServerTest : ::testing::Test {
  // Declared first and so destroyed last: the server goes, then this reference to the backend, and
  // only then the directory that holds backend.db.
  TempDir dir;
  std::shared_ptr<backend::Backend> core;
  std::unique_ptr<rooms::RoomServer> server;

  // The backend has to be open before the room server's options can take it. Port 0 leaves the
  // choice of a free port to the system, so tests ask server->port() for the real one.
  void SetUp() override {
    std::string error;
    backend::BackendOptions o;
    o.databasePath = dir.path() / "backend.db";
    core = backend::Backend::Open(o, &error);
    ASSERT_TRUE(core) << error;
    rooms::RoomServerOptions r;
    r.port = 0;
    r.backend = core;
    server = rooms::RoomServer::Open(r, &error);
    ASSERT_TRUE(server) << error;
    server->Start();
  }
  // The name is stored through the new ticket before that ticket is handed out, so a client that
  // connects with it already has its display name in the backend.
  std::string SignIn(const std::string& id, const std::string& name) {
    auto in = core->SignInByCustomIdentifier(id, true);
    EXPECT_TRUE(in.ok());
    EXPECT_TRUE(core->UpdateDisplayName(in.value().sessionTicket, name).ok());
    return in.value().sessionTicket;
  }
  // A client device that presents `ticket`; frames run until `done` or about 3 s.
  struct Client {
    // The client is built on this device, so the device stands before it and is destroyed after
    // it.
    TestDevice t{RoomCatalog(), 1.0f / 60, 1};
    std::shared_ptr<RoomServiceClient> client;
    Recorder rec;
  };
  std::unique_ptr<Client> Connect(std::uint16_t port, const std::string& ticket, const std::string& name) {
    auto c = std::make_unique<Client>();
    RoomServiceClientOptions o;
    // Captured by value, since `ticket` is a reference parameter and the client may ask for it
    // after Connect has returned.
    o.ticket = [ticket] { return ticket; };
    c->client = std::make_shared<RoomServiceClient>(*c->t.device, std::make_unique<rooms::EnetLink>("127.0.0.1", port),
                                                    o);
    // Subscribed before connecting, so that the recorder misses no report, not even an early
    // refusal. The client comes back still connecting; callers wait for IsReady or for a
    // disconnect reason.
    c->client->Subscribe(c->rec, c->rec);
    c->client->SetMemberName(name);
    c->client->Connect();
    return c;
  }
  // Runs frames of this one client only; others stand still meanwhile. The condition is tested
  // once more after the last frame, so an answer that arrives in that frame still counts.
  static bool Until(Client& c, const std::function<bool()>& done, int frames = 300) {
    for (int i = 0; i < frames && !done(); ++i) {
      c.t.Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));  // the server answers on its own thread
    }
    return done();
  }
};

TEST_F(RoomServerTest, AMemberIsKnownByTheBackendsNameAndAForgedTicketIsRefused) {
  const std::string ticket = SignIn("device-1", "Rook");
  auto good = Connect(server->port(), ticket, "Someone Else");
  ASSERT_TRUE(Until(*good, [&] { return good->client->IsReady(); }));
  good->client->CreateRoom("Den", {});
  ASSERT_TRUE(Until(*good, [&] { return good->client->InRoom(); }));
  // The client called itself "Someone Else"; the name stored with its ticket wins.
  EXPECT_EQ(good->client->ThisRoom()->members[0].name, "Rook");

  auto forged = Connect(server->port(), "not-a-ticket", "Rook");
  // Waits for whatever reason comes first, so a wrong one shows up in the next check and not as a
  // timeout.
  ASSERT_TRUE(Until(*forged, [&] { return forged->rec.reason != DisconnectReason::None; }));
  EXPECT_EQ(forged->rec.reason, DisconnectReason::TicketRefused);
  EXPECT_FALSE(forged->rec.Saw("connected"));
}

// A mobile network goes silent for seconds at a time. Both ends keep the connection through
// such a stall, and what was sent during it arrives once the network is back.
TEST_F(RoomServerTest, ARoomSurvivesATenSecondStallAndCarriesOn) {
  // Both clients talk to the relay's port, so one pause silences both while the server keeps
  // running.
  LossyUdpRelay relay(server->port(), 0);
  auto host = Connect(relay.port(), SignIn("device-1", "Rook"), "");
  auto guest = Connect(relay.port(), SignIn("device-2", "Wren"), "");
  // Steps both devices each round, which Until can't do. 1500 rounds of at least 10 ms make 15 s
  // or more, enough to outlast the 10 s stall.
  auto both = [&](const std::function<bool()>& done) {
    for (int i = 0; i < 1500 && !done(); ++i) {
      host->t.Frames(1);
      guest->t.Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
  };
  ASSERT_TRUE(both([&] { return host->client->IsReady() && guest->client->IsReady(); }));
  host->client->CreateRoom("Den", {});
  ASSERT_TRUE(both([&] { return host->client->InRoom(); }));
  guest->client->JoinRoom("Den");
  ASSERT_TRUE(both([&] { return guest->client->InRoom() && host->rec.Saw("entered 2"); }));

  relay.Pause(true);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool sent = false;
  // Called for its running time, not its result: both clients keep servicing their connections
  // through the stall. The condition also sends the properties, once, after about 5 s, so some 5 s
  // of silence still follow.
  both([&] {
    if (!sent && std::chrono::steady_clock::now() > until - std::chrono::seconds(5)) {
      host->client->SetMemberProperties(1, {{"Team", std::string("DuoTeam1")}});  // sent into the stall
      sent = true;
    }
    return std::chrono::steady_clock::now() > until;
  });
  relay.Pause(false);
  ASSERT_TRUE(both([&] { return guest->rec.Saw("props 1 Team"); }));
  guest->client->SetMemberProperties(2, {{"Team", std::string("DuoTeam2")}});
  EXPECT_TRUE(both([&] { return host->rec.Saw("props 2 Team"); }));
  // No reason recorded on either side: the stall was ridden out on the same connection, not mended
  // by a new one.
  EXPECT_EQ(host->rec.reason, DisconnectReason::None);
  EXPECT_EQ(guest->rec.reason, DisconnectReason::None);
  EXPECT_TRUE(host->client->InRoom() && guest->client->InRoom());
}

// The name a player chooses after connecting reaches the room, from the backend.
TEST_F(RoomServerTest, AMembersNameFollowsTheDisplayNameChosenLater) {
  auto in = core->SignInByCustomIdentifier("device-2", true);
  ASSERT_TRUE(in.ok());
  const std::string fresh = in.value().sessionTicket;  // no display name yet
  auto a = Connect(server->port(), fresh, "");
  auto b = Connect(server->port(), SignIn("device-3", "Birch"), "Birch");
  ASSERT_TRUE(Until(*a, [&] { return a->client->IsReady(); }));
  a->client->CreateRoom("Den", {});
  ASSERT_TRUE(Until(*a, [&] { return a->client->InRoom(); }));
  ASSERT_TRUE(Until(*b, [&] { return b->client->IsReady(); }));
  b->client->JoinRoom("Den");
  ASSERT_TRUE(Until(*b, [&] { return b->client->InRoom(); }));
  // The backend learns the name before the client announces it, because the room takes the name
  // from there.
  ASSERT_TRUE(core->UpdateDisplayName(fresh, "Rook").ok());
  a->client->SetMemberName("Rook");
  const auto nameOfFirst = [](Client& c) { return c.client->ThisRoom()->members.front().name; };
  // Checked in the other member's copy of the room and then in the member's own.
  EXPECT_TRUE(Until(*b, [&] { return nameOfFirst(*b) == "Rook"; })) << nameOfFirst(*b);
  EXPECT_TRUE(Until(*a, [&] { return nameOfFirst(*a) == "Rook"; })) << nameOfFirst(*a);
}

// A ticket check waits for the backend, which may be busy committing: the players already in
// are served meanwhile, and the one being checked gets in when the answer comes.
TEST_F(RoomServerTest, ASlowTicketCheckHoldsUpOnlyThePeerBeingChecked) {
  // These three are used by the ticket check on the server's side, so they are declared before
  // slowServer and outlive it.
  std::mutex mutex;
  std::condition_variable wake;
  bool answer = false;
  rooms::EnetServerOptions o;
  o.port = 0;
  o.authenticate = [&](const std::string& ticket) -> std::optional<rooms::PeerIdentity> {
    if (ticket == "slow") {
      std::unique_lock lock(mutex);
      // The condition covers a release that comes before the wait starts, as well as spurious
      // wake-ups. The 10 s limit keeps a failing run from hanging.
      wake.wait_for(lock, std::chrono::seconds(10), [&] { return answer; });
    }
    return rooms::PeerIdentity{ticket, ticket == "slow" ? "Slow" : "Quick"};
  };
  std::string error;
  auto slowServer = rooms::EnetRoomServer::Open(std::move(o), &error);
  ASSERT_TRUE(slowServer) << error;
  slowServer->Start(2);
  auto release = [&] {
    std::lock_guard lock(mutex);
    answer = true;
    wake.notify_all();
  };
  auto quick = Connect(slowServer->port(), "quick", "");
  ASSERT_TRUE(Until(*quick, [&] { return quick->client->IsReady(); }));
  auto slow = Connect(slowServer->port(), "slow", "");
  // The condition is never true, so all 20 frames run, at least 200 ms, to let the greeting reach
  // the check.
  Until(*slow, [] { return false; }, 20);  // its greeting is being checked
  quick->client->CreateRoom("Den", {});
  // Kept in variables and checked after release(): an ASSERT failing here would leave the test
  // with the check still blocked.
  const bool joined = Until(*quick, [&] { return quick->client->InRoom(); });
  const bool slowWaited = !slow->client->IsReady();
  release();
  EXPECT_TRUE(joined);
  EXPECT_TRUE(slowWaited);
  EXPECT_TRUE(Until(*slow, [&] { return slow->client->IsReady(); }));
  EXPECT_EQ(slow->rec.reason, DisconnectReason::None);
}

TEST(ListenAddress, ParsesAddressesAndPorts) {
  struct Case {
    const char* text;
    bool ok;
    const char* address;
    std::uint16_t port;
  } cases[] = {
      {"127.0.0.1:7451", true, "127.0.0.1", 7451}, {"0.0.0.0:9000", true, "0.0.0.0", 9000},
      {"[::1]:7451", true, "::1", 7451},           {"localhost", true, "localhost", 1},
      {"[::1]", true, "::1", 1},                   {"127.0.0.1:", false, "", 0},
      {"127.0.0.1:70000", false, "", 0},           {":7451", false, "", 0},
      {"[::1", false, "", 0},                      {"127.0.0.1:74x", false, "", 0},
  };
  for (const Case& c : cases) {
    std::string address, error;
    // Starts at 1 to show that text without a port leaves the caller's value alone: "localhost"
    // expects 1. A port that is given must be a whole number that fits 16 bits, so 70000 and 74x
    // are refused.
    std::uint16_t port = 1;
    EXPECT_EQ(rooms::ParseListenAddress(c.text, &address, &port, &error), c.ok) << c.text;
    if (!c.ok) {
      // A refusal has to explain itself; address and port are not looked at then.
      EXPECT_FALSE(error.empty()) << c.text;
      continue;
    }
    EXPECT_EQ(address, c.address) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
  }
}

}  // namespace
}  // namespace brakmoor::test
