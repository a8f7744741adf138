/*
 * Builds a small room network for tests and moves it forward by hand. RoomBed holds either an
 * EmbeddedNetwork or an EnetRoomServer, chosen once by the Carrier, and connects each added
 * device's client through it. Step advances the server and the devices together, and Until and Add
 * are loops over Step, so a test waits in steps rather than by sleeping. Client callbacks end up
 * as text in each member's Recorder, while remote calls on a spawned Box end up in that copy's
 * Probe; tests then compare those lines.
 */
#pragma once
// Devices with room clients on one room service, carried in the process or over UDP on
// loopback: the bed the room service's suite runs on, both ways alike.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/scene_object.h"
#include "platform/clients/room_client.h"
#include "platform/world.h"
#include "services/rooms/embedded_network.h"
#include "services/rooms/embedded_room_client.h"
#include "services/rooms/enet_transport.h"
#include "services/rooms/room_service_client.h"
#include "support/test_device.h"

namespace brakmoor::test {

// A networked test object's component: what was called on this copy, in order.
class Probe : public Component {
 public:
  std::vector<std::string> seen;
  void Hit(std::int32_t n) { seen.push_back("Hit " + std::to_string(n)); }
  void Note(std::string text) { seen.push_back("Note " + text); }
  const CallTable* calls() const override {
    // Built on the first call and shared by every Probe. A remote call finds its method by these
    // strings, so tests must pass exactly "Hit" or "Note".
    static const CallTable table({CallTable::Entry("Hit", &Probe::Hit), CallTable::Entry("Note", &Probe::Note)});
    return &table;
  }
};

// Everything a client reports, as short lines.
class Recorder : public RoomListener, public Referenceable {
 public:
  std::vector<std::string> lines;
  std::vector<ListedRoom> lastList;
  std::vector<RoomEvent> events;
  // Keeps the latest cause; a later connect does not reset it.
  DisconnectReason reason = DisconnectReason::None;

  void OnConnected() override { lines.push_back("connected"); }
  void OnDisconnected(DisconnectReason r) override {
    reason = r;
    lines.push_back(std::string("disconnected ") + ReasonName(r));
  }
  void OnLobbyJoined() override { lines.push_back("lobby"); }
  void OnLobbyLeft() override { lines.push_back("lobby left"); }
  void OnRoomListChanged(const std::vector<ListedRoom>& list) override {
    // Replaced each time, so it holds the newest list only, while `lines` gains one "list" per
    // change.
    lastList = list;
    lines.push_back("list");
  }
  void OnRoomCreated() override { lines.push_back("created"); }
  void OnRoomCreationFailed(std::int16_t code, const std::string&) override {
    lines.push_back("create failed " + std::to_string(code));
  }
  void OnRoomJoined() override { lines.push_back("joined"); }
  void OnOpenRoomJoinFailed(std::int16_t code, const std::string&) override {
    // Worded apart from "join failed", so a test can tell a failed random join from a failed join
    // by name.
    lines.push_back("random failed " + std::to_string(code));
  }
  void OnRoomJoinFailed(std::int16_t code, const std::string&) override {
    lines.push_back("join failed " + std::to_string(code));
  }
  void OnRoomLeft() override { lines.push_back("left"); }
  void OnMemberEntered(const RoomMember& m) override { lines.push_back("entered " + std::to_string(m.number)); }
  void OnMemberLeft(const RoomMember& m) override { lines.push_back("member left " + std::to_string(m.number)); }
  void OnHostChanged(const RoomMember& m) override { lines.push_back("host " + std::to_string(m.number)); }
  void OnMemberPropertiesChanged(const RoomMember& m, const std::vector<std::string>& keys) override {
    // Keys follow in the order delivered: member 1 changing only "Step" gives "props 1 Step".
    std::string line = "props " + std::to_string(m.number);
    for (const auto& k : keys) line += " " + k;
    lines.push_back(line);
  }
  void OnRoomEvent(const RoomEvent& e) override {
    events.push_back(e);
    lines.push_back("event " + std::to_string(e.code));
  }
  // Matches a whole line anywhere in the history, so an earlier occurrence counts too; clear
  // `lines` first to wait for a repeat.
  bool Saw(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

inline Catalog RoomCatalog() {
  Catalog c;
  c.AddTemplate("Box", [](World& w) -> SceneObject& {
    SceneObject& o = w.CreateObject("Box");
    // Gives every device's copy of a Box its own call log, since each device builds the object
    // from its own catalog.
    o.Attach<Probe>();
    return o;
  });
  for (const char* scene : {"Hall", "Field"})
    c.AddScene(scene, -1, [](World&) {});
  return c;
}

enum class Carrier { InProcess, Udp };

// Members are destroyed in reverse order, so both pointers to the client are released before the
// device it was built on.
struct BedMember {
  std::unique_ptr<TestDevice> t;
  std::shared_ptr<RoomServiceClient> client;
  std::shared_ptr<EmbeddedRoomClient> embedded;  // in the process only
  Recorder rec;
  RoomClient& c() { return *client; }
};

class RoomBed {
 public:
  explicit RoomBed(Carrier carrier, rooms::RoomCoreOptions core = {}, std::uint64_t seed = 7) : carrier_(carrier) {
    if (carrier == Carrier::InProcess) {
      rooms::EmbeddedNetworkOptions o;
      o.core = std::move(core);
      // Set after the move, which would otherwise overwrite it; an interval passed in by the
      // caller is therefore ignored.
      o.core.roomListInterval = 0;
      o.seed = seed;
      network_ = rooms::EmbeddedNetwork::Make(std::move(o));
    } else {
      rooms::EnetServerOptions o;
      // Port 0 lets the system pick a free port, which Add reads back from the server.
      o.port = 0;
      o.core = std::move(core);
      o.core.roomListInterval = 0;
      std::string error;
      server_ = rooms::EnetRoomServer::Open(std::move(o), &error);
      if (!server_) ADD_FAILURE() << error;
    }
  }

  // A device with a connected client.
  BedMember& Add(const std::string& name = "") {
    auto m = std::make_unique<BedMember>();
    m->t = std::make_unique<TestDevice>(RoomCatalog(), 1.0f / 60, 1);
    RoomServiceClientOptions o;
    o.appVersion = "1";
    if (carrier_ == Carrier::InProcess) {
      m->embedded = std::make_shared<EmbeddedRoomClient>(*m->t->device, network_, o);
      m->client = m->embedded;
    } else {
      m->client = std::make_shared<RoomServiceClient>(
          *m->t->device, std::make_unique<rooms::EnetLink>("127.0.0.1", server_->port()), o);
    }
    // Subscribed before Connect, so that the recorder is in place for the first callbacks.
    m->client->Subscribe(m->rec, m->rec);
    m->client->SetMemberName(name);
    m->client->SetSceneSync(true);
    m->client->Connect();
    // Stays valid as more members are added: the vector moves its pointers, not the members they
    // own.
    BedMember& ref = *m;
    members_.push_back(std::move(m));
    // The member is already in the list, so these steps run its device too. A timeout records a
    // failure but still returns the member.
    EXPECT_TRUE(Until([&] { return ref.client->IsReady(); }));
    return ref;
  }

  // One frame on every device, with the server serviced between them.
  void Step() {
    // Serviced ahead of the devices, so what they send during their frames waits for the next
    // Step.
    if (server_) server_->Service(1);
    for (auto& m : members_)
      if (m->t) m->t->Frames(1);
  }
  // Tests the condition before each step, so one that already holds costs no step, and once more
  // after the last: 600 steps mean up to 601 checks.
  bool Until(const std::function<bool()>& done, int steps = 600) {
    for (int i = 0; i < steps; ++i) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) Step();
  }

  std::shared_ptr<rooms::EmbeddedNetwork> network_;
  std::unique_ptr<rooms::EnetRoomServer> server_;

 private:
  Carrier carrier_;
  // Declared last and so destroyed first, while the network or server the clients use still
  // exists.
  std::vector<std::unique_ptr<BedMember>> members_;
};

}  // namespace brakmoor::test
