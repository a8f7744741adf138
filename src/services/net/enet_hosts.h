#pragma once
// A UDP service of many peers over ENet, for the room and chat servers. One ENet host takes at
// most 4,095 peers, so a service that needs more opens several hosts on the same address and
// port (the kernel spreads the clients over their sockets, each client staying with one),
// each serviced by its own thread. Either the service's logic sees one set of peers (one
// `PeerHandler`, every call into it made under one lock, whichever host the peer came by), or
// each host has a handler of its own, called under that host's own lock, and the handlers pass
// work to each other with `Post`. What a handler sends to a peer of another host is handed to
// that host's thread, which is woken for it.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

typedef struct _ENetHost ENetHost;

namespace brakmoor::net {

// A peer's number says which host it came by (`HostOf`).
using PeerId = std::uint64_t;

// Starts ENet for the process (once; safe to call again). False when it cannot.
bool StartEnet();

inline constexpr std::size_t kPeersPerEnetHost = 4095;
inline constexpr std::size_t kMaxEnetHosts = 256;
inline std::size_t HostOf(PeerId peer) { return static_cast<std::size_t>(peer % kMaxEnetHosts); }

// How a packet travels on its channel.
enum class Delivery : std::uint8_t {
  Reliable,    // resent until it arrives; in order on its channel
  Sequenced,   // may be lost; an older one after a newer one is dropped
  Unsequenced  // may be lost or come out of order
};

struct EnetHostsOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 0;  // 0: any free port
  std::size_t maxPeers = kPeersPerEnetHost;  // hosts are opened for this many
  std::size_t peersPerHost = kPeersPerEnetHost;  // at most kPeersPerEnetHost
  std::size_t channels = 1;
  // A peer that stops answering is dropped after this long.
  std::uint32_t timeoutMs = 15000;
};

// The service behind the hosts, or behind one of them. Calls come under its lock, one at a time.
class PeerHandler {
 public:
  virtual ~PeerHandler() = default;
  // `address`: the peer's IPv4 address as text.
  virtual void Connected(PeerId peer, std::string_view address) = 0;
  virtual void Received(PeerId peer, std::uint8_t channel, std::span<const std::uint8_t> packet) = 0;
  // The connection ended: the peer left, timed out, or was dropped by the service.
  virtual void Disconnected(PeerId peer) = 0;
  // The timed work, after each round of the first host's traffic (of its own host's, with a
  // handler per host).
  virtual void Tick() {}
  // Whether it has timed work to do while its host has no peers (a handler per host).
  virtual bool Busy() const { return false; }
};

class EnetHosts {
 public:
  // None, and why in `error`, when the address cannot be resolved or bound.
  static std::unique_ptr<EnetHosts> Open(const EnetHostsOptions& options, PeerHandler& handler, std::string* error);
  // A handler per host: `handlers` holds HostsFor(options) of them.
  static std::unique_ptr<EnetHosts> Open(const EnetHostsOptions& options, const std::vector<PeerHandler*>& handlers,
                                         std::string* error);
  static std::size_t HostsFor(const EnetHostsOptions& options);
  ~EnetHosts();
  EnetHosts(const EnetHosts&) = delete;
  EnetHosts& operator=(const EnetHosts&) = delete;

  std::uint16_t port() const { return port_; }
  std::size_t hostCount() const { return hosts_.size(); }
  // Peers connected through each host (for tests and the log).
  std::vector<std::size_t> PeersPerHost() const;

  // Waits up to `timeoutMs` for traffic on host `index`, then hands what came to the handler
  // and sends what is queued for that host's peers. Each host is serviced by one thread.
  void Service(std::size_t index, std::uint32_t timeoutMs);
  // Waits up to `pollMs` for traffic on any host of `group`, then services each: the hosts of
  // one thread.
  void ServiceHosts(std::span<const std::size_t> group, std::uint32_t pollMs);
  // Services the hosts on `threads` threads until Stop (each waiting at most `pollMs`), the hosts
  // dealt out in turn; 0: one per host, but no more than the cores the process may run on.
  void Start(std::uint32_t pollMs, std::size_t threads = 0);
  void Stop();
  bool running() const { return !threads_.empty(); }

  // For the handler, from inside its calls: send to one or several peers (a peer gone meanwhile
  // is skipped), or end a peer's connection once what was sent to it has left (no
  // Disconnected follows: the handler has forgotten the peer).
  void Send(PeerId peer, std::uint8_t channel, Delivery delivery, std::span<const std::uint8_t> packet);
  void SendToMany(std::span<const PeerId> peers, std::uint8_t channel, Delivery delivery,
                  std::span<const std::uint8_t> packet);
  void Drop(PeerId peer);
  // Runs `work` on host `index`'s thread under its handler's lock, before its next tick.
  void Post(std::size_t index, std::function<void()> work);
  // The same, after what the calling host's thread has sent so far is on its way: the sends a
  // handler makes for the peers of other hosts are handed over at the end of each round.
  void PostAfterSends(std::size_t index, std::function<void()> work);

 private:
  struct Host;
  EnetHosts() = default;

  static std::unique_ptr<EnetHosts> OpenHosts(const EnetHostsOptions& options, std::string* error);
  void RunPosted(Host& h);
  void HandOver(Host& h);
  std::uint32_t WaitOf(std::size_t index, std::uint32_t timeoutMs);
  void Round(std::size_t index, std::uint32_t timeoutMs);
  Host* Servicing() const;  // the host of ours the calling thread services, if any

  std::vector<std::unique_ptr<Host>> hosts_;
  bool oneHandler_ = true;
  std::uint16_t port_ = 0;
  std::uint32_t timeoutMs_ = 15000;
  struct Shared;
  std::unique_ptr<Shared> shared_;
  std::vector<std::thread> threads_;
};

}  // namespace brakmoor::net
