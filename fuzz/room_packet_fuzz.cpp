// Feeds arbitrary bytes to the room service's packet decoder, and then to a room core as the
// packets of a peer already in a room. Besides the sanitizers' checks: a packet that decodes
// must encode back to the same bytes, and the core must stay whole whatever it is fed.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "services/rooms/room_core.h"
#include "services/rooms/wire.h"

namespace {

using namespace brakmoor::rooms;

struct Sink final : RoomOutput {
  void Send(PeerId, wire::Channel, std::span<const std::uint8_t> packet) override {
    if (!wire::Decode(packet)) {
      std::fprintf(stderr, "room fuzz: the core sent a packet it cannot read back\n");
      std::abort();
    }
  }
  void Drop(PeerId) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> packet(data, size);
  if (auto m = wire::Decode(packet)) {
    const auto again = wire::Encode(*m);
    if (again.size() != size || !std::equal(again.begin(), again.end(), data)) {
      std::fprintf(stderr, "room fuzz: a decoded packet encodes to other bytes\n");
      std::abort();
    }
  }
  // The same bytes as traffic of a member of a room with an object and a method name.
  static double now = 0;
  Sink sink;
  RoomCoreOptions o;
  o.clock = [] { return now; };
  RoomCore core(o, sink);
  for (PeerId p : {1, 2}) {
    core.Connected(p);
    core.Receive(p, wire::Channel::Reliable, wire::Encode(wire::Hello{wire::kVersion, "1", "", "p"}));
  }
  core.Receive(1, wire::Channel::Reliable, wire::Encode(wire::CreateRoom{"Den", 0, true, true, {}, {}, {}}));
  core.Receive(2, wire::Channel::Reliable, wire::Encode(wire::JoinRoom{"Den", {}}));
  core.Receive(1, wire::Channel::Reliable,
               wire::Encode(wire::Spawn{wire::kObjectsPerMember + 1, "Box", {}, {}, 0, ""}));
  core.Receive(1, wire::Channel::Reliable, wire::Encode(wire::DefineName{"Hit"}));
  for (auto channel : {wire::Channel::Reliable, wire::Channel::Stream, wire::Channel::Unreliable})
    core.Receive(2, channel, packet);
  core.Tick();
  return 0;
}
