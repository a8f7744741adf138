#pragma once
// The room client of a device when the room service runs inside the process: the room
// client over a link of the process's embedded network, with the link's conditions at hand
// for tests and for trying things by hand.

#include <memory>

#include "services/rooms/embedded_network.h"
#include "services/rooms/room_service_client.h"

namespace brakmoor {

class EmbeddedRoomClient final : public RoomServiceClient {
 public:
  // A link of `network` that reads the device's unscaled clock.
  EmbeddedRoomClient(Device& device, const std::shared_ptr<rooms::EmbeddedNetwork>& network,
                     RoomServiceClientOptions options, rooms::LinkConditions conditions = {});

  // The time from a request to its answer (half of it each way).
  void SetLatency(double seconds);
  void SetConditions(const rooms::LinkConditions& conditions);
  // Refuses the next `count` connection requests (the client reports a refused connection).
  void RefuseNextConnections(int count);
  // Loses the connection now, as a dropped network would.
  void DropConnection();

 private:
  EmbeddedRoomClient(Device& device, std::unique_ptr<rooms::EmbeddedLink> link, RoomServiceClientOptions options);
  rooms::EmbeddedLink& embedded() { return static_cast<rooms::EmbeddedLink&>(link()); }
};

}  // namespace brakmoor
