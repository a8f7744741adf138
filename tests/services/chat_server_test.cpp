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

// Tickets "t-<name>" but "t-Nobody"; everyone is everyone's friend. The check of "t-Slow"
// waits until released.
class SlowDirectory : public Directory {
 public:
  // The id keeps the whole ticket and the name drops its first two characters: "t-Ann" gives
  // "id-t-Ann" and "Ann". A ticket shorter than two characters would make substr throw.
  std::optional<Identity> WhoIs(const std::string& ticket) override {
    if (ticket == "t-Nobody") return std::nullopt;
    if (ticket == "t-Slow") {
      std::unique_lock lock(mutex);
      waiting = true;
      wake.notify_all();
      // Waiting gives up the mutex, so Waiting() and Release() can get in meanwhile. The condition
      // also covers a release that came first, and since released is never set back, later checks
      // of "t-Slow" pass at once.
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
  // Opening only starts the connection. The greeting goes out from Poll, so a client nobody polls
  // never greets.
  RawClient(std::uint16_t port, std::string name, std::uint8_t version = cw::kVersion)
      : link("127.0.0.1", port), name(std::move(name)), version(version) {
    link.Open();
  }
  void Poll() {
    std::vector<rooms::LinkEvent> events;
    link.Poll(events);
    for (auto& e : events) {
      if (e.kind == rooms::LinkEvent::Kind::Opened) {
        auto hello = cw::Encode(cw::Hello{cw::kVersion, "", "t-" + name, name});
        // Changed after encoding, so that a greeting of another version differs from a good one in
        // its first byte alone.
        hello[0] = version;
        link.Send(rooms::wire::Channel::Reliable, hello);
      }
      if (e.kind == rooms::LinkEvent::Kind::Closed) closed = true;
      if (e.kind != rooms::LinkEvent::Kind::Packet) continue;
      auto packet = cw::Decode(e.packet);
      if (!packet) continue;
      if (std::holds_alternative<cw::Welcome>(*packet)) welcomed = true;
      if (auto* r = std::get_if<cw::Refusal>(&*packet)) refusal = r->code;
      if (auto* m = std::get_if<cw::Message>(&*packet)) heard.push_back(m->sender + ": " + m->text);
    }
  }
  void Send(const cw::Packet& p) { link.Send(rooms::wire::Channel::Reliable, cw::Encode(p)); }
  rooms::EnetLink link;
  std::string name;
  std::uint8_t version;
  bool welcomed = false;
  bool closed = false;
  // Empty until a refusal arrives, and an empty optional equals no code, so a connection closed
  // without a reason fails the comparison.
  std::optional<ChatErrorCode> refusal;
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
  // Declared after the server, so it is destroyed first: the check is released before the server's
  // destructor runs, even when an ASSERT leaves the test early.
  struct ReleaseAtEnd {  // a failed check must not leave the server's checker waiting
    SlowDirectory& d;
    ~ReleaseAtEnd() { d.Release(); }
  } releaseAtEnd{*directory};
  server->Start();
  RawClient ann(server->port(), "Ann"), bob(server->port(), "Bob");
  std::vector<RawClient*> all{&ann, &bob};
  // The clients have no thread here and move only when polled. The list is captured by reference,
  // so a client added later is polled too.
  const auto until = [&](const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < end)
      for (RawClient* c : all) c->Poll();
    return done();
  };
  ASSERT_TRUE(until([&] { return ann.welcomed && bob.welcomed; }));

  RawClient slow(server->port(), "Slow");
  all.push_back(&slow);
  // Once this holds, the check has begun and cannot end before Release, so the message below is
  // surely sent during it.
  ASSERT_TRUE(until([&] { return directory->Waiting(); }));
  ann.Send(cw::SendPrivate{"Bob", "still here"});
  EXPECT_TRUE(until([&] { return !bob.heard.empty(); }));  // while Slow's check waits
  EXPECT_EQ(bob.heard, std::vector<std::string>{"Ann: still here"});
  EXPECT_FALSE(slow.welcomed);

  // The second release, at the end of the test, changes nothing.
  directory->Release();
  EXPECT_TRUE(until([&] { return slow.welcomed; }));
  server->Stop();
}

// A greeting of another protocol version is told so, as the rooms do; every refusal reaches
// the server's log with its kind and address.
TEST(ChatServer, RefusedGreetingsAreToldWhyAndLogged) {
  ChatServerOptions o;
  o.port = 0;
  o.directory = std::make_shared<SlowDirectory>();
  std::vector<std::string> refused;
  std::mutex mutex;
  // Takes the mutex because the server may call this from a thread of its own, and copies both
  // views into a string that outlasts the call.
  o.refused = [&](std::string_view kind, std::string_view address) {
    std::lock_guard lock(mutex);
    refused.push_back(std::string(kind) + " from " + std::string(address));
  };
  std::string error;
  auto server = ChatServer::Open(std::move(o), &error);
  ASSERT_TRUE(server) << error;
  server->Start();
  // Each case has one thing wrong: Ann's ticket is good but her version is one too high, while
  // Nobody has the right version and an unknown ticket.
  struct Case {
    const char* name;
    std::uint8_t version;
    ChatErrorCode code;
    const char* logged;
  } cases[] = {
      {"Ann", cw::kVersion + 1, ChatErrorCode::BadVersion, "another version from 127.0.0.1"},
      {"Nobody", cw::kVersion, ChatErrorCode::BadTicket, "bad ticket from 127.0.0.1"},
  };
  for (const Case& c : cases) {
    RawClient client(server->port(), c.name, c.version);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!client.closed && std::chrono::steady_clock::now() < end) client.Poll();
    EXPECT_FALSE(client.welcomed) << c.name;
    EXPECT_EQ(client.refusal, c.code) << c.name;
    std::lock_guard lock(mutex);
    // Compares only the newest entry, so the order of the cases matters. The empty test comes
    // first because back() needs an element.
    EXPECT_EQ(refused.empty() ? "" : refused.back(), c.logged) << c.name;
  }
  server->Stop();
}

}  // namespace
}  // namespace brakmoor::chat
