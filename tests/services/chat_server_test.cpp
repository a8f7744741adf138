// The chat server over loopback with raw clients: a greeting whose backend check is slow
// holds up only that player, not the messages of those already connected.

#include "services/chat/chat_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

#include "services/chat/chat_wire.h"
#include "services/rooms/enet_transport.h"

namespace brakmoor::chat {
namespace {

namespace cw = chat::wire;

// Tickets "t-<name>"; everyone is everyone's friend. The check of "t-Slow" waits until released.
class SlowDirectory : public Directory {
 public:
  std::optional<Identity> WhoIs(const std::string& ticket) override {
    if (ticket == "t-Slow") {
      std::unique_lock lock(mutex);
      waiting = true;
      wake.notify_all();
      wake.wait(lock, [&] { return released; });
    }
    return Identity{"id-" + ticket, ticket.substr(2)};
  }
  std::optional<std::vector<std::string>> FriendNames(const std::string&) override {
    return std::vector<std::string>{"Ann", "Bob", "Slow"};
  }
  void Release() {
    std::lock_guard lock(mutex);
    released = true;
    wake.notify_all();
  }
  bool Waiting() {
    std::lock_guard lock(mutex);
    return waiting;
  }

 private:
  std::mutex mutex;
  std::condition_variable wake;
  bool waiting = false, released = false;
};

// One player's connection, greeting as soon as it opens.
struct RawClient {
  RawClient(std::uint16_t port, std::string name) : link("127.0.0.1", port), name(std::move(name)) { link.Open(); }
  void Poll() {
    std::vector<rooms::LinkEvent> events;
    link.Poll(events);
    for (auto& e : events) {
      if (e.kind == rooms::LinkEvent::Kind::Opened) Send(cw::Hello{cw::kVersion, "", "t-" + name, name});
      if (e.kind != rooms::LinkEvent::Kind::Packet) continue;
      auto packet = cw::Decode(e.packet);
      if (!packet) continue;
      if (std::holds_alternative<cw::Welcome>(*packet)) welcomed = true;
      if (auto* m = std::get_if<cw::Message>(&*packet)) heard.push_back(m->sender + ": " + m->text);
    }
  }
  void Send(const cw::Packet& p) { link.Send(rooms::wire::Channel::Reliable, cw::Encode(p)); }
  rooms::EnetLink link;
  std::string name;
  bool welcomed = false;
  std::vector<std::string> heard;
};

TEST(ChatServer, ASlowBackendCheckHoldsUpOnlyThePlayerConnecting) {
  auto directory = std::make_shared<SlowDirectory>();
  ChatServerOptions o;
  o.port = 0;
  o.maxPeers = 16;
  o.directory = directory;
  std::string error;
  auto server = ChatServer::Open(std::move(o), &error);
  ASSERT_TRUE(server) << error;
  struct ReleaseAtEnd {  // a failed check must not leave the server's checker waiting
    SlowDirectory& d;
    ~ReleaseAtEnd() { d.Release(); }
  } releaseAtEnd{*directory};
  server->Start();
  RawClient ann(server->port(), "Ann"), bob(server->port(), "Bob");
  std::vector<RawClient*> all{&ann, &bob};
  const auto until = [&](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end)
      for (RawClient* c : all) c->Poll();
    return done();
  };
  ASSERT_TRUE(until([&] { return ann.welcomed && bob.welcomed; }));

  RawClient slow(server->port(), "Slow");
  all.push_back(&slow);
  ASSERT_TRUE(until([&] { return directory->Waiting(); }));
  ann.Send(cw::SendPrivate{"Bob", "still here"});
  EXPECT_TRUE(until([&] { return !bob.heard.empty(); }));  // while Slow's check waits
  EXPECT_EQ(bob.heard, std::vector<std::string>{"Ann: still here"});
  EXPECT_FALSE(slow.welcomed);

  directory->Release();
  EXPECT_TRUE(until([&] { return slow.welcomed; }));
  server->Stop();
}

}  // namespace
}  // namespace brakmoor::chat
