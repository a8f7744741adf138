/*
 * Builds a device's room client on an embedded link and hands network conditions on to that link,
 * turning a round-trip latency into one-way time.
 */
#include "services/rooms/embedded_room_client.h"

#include <algorithm>

#include "platform/device.h"

namespace brakmoor {

// The link's clock holds the device by reference, so the device must outlive the link.
EmbeddedRoomClient::EmbeddedRoomClient(Device& device, const std::shared_ptr<rooms::EmbeddedNetwork>& network,
                                       RoomServiceClientOptions options, rooms::LinkConditions conditions)
    : EmbeddedRoomClient(device,
                         network->NewLink([&device] { return device.time().unscaledTime; }, conditions),
                         std::move(options)) {}

EmbeddedRoomClient::EmbeddedRoomClient(Device& device, std::unique_ptr<rooms::EmbeddedLink> link,
                                       RoomServiceClientOptions options)
    : RoomServiceClient(device, std::move(link), std::move(options)) {}

void EmbeddedRoomClient::SetLatency(double seconds) {
  // Starts from zeroed conditions: 0.2 becomes 0.1 each way, a negative value 0, and jitter, loss
  // and duplication set earlier are cleared.
  rooms::LinkConditions c;
  c.latency = std::max(0.0, seconds) / 2;
  embedded().SetConditions(c);
}

void EmbeddedRoomClient::SetConditions(const rooms::LinkConditions& conditions) {
  embedded().SetConditions(conditions);
}

void EmbeddedRoomClient::RefuseNextConnections(int count) { embedded().RefuseNextOpens(count); }

void EmbeddedRoomClient::DropConnection() { embedded().Break(); }

}  // namespace brakmoor
