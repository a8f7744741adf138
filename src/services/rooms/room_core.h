#pragma once
// The room service's logic, written once and driven by ticks: peers, the lobby and its room
// list, rooms with property tables, members numbered in join order with their own tables,
// the room host and its hand-over to the lowest member number, open/closed and
// listed/unlisted rooms, scene sync, networked objects, remote calls (to all, to all kept in
// the room cache, to one member), room events with the room cache, and view streams.
//
// A transport hands the core what its peers send (`Receive`) and tells it when a peer comes
// and goes; the core answers through `RoomOutput`. Every packet passes one validation point
// before anything is applied or relayed: it must decode, be allowed in the peer's state, name
// ids of the peer's room, carry values within the limits, and come from a peer with the
// right (the owner, for streams and despawns; the host, for scenes and room flags). A bad
// packet is dropped and counted; a peer past `badMessagesBeforeDisconnect` in one window is
// disconnected with a cause. Each peer's packets and bytes pass a token bucket: it fills at
// the per-second rate up to `rateBurstSeconds` of it, so the calls queued behind a stalled link
// get through when it clears, while a steady flood past the rate is dropped as bad.
//
// A peer must greet within `greetingSeconds`; with a ticket check, the greeting is answered
// when the check comes back (`TicketChecked`), so a slow backend holds up only the peers it
// is checking. One ticket holds one connection: a newer one takes its place. Refusals are
// reported to `refused` (the server's log counts them).
//
// Time comes from the injected clock, read on every call; `Tick` does the timed work
// (room list updates for the lobby, the limit windows, the greeting deadline). Not
// thread-safe: a transport that serves several threads holds a lock around it.
//
// A server may run several cores, one per host, each with rooms of its own (`RoomPeers`,
// `RoomDirectory`). A peer lives on one core at a time: a join of a room another core holds
// hands the peer, with everything the core knew of it, to that core, which answers the join;
// the lobby's list changes of each core reach the lobby members of the others.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/clients/match_rules.h"
#include "platform/clients/room_client.h"
#include "services/rooms/room_directory.h"
#include "services/rooms/wire.h"

namespace brakmoor::rooms {

using PeerId = std::uint64_t;
using Clock = std::function<double()>;  // seconds, never running backwards

// Per-peer limits. Over a rate, the packet is dropped and counted as bad.
// The hits that members' devices judge for themselves and claim from each other: a call named
// `method` to one member, whose first argument is the damage and whose last is the attacker's
// member number. The room relays a claim only when the damage is one of `damages`, the
// sender is the attacker, the sender has not been killed (it has sent `deathMethod`, as a
// victim's device does when its member dies) and its claims stay within `perSecond` with a
// `burst`; any other is dropped and counted (RoomCoreStats::implausibleHits), without blame.
// A hit a victim's own device judged on its avatar (a knife or a blast) is claimed by the
// victim for itself, from the projectile's owner, who may have died or left since it threw:
// it can only hurt the sender, so it passes when its damage is one of `ownDamages` and the
// attacker is a member number the room has given.
struct HitClaimRules {
  std::string method;  // empty: no check
  std::vector<float> damages;
  std::vector<float> ownDamages;
  std::string deathMethod;
  double perSecond = 0;
  double burst = 0;
};
// The checks of a match played by `rules`: the damages of the weapons judged on the attacker's
// device (a rifle's body and head hits) are claimed from others, those judged on the victim's
// device (knives and blasts) by the victim for itself.
HitClaimRules HitClaimsOf(const MatchRules& rules);

struct RoomLimits {
  int packetsPerSecond = 600;
  int bytesPerSecond = 256 * 1024;
  double rateBurstSeconds = 4;  // the buckets hold this many seconds of the two rates
  int roomsCreatedPerMinute = 20;
  int objectsPerMember = 256;         // live networked objects one member owns
  int bufferedCallsPerMember = 512;   // calls one member keeps in the room cache
  int cachedEventsPerMember = 64;
  int methodNamesPerRoom = 512;
  int maxMembersPerRoom = 64;         // also the limit of a room created with none
  int maxRooms = 20000;
  int maxPeers = 16380;  // a server opens one ENet host per 4,095
  int badMessagesBeforeDisconnect = 25;
  double badMessageWindowSeconds = 10;
  int peersPerAddress = 64;      // connections from one address; 0: no limit
  double greetingSeconds = 10;   // a peer that has not greeted this long after connecting is dropped
  HitClaimRules hitClaims = HitClaimsOf(ShippedMatchRules());
  // Keys a member may write into another member's table; any other such write is bad.
  std::set<std::string, std::less<>> sharedMemberKeys = {kTeamProperty};
};

// Who a session ticket belongs to, as the backend says.
struct PeerIdentity {
  std::string playerId;
  std::string displayName;
};
// None when the ticket is unknown. It may block (it asks the backend): a transport calls it
// off the threads that serve the peers.
using Authenticator = std::function<std::optional<PeerIdentity>(const std::string& ticket)>;
// Starts finding out whose `ticket` a greeting peer presents; the answer is handed back with
// RoomCore::TicketChecked, later or from inside the call. Without one, every peer is taken on
// its word.
using TicketCheck = std::function<void(std::uint64_t peer, const std::string& ticket)>;
// A refusal the server logs: its kind ("bad ticket") and the peer's address.
using RefusalLog = std::function<void(std::string_view kind, std::string_view address)>;

// A member the core put out (a peer it had let in), and why.
struct Disconnection {
  wire::Refusal why = wire::Refusal::None;
  std::string who;      // the player id (or the peer number) and the member name
  std::string address;  // empty when the transport gave none
  std::string detail;   // for bad messages, how many and the kind of the last one
};
using DisconnectionLog = std::function<void(const Disconnection&)>;

class RoomCore;

// The cores of one server and how their peers' traffic reaches them, as the transport routes it.
class RoomPeers {
 public:
  virtual ~RoomPeers() = default;
  // Runs `work` on core `index`, after what was given to it before.
  virtual void Post(std::size_t index, std::function<void(RoomCore&)> work) = 0;
  // Runs `work` on the core that holds `peer` (not at all when the peer has gone).
  virtual void Reach(PeerId peer, std::function<void(RoomCore&)> work) = 0;
  // The peer leaves this core for core `index`, where `arrive` takes it in: what the peer sends
  // from now on goes there, after it.
  virtual void Move(PeerId peer, std::size_t index, std::function<void(RoomCore&)> arrive) = 0;
  // The core has forgotten the peer: what it still sends goes nowhere.
  virtual void Forgotten(PeerId peer) = 0;
};

// Where a core stands among the cores of its server.
struct RoomShard {
  std::size_t index = 0;
  std::size_t count = 1;
  RoomDirectory* directory = nullptr;  // shared by the cores
  RoomPeers* peers = nullptr;
};

struct RoomCoreOptions {
  RoomLimits limits;
  Clock clock;             // required
  TicketCheck checkTicket;  // optional
  RefusalLog refused;       // optional
  DisconnectionLog disconnections;  // optional: told of every member the core puts out
  std::string appVersion;      // when set, only clients of this version are served
  std::uint64_t seed = 1;      // for the random join
  double roomListInterval = 0.1;  // seconds between room list updates to the lobby
  // One of several cores of a server (with a directory), or the peers' routes of a lone one.
  RoomShard shard;
};

class RoomOutput {
 public:
  virtual ~RoomOutput() = default;
  virtual void Send(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet) = 0;
  // The same packet to several peers (a transport may share one buffer).
  virtual void SendToMany(std::span<const PeerId> peers, wire::Channel channel, std::span<const std::uint8_t> packet) {
    for (PeerId p : peers) Send(p, channel, packet);
  }
  // Ends the peer's connection once what was sent to it has left. The core has already
  // forgotten the peer.
  virtual void Drop(PeerId peer) = 0;
};

struct RoomCoreStats {
  std::uint64_t packetsIn = 0;
  std::uint64_t badPackets = 0;       // dropped at the validation point
  std::uint64_t peersDisconnected = 0;  // for bad packets
  std::uint64_t relayed = 0;          // deliveries of calls, events and streams
  std::uint64_t implausibleHits = 0;  // hit claims dropped (see HitClaimRules)
};

class RoomCore {
 public:
  RoomCore(RoomCoreOptions options, RoomOutput& output);
  ~RoomCore();
  RoomCore(const RoomCore&) = delete;
  RoomCore& operator=(const RoomCore&) = delete;

  // `address`: the peer's network address, for the per-address cap and the log (empty: none).
  void Connected(PeerId peer, std::string_view address = {});
  void Receive(PeerId peer, wire::Channel channel, std::span<const std::uint8_t> packet);
  // The peer's connection ended (it left, dropped or timed out): it leaves its room.
  void Disconnected(PeerId peer);
  // The answer to a ticket check: who the ticket belongs to, none when it is unknown.
  void TicketChecked(PeerId peer, std::optional<PeerIdentity> who);
  void Tick();
  // Whether any peer lives here (a core with none has no timed work).
  bool busy() const { return !peers_.empty(); }

  const RoomCoreStats& stats() const { return stats_; }
  std::size_t peerCount() const { return peers_.size(); }
  std::size_t roomCount() const { return rooms_.size(); }
  // Bad packets counted for a peer in its current window (0 for an unknown peer).
  int badPacketsOf(PeerId peer) const;
  const RoomLimits& limits() const { return options_.limits; }

 private:
  struct Peer;
  struct Room;
  struct Object;
  struct Cached;

  void Handle(Peer& p, wire::Message& m, wire::Channel channel);
  void OnHello(Peer& p, wire::Hello& m);
  void Admit(Peer& p);  // the greeting is answered
  void OnCreate(Peer& p, wire::CreateRoom& m);
  void OnJoin(Peer& p, wire::JoinRoom& m);
  void OnJoinRandom(Peer& p, wire::JoinRandom& m);
  // A random join's pick `name`, on the core that holds it.
  void JoinPicked(Peer& p, const std::string& name, wire::JoinRandom& m);
  // Hands the peer to core `index`, which runs `then` on it there.
  void MoveTo(Peer& p, std::size_t index, std::function<void(RoomCore&, Peer&)> then);
  Peer& TakeIn(std::unique_ptr<Peer> p, bool inLobby);
  void SendListChanges(std::vector<wire::RoomEntry> changes);
  bool sharded() const { return options_.shard.directory != nullptr; }
  void OnSetFlags(Peer& p, const wire::SetRoomFlags& m);
  void OnMemberProperties(Peer& p, wire::SetMemberProperties& m);
  void OnLoadScene(Peer& p, wire::LoadScene& m);
  bool PlausibleHit(Peer& p, const std::string& method, const wire::Call& m);
  void OnSpawn(Peer& p, wire::Spawn& m);
  void OnDespawn(Peer& p, const wire::Despawn& m);
  void OnDefineName(Peer& p, wire::DefineName& m);
  void OnCall(Peer& p, wire::Call& m);
  void OnEvent(Peer& p, wire::RaiseEvent& m, wire::Channel received);
  void OnStream(Peer& p, wire::Stream& m, wire::Channel channel);

  void Enter(Peer& p, Room& r, wire::Table memberProperties, bool created);
  void Leave(Peer& p, bool tell);
  void RemoveObject(Room& r, std::int32_t id, bool tell);
  void DropRoom(Room& r);
  void MarkListed(Room& r);
  void SendRoomList();
  void SendRoomEntries(const std::vector<PeerId>& to, std::vector<wire::RoomEntry> entries);
  wire::RoomEntry EntryOf(const Room& r, bool removed) const;

  // Counts one bad packet of kind `what`; false when the peer was disconnected for it.
  bool Bad(Peer& p, const char* what = "a refused message");
  void Kick(Peer& p, wire::Refusal why, std::string detail = {});
  void OnMemberName(Peer& p, const wire::SetMemberName& m);
  void Rename(Peer& p, std::string name);
  void Forget(Peer& p);  // leaves its room and every table
  void LogRefusal(const Peer& p, wire::Refusal why);
  void Refuse(Peer& p, wire::JoinKind kind, wire::Refusal why);

  void Send(const Peer& p, const wire::Message& m, wire::Channel channel = wire::Channel::Reliable);
  void SendToRoom(const Room& r, const wire::Message& m, PeerId except = 0,
                  wire::Channel channel = wire::Channel::Reliable);
  void SendToPeers(const std::vector<PeerId>& to, const wire::Message& m, wire::Channel channel);
  double Now() const { return options_.clock(); }

  RoomCoreOptions options_;
  RoomOutput& output_;
  std::unordered_map<PeerId, std::unique_ptr<Peer>> peers_;
  std::map<std::string, std::unique_ptr<Room>, std::less<>> rooms_;
  std::set<PeerId> lobby_;
  std::unordered_map<std::string, int> peersAt_;         // connections by address
  std::unordered_map<std::string, PeerId> byTicket_;     // the connection each ticket holds
  double nextGreetingSweep_ = 0;
  std::set<std::string, std::less<>> listChanged_;  // rooms whose lobby entry changed
  std::vector<wire::RoomEntry> removedEntries_;     // entries of dropped rooms not yet sent
  double nextList_ = 0;
  std::mt19937_64 random_;
  RoomCoreStats stats_;
  std::vector<std::uint8_t> scratch_;  // the encoding buffer
  std::vector<PeerId> targets_;        // the receivers of one relay
};

}  // namespace brakmoor::rooms
