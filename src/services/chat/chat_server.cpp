/*
 * Runs the chat core behind ENet: network callbacks turn client packets into core calls, and the
 * core's events go back out as packets. A new peer has no session; its greeting is queued to a
 * checker thread, and a later tick admits the answer and stores the session that further requests
 * need. The peer table belongs to the hosts' lock and the greeting queues to a mutex of their own,
 * so a ticket check holds neither. Open builds the state before the hosts that call into it, and
 * the destructor stops those hosts before that state goes.
 */
#include "services/chat/chat_server.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "services/chat/backend_directory.h"
#include "services/chat/chat_wire.h"
#include "services/net/enet_hosts.h"

namespace brakmoor::chat {

namespace {

constexpr std::int64_t kGreetingMs = 10000;  // a peer must say who it is this soon
constexpr std::int64_t kBadWindowMs = 10000;

// A status without a message becomes a false flag and an empty text, so the receiver can tell it
// from a message that is empty.
wire::Packet PacketOf(const Event& event) {
  return std::visit(
      [](const auto& e) -> wire::Packet {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, Connected>) return wire::Welcome{};
        else if constexpr (std::is_same_v<T, Disconnected>) return wire::Goodbye{e.reason};
        else if constexpr (std::is_same_v<T, StatusUpdate>)
          return wire::Status{e.user, e.state, e.message.has_value(), e.message.value_or("")};
        else if constexpr (std::is_same_v<T, PrivateMessage>) return wire::Message{e.sender, e.text, e.channel};
        else if constexpr (std::is_same_v<T, Subscribed>) return wire::SubscribeResult{e.channels, e.results};
        else if constexpr (std::is_same_v<T, Unsubscribed>) return wire::UnsubscribeResult{e.channels};
        else return wire::Refusal{e.error.code, e.error.message};
      },
      event);
}

}  // namespace

struct ChatServer::Impl final : net::PeerHandler {
  // Session 0 means not admitted, which lasts through the ticket check, while greeted turns true
  // as soon as the first Hello arrives.
  struct Peer {
    SessionId session = 0;
    std::string address;
    bool greeted = false;
    std::int64_t connectedAtMs = 0;
    double tokens = 0;
    std::int64_t tokensAtMs = 0;
    int bad = 0;
    std::int64_t badSinceMs = 0;
  };

  explicit Impl(ChatServerOptions o)
      : options(std::move(o)),
        directory(options.directory ? options.directory : std::make_shared<BackendDirectory>(options.backend)),
        core(*directory, options.chat) {
    checker = std::thread([this] { CheckGreetings(); });
  }

  ~Impl() override {
    {
      // The flag is set under the mutex so the checker cannot miss it between testing its
      // condition and going to sleep. The join then waits out a check in progress, and greetings
      // still queued are dropped.
      std::lock_guard lock(greetMutex);
      stopping = true;
    }
    greetWake.notify_all();
    checker.join();
  }

  ChatServerOptions options;
  std::shared_ptr<Directory> directory;
  ChatCore core;
  std::unique_ptr<net::EnetHosts> hosts;
  std::unordered_map<net::PeerId, Peer> peers;  // under the hosts' lock
  std::int64_t lastSweepMs = 0;
  std::atomic<std::uint64_t> packetsIn{0}, badPackets{0}, peersDisconnected{0};

  // Greetings are checked with the backend on a thread of their own, so a slow backend
  // holds up only the players connecting, not everyone's traffic; the answers are admitted
  // under the hosts' lock in the next tick.
  struct Greeting {
    net::PeerId peer = 0;
    std::string ticket, userId;
  };
  struct Checked {
    net::PeerId peer = 0;
    ChatCore::Admission admission;
  };
  std::mutex greetMutex;
  std::condition_variable greetWake;
  std::deque<Greeting> toCheck;  // under greetMutex
  std::vector<Checked> checked;  // under greetMutex
  bool stopping = false;         // under greetMutex
  std::thread checker;

  void CheckGreetings() {
    std::unique_lock lock(greetMutex);
    while (true) {
      greetWake.wait(lock, [&] { return stopping || !toCheck.empty(); });
      if (stopping) return;
      Greeting g = std::move(toCheck.front());
      toCheck.pop_front();
      // Unlocked while the ticket is checked, so Greet can queue and the tick can collect
      // meanwhile. The result carries the peer's id, since the peer itself may be gone by then.
      lock.unlock();
      Checked c{g.peer, core.Check(g.ticket, g.userId)};
      lock.lock();
      checked.push_back(std::move(c));
    }
  }

  void AdmitChecked() {
    std::vector<Checked> ready;
    {
      std::lock_guard lock(greetMutex);
      ready.swap(checked);
    }
    for (Checked& c : ready) {
      if (!peers.contains(c.peer)) continue;  // gone while it was checked
      auto result = core.Admit(std::move(c.admission), SinkFor(c.peer));
      if (result.error) {
        End(c.peer, *result.error, ChatDisconnectReason::Refused,
            result.error->code == ChatErrorCode::BadTicket   ? "bad ticket"
            : result.error->code == ChatErrorCode::WrongUser ? "another player's name"
                                                             : "greeting refused");
        continue;
      }
      // Looked up again because the sink given to Admit can erase the peer when the core reports a
      // disconnection. With no peer left to hold it, the new session is ended here rather than
      // left in the core.
      if (auto it = peers.find(c.peer); it != peers.end()) it->second.session = result.session;
      else core.Disconnect(result.session);
    }
  }

  std::int64_t Now() const { return options.chat.clock(); }

  void SendTo(net::PeerId peer, const wire::Packet& packet) {
    hosts->Send(peer, 0, net::Delivery::Reliable, wire::Encode(packet));
  }

  void Log(std::string_view kind, const Peer& p) {
    if (options.refused) options.refused(kind, p.address.empty() ? "unknown" : p.address);
  }

  // Says why, then ends the connection once that has left. `kind` names the refusal for the log.
  void End(net::PeerId peer, std::optional<ChatError> why, ChatDisconnectReason reason, std::string_view kind) {
    auto it = peers.find(peer);
    if (it == peers.end()) return;
    Log(kind, it->second);
    const SessionId session = it->second.session;
    // Erased before the core is told, so a report it makes about this session finds no peer and
    // cannot drop the connection a second time. The session is copied first because erasing
    // destroys the entry.
    peers.erase(it);
    if (session) core.Disconnect(session);
    if (why) SendTo(peer, wire::Refusal{why->code, why->message});
    SendTo(peer, wire::Goodbye{reason});
    hosts->Drop(peer);
  }

  Sink SinkFor(net::PeerId peer) {
    // Captures the id and not a Peer, because the sink can outlast the table entry. It reads and
    // erases entries, so it has to run under the hosts' lock.
    return [this, peer](const Event& event) {
      SendTo(peer, PacketOf(event));
      if (const auto* refused = std::get_if<chat::Refused>(&event);
          refused && (refused->error.code == ChatErrorCode::RateLimited || refused->error.code == ChatErrorCode::MailboxFull))
        if (auto it = peers.find(peer); it != peers.end())
          Log(refused->error.code == ChatErrorCode::RateLimited ? "message rate limit" : "mailbox full", it->second);
      // The core ended the session (the same user connected elsewhere): so does the connection.
      if (std::holds_alternative<chat::Disconnected>(event)) {
        if (auto it = peers.find(peer); it != peers.end()) {
          it->second.session = 0;
          peers.erase(it);
          hosts->Drop(peer);
        }
      }
    };
  }

  // Counts in fixed windows: the first bad packet 10,000 ms or more after badSinceMs opens a new
  // one at zero. With the limit at 20, nineteen in a window are tolerated and the twentieth ends
  // the peer. That erases p, so callers must return right after this.
  void Bad(net::PeerId id, Peer& p) {
    ++badPackets;
    const std::int64_t now = Now();
    if (now - p.badSinceMs >= kBadWindowMs) {
      p.badSinceMs = now;
      p.bad = 0;
    }
    if (++p.bad < options.badPacketsBeforeDisconnect) return;
    ++peersDisconnected;
    End(id, ChatError{ChatErrorCode::Unavailable, "Disconnected for too many malformed or refused messages"},
        ChatDisconnectReason::Refused, "kicked for bad packets");
  }

  // A token bucket refilled by elapsed time and capped at the burst. With 50 a second and a burst
  // of 200, an empty bucket holds 5 after 100 ms (100 / 1000 * 50), enough for five packets.
  // Fractions are kept, so frequent packets lose no credit to rounding.
  bool TakeToken(Peer& p) {
    const std::int64_t now = Now();
    p.tokens = std::min(options.packetBurst, p.tokens + static_cast<double>(now - p.tokensAtMs) / 1000.0 *
                                                            options.packetsPerSecond);
    p.tokensAtMs = now;
    if (p.tokens < 1) return false;
    p.tokens -= 1;
    return true;
  }

  void Connected(net::PeerId peer, std::string_view address) override {
    Peer& p = peers[peer];
    p.address = address;
    p.connectedAtMs = p.tokensAtMs = p.badSinceMs = Now();
    p.tokens = options.packetBurst;
    // The peer is already in the table when it is counted, so with maxPeers at 2 the third one is
    // refused. Being connected, it can be told why before it is dropped.
    if (peers.size() > options.maxPeers)
      End(peer, ChatError{ChatErrorCode::Unavailable, "The chat service is full"}, ChatDisconnectReason::Refused,
          "the chat service is full");
  }

  void Disconnected(net::PeerId peer) override {
    auto it = peers.find(peer);
    if (it == peers.end()) return;
    if (it->second.session) core.Disconnect(it->second.session);
    peers.erase(it);
  }

  void Received(net::PeerId id, std::uint8_t, std::span<const std::uint8_t> bytes) override {
    auto it = peers.find(id);
    if (it == peers.end()) return;
    Peer& p = it->second;
    ++packetsIn;
    // Charged before decoding, so malformed packets cost tokens too, and a peer that keeps sending
    // past its rate also runs into the bad packet limit.
    if (!TakeToken(p)) {
      Log("packet rate limit", p);
      return Bad(id, p);
    }
    // A greeting of another version does not decode; it is answered as one.
    if (!p.greeted && !bytes.empty() && bytes[0] != wire::kVersion) return RefuseVersion(id);
    auto packet = wire::Decode(bytes);
    if (!packet || !wire::FromClient(*packet)) return Bad(id, p);
    if (auto* hello = std::get_if<wire::Hello>(&*packet)) return Greet(id, p, *hello);
    if (!p.greeted) return Bad(id, p);  // nothing before the greeting
    if (!p.session) return;             // nor before the welcome: dropped
    const SessionId s = p.session;
    std::visit(
        [&](auto& m) {
          using T = std::decay_t<decltype(m)>;
          if constexpr (std::is_same_v<T, wire::AddFriends>) core.AddFriends(s, m.users);
          else if constexpr (std::is_same_v<T, wire::RemoveFriends>) core.RemoveFriends(s, m.users);
          else if constexpr (std::is_same_v<T, wire::SetPresence>)
            core.SetPresence(s, m.state, m.hasMessage ? std::optional(m.message) : std::nullopt);
          else if constexpr (std::is_same_v<T, wire::SendPrivate>) core.SendPrivate(s, m.recipient, m.text);
          else if constexpr (std::is_same_v<T, wire::Subscribe>) core.Subscribe(s, m.channels);
          else if constexpr (std::is_same_v<T, wire::Unsubscribe>) core.Unsubscribe(s, m.channels);
        },
        *packet);
  }

  void Greet(net::PeerId id, Peer& p, const wire::Hello& hello) {
    if (p.greeted) return Bad(id, p);
    // Set before the check is queued, so a second Hello counts as bad instead of starting another
    // check, and the sweep for silent peers leaves this one alone.
    p.greeted = true;
    if (hello.protocol != wire::kVersion) return RefuseVersion(id);
    {
      std::lock_guard lock(greetMutex);
      toCheck.push_back({id, hello.ticket, hello.userId});
    }
    greetWake.notify_one();
  }

  void RefuseVersion(net::PeerId id) {
    End(id, ChatError{ChatErrorCode::BadVersion, "The chat service speaks another version"},
        ChatDisconnectReason::Refused, "another version");
  }

  void Tick() override {
    AdmitChecked();
    const std::int64_t now = Now();
    // Admission runs on each tick, the sweep at most once a second. A silent peer therefore goes
    // at the first sweep 10,000 ms or more after it connected, not at that exact moment.
    if (now - lastSweepMs < 1000) return;
    lastSweepMs = now;
    core.Expire();
    // Collected first, because End erases from peers and would invalidate the iterator of a loop
    // over it.
    std::vector<net::PeerId> silent;
    for (const auto& [id, p] : peers)
      if (!p.greeted && now - p.connectedAtMs >= kGreetingMs) silent.push_back(id);
    for (net::PeerId id : silent)
      End(id, ChatError{ChatErrorCode::NotConnected, "No greeting in time"}, ChatDisconnectReason::Refused,
          "no greeting in time");
  }
};

ChatServer::ChatServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

ChatServer::~ChatServer() { Stop(); }

std::unique_ptr<ChatServer> ChatServer::Open(ChatServerOptions options, std::string* error) {
  if (!options.backend && !options.directory) {
    if (error) *error = "the chat service needs a backend";
    return nullptr;
  }
  // Impl comes first because the hosts take it as their handler; from here on the options are read
  // from impl, since they have been moved there.
  auto impl = std::make_unique<Impl>(std::move(options));
  net::EnetHostsOptions h;
  h.address = impl->options.address;
  h.port = impl->options.port;
  // At least one slot is asked for even when maxPeers is 0; Connected still compares with the
  // option itself, so with 0 each peer is refused as over the limit.
  h.maxPeers = std::max<std::size_t>(1, impl->options.maxPeers);
  h.channels = 1;
  h.timeoutMs = impl->options.timeoutMs;
  impl->hosts = net::EnetHosts::Open(h, *impl, error);
  if (!impl->hosts) return nullptr;
  return std::unique_ptr<ChatServer>(new ChatServer(std::move(impl)));
}

void ChatServer::Start() { impl_->hosts->Start(impl_->options.pollMs); }
void ChatServer::Stop() {
  if (impl_ && impl_->hosts) impl_->hosts->Stop();
}
bool ChatServer::running() const { return impl_->hosts->running(); }
std::uint16_t ChatServer::port() const { return impl_->hosts->port(); }
ChatCore& ChatServer::core() { return impl_->core; }

std::string ChatServer::Describe() const {
  const std::size_t n = impl_->hosts->hostCount();
  return "chat UDP on " + impl_->options.address + ":" + std::to_string(port()) +
         (n > 1 ? " (" + std::to_string(n) + " hosts)" : "");
}

ChatServerStats ChatServer::stats() const {
  return {impl_->packetsIn.load(), impl_->badPackets.load(), impl_->peersDisconnected.load()};
}

}  // namespace brakmoor::chat
