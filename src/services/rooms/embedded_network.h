#pragma once
// The room service inside the process: one room core and the links of the devices that use
// it. Each link behaves as a network path with settable latency, jitter, loss and
// duplication, and carries the wire channels as the UDP transport does: the reliable one
// resends what is lost and delivers each packet once and in order, the stream channel drops
// packets older than one already delivered, the unreliable one just loses some. Everything
// random is drawn from one generator seeded at construction, so a run is the same run again
// when the clocks and the order of calls are.
//
// Time: each link reads its own clock (the device's unscaled time), so a device's latency is
// measured in its own frames; the core's clock is the latest time any link has shown it.
// Thread-safe: one lock guards the core and every link.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <random>

#include "services/rooms/room_core.h"
#include "services/rooms/room_link.h"

namespace brakmoor::rooms {

struct LinkConditions {
  double latency = 0;  // seconds one way
  double jitter = 0;   // up to this much more, drawn per packet
  double loss = 0;     // chance that a packet (or an acknowledgement) is lost
  double duplicate = 0;  // chance that a packet arrives twice
};

struct EmbeddedNetworkOptions {
  RoomCoreOptions core;  // its clock is ignored: the network gives it one
  std::uint64_t seed = 1;
};

class EmbeddedLink;

class EmbeddedNetwork : public std::enable_shared_from_this<EmbeddedNetwork> {
 public:
  static std::shared_ptr<EmbeddedNetwork> Make(EmbeddedNetworkOptions options);
  ~EmbeddedNetwork();

  // A link for one device, reading `clock`.
  std::unique_ptr<EmbeddedLink> NewLink(Clock clock, LinkConditions conditions = {});

  // Runs `f` on the core under the lock (for tests and tools).
  template <class F>
  auto WithCore(F&& f) {
    std::lock_guard lock(mutex_);
    return f(*core_);
  }

 private:
  friend class EmbeddedLink;
  struct Path;
  struct Output;
  explicit EmbeddedNetwork(EmbeddedNetworkOptions options);

  // Delivers what is due on the link's path, resends what was not acknowledged, ticks the core.
  void Pump(std::uint64_t link);
  void Transmit(Path& path, bool toServer, std::uint8_t kind, wire::Channel channel, std::uint32_t sequence,
                std::span<const std::uint8_t> packet);
  void SendOnPath(Path& path, bool toServer, wire::Channel channel, std::span<const std::uint8_t> packet);
  void Arrive(Path& path, bool toServer, std::uint8_t kind, wire::Channel channel, std::uint32_t sequence,
              std::vector<std::uint8_t> packet);
  void Touch(double now);

  std::mutex mutex_;
  std::unique_ptr<Output> output_;
  std::unique_ptr<RoomCore> core_;
  std::map<std::uint64_t, std::unique_ptr<Path>> paths_;
  std::uint64_t nextLink_ = 1;
  PeerId nextPeer_ = 1;
  std::uint64_t order_ = 0;  // ties between packets due at the same time go in sending order
  double coreTime_ = 0;
  std::mt19937_64 random_;
};

class EmbeddedLink final : public RoomLink {
 public:
  ~EmbeddedLink() override;
  void Open() override;
  void Send(wire::Channel channel, std::span<const std::uint8_t> packet) override;
  void Close() override;
  void Poll(std::vector<LinkEvent>& out, std::uint32_t waitMs = 0) override;  // never waits

  void SetConditions(LinkConditions conditions);
  // Refuses the next `count` connection requests, as an unreachable server would.
  void RefuseNextOpens(int count);
  // Loses the connection now, on both ends, as a cut cable would.
  void Break();

 private:
  friend class EmbeddedNetwork;
  // Ends the connection on both ends, telling this end the cause.
  void End(LinkClosed cause);
  EmbeddedLink(std::shared_ptr<EmbeddedNetwork> network, std::uint64_t id) : network_(std::move(network)), id_(id) {}
  std::shared_ptr<EmbeddedNetwork> network_;
  std::uint64_t id_;
};

// The process's one embedded room service, made on first use (every embedded client of the
// process shares it while any holds it). Its links read the clocks they are given.
std::shared_ptr<EmbeddedNetwork> SharedEmbeddedNetwork();

}  // namespace brakmoor::rooms
