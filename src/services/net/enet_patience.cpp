#include "services/net/enet_patience.h"

#include <enet/enet.h>

#include <cstdint>

namespace brakmoor::net {

// ENet's own early drop (after `timeoutLimit` doublings of the first wait, once the minimum
// has passed) never comes: with the wait capped the doublings stop short of it.
constexpr enet_uint32 kNoEarlyDrop = 1u << 16;

void SetPeerPatience(ENetPeer* peer, std::uint32_t timeoutMs) {
  if (peer) enet_peer_timeout(peer, kNoEarlyDrop, timeoutMs, timeoutMs);
}

void CapResendWaits(ENetHost* host, std::vector<std::uint32_t>* lossSeen) {
  if (!host) return;
  if (lossSeen) lossSeen->resize(host->peerCount, 0);
  for (ENetPeer* peer = host->peers; peer < host->peers + host->peerCount; ++peer) {
    if (peer->state == ENET_PEER_STATE_DISCONNECTED || enet_list_empty(&peer->sentReliableCommands)) continue;
    // ENet doubles a wait only when it resends, and counts each resend as a packet lost: a peer
    // whose count has not moved has no wait to cap.
    if (lossSeen) {
      std::uint32_t& seen = (*lossSeen)[static_cast<std::size_t>(peer - host->peers)];
      if (peer->packetsLost == seen) continue;
      seen = peer->packetsLost;
    }
    for (ENetListIterator it = enet_list_begin(&peer->sentReliableCommands);
         it != enet_list_end(&peer->sentReliableCommands); it = enet_list_next(it)) {
      auto* command = reinterpret_cast<ENetOutgoingCommand*>(it);
      if (command->roundTripTimeout > kResendCapMs) command->roundTripTimeout = kResendCapMs;
    }
    // The check of the peer is due by the first packet's capped wait.
    const auto* first = reinterpret_cast<const ENetOutgoingCommand*>(enet_list_begin(&peer->sentReliableCommands));
    const enet_uint32 due = first->sentTime + first->roundTripTimeout;
    // Times wrap around: `due` is earlier when the difference, read as signed, is negative.
    if (static_cast<std::int32_t>(due - peer->nextTimeout) < 0) peer->nextTimeout = due;
  }
}

}  // namespace brakmoor::net
