#pragma once
// How long an ENet connection waits out a silent network. ENet doubles the wait before each
// resend of an unanswered reliable packet and drops the peer once a resend is due after its
// timeout; after a silence of three or four seconds the next resend is already due after
// that timeout, so a link that came back in time is dropped anyway. Capping the wait keeps
// resends coming every kResendCapMs while the link is silent: the peer answers as soon as
// the link is back, and only `timeoutMs` of silence ends a connection.

#include <cstdint>
#include <vector>

typedef struct _ENetHost ENetHost;
typedef struct _ENetPeer ENetPeer;

namespace brakmoor::net {

inline constexpr std::uint32_t kResendCapMs = 500;
// A phone's network may stall for 10 s and come back; a peer silent this long is gone.
inline constexpr std::uint32_t kSilentPeerTimeoutMs = 15000;
// A service that does not answer a connection this soon counts as unreachable for now (the
// caller tries again later).
inline constexpr std::uint32_t kConnectTimeoutMs = 5000;

// Sets a new peer's timeout: dropped after `timeoutMs` without an answer, and not sooner.
void SetPeerPatience(ENetPeer* peer, std::uint32_t timeoutMs);
// Caps the resend wait of every packet waiting for an answer on the host's peers. Call it
// after each service of the host. With `lossSeen` (kept by the caller for the host), only the
// peers that lost packets since the last call are looked at, which is what a host of thousands
// of peers can afford under load.
void CapResendWaits(ENetHost* host, std::vector<std::uint32_t>* lossSeen = nullptr);

}  // namespace brakmoor::net
