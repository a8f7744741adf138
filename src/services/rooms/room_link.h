#pragma once
// A room client's connection to the room server, whatever carries it: packets on the three
// channels of the wire format, and the connection's coming and going.

#include <cstdint>
#include <span>
#include <vector>

#include "services/rooms/wire.h"

namespace brakmoor::rooms {

enum class LinkClosed : std::uint8_t {
  Unreachable,  // the server did not answer the connection request
  Lost,         // the connection dropped or timed out
  ByServer,     // the server ended it (a Refused packet before it says why)
  ByClient,
};

struct LinkEvent {
  enum class Kind : std::uint8_t { Opened, Packet, Closed } kind = Kind::Packet;
  wire::Channel channel = wire::Channel::Reliable;
  std::vector<std::uint8_t> packet;
  LinkClosed closed = LinkClosed::Lost;
};

class RoomLink {
 public:
  virtual ~RoomLink() = default;
  // Starts connecting; Opened or Closed follows. Ignored while open or opening.
  virtual void Open() = 0;
  virtual void Send(wire::Channel channel, std::span<const std::uint8_t> packet) = 0;
  // Ends the connection; a Closed(ByClient) follows.
  virtual void Close() = 0;
  // Services the connection and appends what happened since the last call, waiting up to
  // `waitMs` for something to happen when nothing has yet.
  virtual void Poll(std::vector<LinkEvent>& out, std::uint32_t waitMs = 0) = 0;
};

}  // namespace brakmoor::rooms
