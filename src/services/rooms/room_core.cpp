/*
 * Runs the rooms of one core: admits peers, keeps rooms with their members, objects and cached
 * calls, and relays what members send. Each packet enters through Receive, which applies the rate
 * limits and checks its form, its channel and the peer's greeting before Handle passes it to the
 * handler for its type. Handlers check the rest against the room, then change it and tell the
 * members, refuse the wish, or count a bad message. Tick does the timed work: silent peers and the
 * lobby's list. With several cores a shared directory holds names, counts and tickets, and a peer
 * joining a room elsewhere moves there whole. Kick, Forget and MoveTo take the Peer away, so a
 * reference to it must not be used after them.
 */
#include "services/rooms/room_core.h"

#include <algorithm>
#include <deque>

namespace brakmoor::rooms {

using namespace wire;

namespace {

// Encoded bytes a member's table may take, and a room's; they keep a full room's first
// packet within kMaxPacket.
constexpr std::size_t kMemberTableBytes = 768;
constexpr std::size_t kRoomTableBytes = 2048;
// Half the cap leaves slack, because SendRoomEntries estimates the size of an entry instead of
// encoding it.
constexpr std::size_t kListChunkBytes = kMaxPacket / 2;

// Works the size out without encoding: 2 for the table, 4 plus the key's length for each entry,
// then 4 for a number or 2 plus the length for a string. A table of "hp" with a number takes 2 + 6
// + 4 = 12, one of "team" with "red" 2 + 8 + 5 = 15.
std::size_t TableBytes(const Table& t) {
  std::size_t n = 2;
  for (const auto& [k, v] : t) {
    n += 3 + k.size() + 1;
    n += std::holds_alternative<std::string>(v) ? 2 + std::get<std::string>(v).size() : 4;
  }
  return n;
}

// The position of T in the Message variant, found at compile time; a type that is not in the
// variant does not compile.
template <class T, std::size_t I = 0>
constexpr std::size_t IndexOf() {
  if constexpr (std::is_same_v<std::variant_alternative_t<I, Message>, T>) return I;
  else return IndexOf<T, I + 1>();
}

// Text from a peer as a log line may show it: control characters become '?'.
std::string Printable(std::string_view text) {
  // The cast to unsigned in the test below keeps bytes from 0x80 up, which a signed char would
  // make negative, so UTF-8 text stays whole.
  std::string out(text);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return out;
}

// A peer known by its ticket asks the backend for its name at most this often.
constexpr double kNameLookupSeconds = 1;

bool ValidKeys(const Table& t) {
  return std::all_of(t.begin(), t.end(), [](const auto& kv) { return ValidName(kv.first); });
}

// Whether a room's `properties` hold every pair a random join expects.
bool Holds(const Table& properties, const Table& expected) {
  // An empty `expected` fits every room. Values are compared as variants, so the stored type has
  // to match as well as the value.
  return std::all_of(expected.begin(), expected.end(), [&](const auto& kv) {
    auto found = properties.find(kv.first);
    return found != properties.end() && found->second == kv.second;
  });
}

}  // namespace

// Keeps the Spawned message and the latest stream so that Enter can bring a later joiner up to
// date.
struct RoomCore::Object {
  std::int32_t owner = 0;
  Spawned spawned;
  std::uint16_t lastSequence = 0;
  bool hasStream = false;
  std::vector<float> lastValues;
};

// One entry of the room cache: a buffered call or a cached event, as sent.
struct RoomCore::Cached {
  std::int32_t object = 0;  // 0 for a room event
  std::int32_t sender = 0;
  std::uint16_t method = 0;
  // Encoded once, when it is cached; Enter sends these bytes unchanged to each joiner.
  std::vector<std::uint8_t> packet;
};

// `members` points at peers that `peers_` owns, so a peer must go through Leave before it is
// destroyed.
struct RoomCore::Room {
  std::string name;
  std::int32_t maxMembers = 0;
  bool open = true;
  bool listed = true;
  Table properties;
  std::vector<std::string> lobbyKeys;
  std::map<std::int32_t, Peer*> members;  // by member number
  // Only grows, so a number is not given twice in a room's life. A number from 1 up to but not
  // including this one belongs to a member that is here or has left; any other was made up.
  std::int32_t nextNumber = 1;
  std::int32_t host = 0;
  // Raised at each change of host. Requests only the host may make carry it, so one sent before a
  // hand-over can be told apart and ignored.
  std::uint32_t epoch = 0;
  std::string scene;
  // A method's id is its index here. Names are not removed, so ids stay valid and `methodIds`
  // stays the exact inverse.
  std::vector<std::string> methods;
  std::map<std::string, std::uint16_t, std::less<>> methodIds;
  std::map<std::int32_t, Object> objects;  // by id: ids grow with spawn order per member
  std::vector<std::int32_t> spawnOrder;    // ids in the order they were spawned
  std::deque<Cached> cache;

  // Also full once its numbers are used up, however few members are left.
  bool Full() const {
    return static_cast<std::int32_t>(members.size()) >= maxMembers || nextNumber > kMaxMemberNumber;
  }
};

// One connection's state. It moves between cores as the same object, with its rate buckets and
// bad-message window, so changing cores resets no limit.
struct RoomCore::Peer {
  PeerId id = 0;
  std::string address;
  double connectedAt = 0;
  bool checking = false;  // its ticket is being checked
  bool renaming = false;  // its ticket is being checked again for its display name
  bool greeted = false;
  // Admitted by a checked ticket, so its name comes from the backend and not from what it sends.
  bool identified = false;
  std::string ticket;
  std::string playerId;
  std::string name;
  Room* room = nullptr;
  std::int32_t number = 0;
  Table properties;
  // This and the next two count what the peer has in its current room, for the limits; Enter sets
  // them to zero.
  int objects = 0;
  int buffered = 0;
  int cachedEvents = 0;
  // The rate buckets (filled on the first packet) and the bad-message window.
  double rateTime = -1;
  double packetTokens = 0;
  double byteTokens = 0;
  double badStart = -1;
  int bad = 0;
  double lastNameLookup = -1;
  // Times of the rooms it created, oldest first; OnCreate drops those a minute old or older.
  std::deque<double> creations;
  // Hit claims in the current room.
  bool killed = false;
  double claimTokens = 0;
  double claimTime = -1;
};

RoomCore::RoomCore(RoomCoreOptions options, RoomOutput& output)
    : options_(std::move(options)), output_(output), random_(options_.seed) {}

RoomCore::~RoomCore() = default;

int RoomCore::badPacketsOf(PeerId peer) const {
  auto it = peers_.find(peer);
  return it == peers_.end() ? 0 : it->second->bad;
}

// ---- Sending

void RoomCore::Send(const Peer& p, const Message& m, Channel channel) {
  // The next send overwrites `scratch_`, so the output must be done with the bytes when it
  // returns.
  EncodeInto(m, scratch_);
  output_.Send(p.id, channel, scratch_);
}

void RoomCore::SendToPeers(const std::vector<PeerId>& to, const Message& m, Channel channel) {
  if (to.empty()) return;
  EncodeInto(m, scratch_);
  output_.SendToMany(to, channel, scratch_);
}

void RoomCore::SendToRoom(const Room& r, const Message& m, PeerId except, Channel channel) {
  targets_.clear();
  for (const auto& [number, member] : r.members)
    if (member->id != except) targets_.push_back(member->id);
  SendToPeers(targets_, m, channel);
}

// ---- Peers

void RoomCore::Connected(PeerId peer, std::string_view address) {
  auto p = std::make_unique<Peer>();
  p->id = peer;
  p->address = address;
  // Tick measures the time allowed for a greeting from here.
  p->connectedAt = Now();
  Peer& ref = *p;
  peers_[peer] = std::move(p);
  // With several cores, the server's peers and addresses are counted over all of them.
  RoomDirectory* directory = options_.shard.directory;
  // Counted before the limits are tested, because Kick goes through Forget, which takes these same
  // counts back.
  const int peers = directory ? directory->AddPeer() : static_cast<int>(peers_.size());
  // A peer without an address counts as 0 from there and so cannot run into the limit per address;
  // Forget skips it in the same way.
  const int fromThere = address.empty() ? 0 : directory ? directory->AddAddress(ref.address) : ++peersAt_[ref.address];
  // The count includes this peer: with a limit of 100, the 101st is the first to be refused.
  if (peers > options_.limits.maxPeers) return Kick(ref, Refusal::ServerFull);
  if (options_.limits.peersPerAddress > 0 && fromThere > options_.limits.peersPerAddress)
    Kick(ref, Refusal::LimitReached);
}

void RoomCore::Disconnected(PeerId peer) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  Forget(*it->second);
}

// Leave comes first, while the Peer still exists for it to work on. The id is copied because `p`
// is destroyed when it is erased from `peers_`, and the transport is told after that.
void RoomCore::Forget(Peer& p) {
  const PeerId id = p.id;
  Leave(p, false);
  lobby_.erase(id);
  if (RoomDirectory* directory = options_.shard.directory) {
    directory->RemovePeer();
    if (!p.address.empty()) directory->RemoveAddress(p.address);
    directory->ReleaseTicket(p.ticket, id);
  } else {
    if (!p.address.empty())
      if (auto at = peersAt_.find(p.address); at != peersAt_.end() && --at->second <= 0) peersAt_.erase(at);
    // The ids are compared because a peer whose ticket was refused or is still being checked
    // carries its text too, while the entry belongs to another connection.
    if (auto held = byTicket_.find(p.ticket); held != byTicket_.end() && held->second == id) byTicket_.erase(held);
  }
  peers_.erase(id);
  if (options_.shard.peers) options_.shard.peers->Forgotten(id);
}

// The log and the Refused message need the peer's data, so they come before Forget; Drop comes
// last, so the reason is sent before the connection ends. `p` is gone when this returns.
void RoomCore::Kick(Peer& p, Refusal why, std::string detail) {
  LogRefusal(p, why);
  // Only greeted peers are reported here. One without a player id is shown by its connection, such
  // as: peer 7 "Red".
  if (p.greeted && options_.disconnections) {
    const std::string name = "\"" + Printable(p.name) + "\"";
    options_.disconnections({why, (p.playerId.empty() ? "peer " + std::to_string(p.id) : p.playerId) + " " + name,
                             p.address, std::move(detail)});
  }
  Send(p, Refused{why, RefusalText(why)});
  const PeerId id = p.id;
  Forget(p);
  output_.Drop(id);
}

// These words are for the log only; the peer is sent RefusalText. LimitReached has two meanings,
// told apart by whether the peer was greeted.
void RoomCore::LogRefusal(const Peer& p, Refusal why) {
  if (!options_.refused) return;
  const char* kind = "";
  switch (why) {
    case Refusal::ServerFull: kind = "the server is full"; break;
    case Refusal::LimitReached: kind = p.greeted ? "a player limit" : "connections per address"; break;
    case Refusal::BadTicket: kind = "bad ticket"; break;
    case Refusal::BadVersion: kind = "another version"; break;
    case Refusal::BadMessages: kind = "kicked for bad packets"; break;
    case Refusal::BadRequest: kind = "bad greeting"; break;
    case Refusal::Replaced: kind = "replaced by a newer connection of its session"; break;
    case Refusal::NoGreeting: kind = "no greeting in time"; break;
    default: kind = RefusalText(why); break;
  }
  options_.refused(kind, p.address.empty() ? std::string_view("unknown") : std::string_view(p.address));
}

// Returns false when the peer was kicked, and then `p` must not be touched. The window opens at a
// bad message and is not sliding: with a window of 5 s, one at 0 s and one at 5 s fall into
// separate windows, and the count starts again at 1.
bool RoomCore::Bad(Peer& p, const char* what) {
  ++stats_.badPackets;
  const double now = Now();
  if (p.badStart < 0 || now - p.badStart >= options_.limits.badMessageWindowSeconds) {
    p.badStart = now;
    p.bad = 0;
  }
  if (++p.bad < options_.limits.badMessagesBeforeDisconnect) return true;
  ++stats_.peersDisconnected;
  Kick(p, Refusal::BadMessages,
       std::to_string(p.bad) + " bad packets within " + std::to_string(static_cast<int>(now - p.badStart)) +
           " s, the last one " + what);
  return false;
}

// For a wish that is well formed but cannot be met. Unlike Bad, it does not count against the
// peer.
void RoomCore::Refuse(Peer& p, JoinKind kind, Refusal why) { Send(p, JoinFailed{kind, why, RefusalText(why)}); }

// ---- The validation point

void RoomCore::Receive(PeerId peer, Channel channel, std::span<const std::uint8_t> packet) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;
  Peer& p = *it->second;
  ++stats_.packetsIn;

  const RoomLimits& lim = options_.limits;
  const double now = Now();
  const double packetCap = lim.packetsPerSecond * lim.rateBurstSeconds;
  const double byteCap = lim.bytesPerSecond * lim.rateBurstSeconds;
  // Two token buckets, filled at the first packet and topped up by the time passed. At 50 packets
  // a second with a burst of 2 s the cap is 100, and half a second of silence gives back 25.
  if (p.rateTime < 0) {
    p.packetTokens = packetCap;
    p.byteTokens = byteCap;
  } else {
    // A clock that went back adds nothing and takes nothing away.
    const double elapsed = std::max(0.0, now - p.rateTime);
    p.packetTokens = std::min(packetCap, p.packetTokens + elapsed * lim.packetsPerSecond);
    p.byteTokens = std::min(byteCap, p.byteTokens + elapsed * lim.bytesPerSecond);
  }
  p.rateTime = now;
  const bool overPackets = p.packetTokens < 1;
  // A packet over the limit is not charged but counts as bad, so going on like that leads to a
  // kick. One larger than the whole byte bucket cannot pass at any time.
  if (overPackets || p.byteTokens < static_cast<double>(packet.size())) {
    if (options_.refused) options_.refused("packet rate limit", p.address.empty() ? "unknown" : p.address);
    Bad(p, overPackets ? "over the packet rate" : "over the byte rate");
    return;
  }
  // Charged before the test for `checking`: what a peer sends while its ticket is being checked is
  // dropped unread but still uses up its rate.
  p.packetTokens -= 1;
  p.byteTokens -= static_cast<double>(packet.size());
  if (p.checking) return;  // nothing counts until its ticket is known

  auto message = Decode(packet);
  // A greeting of another protocol version does not decode; it is answered as one.
  if (!message && !p.greeted && !packet.empty() && packet[0] != kVersion) return Kick(p, Refusal::BadVersion);
  // Only the client's messages, each on its channel: streams on the stream channel, room
  // events on either reliable or unreliable, everything else reliable.
  constexpr std::size_t kLastClientMessage = IndexOf<Stream>();
  // Relies on the variant listing the client's messages first, with Stream the last of them; a new
  // client message has to go before Stream.
  if (!message || message->index() > kLastClientMessage) {
    Bad(p, message ? "a server's message" : "a packet that does not decode");
    return;
  }
  const bool isStream = std::holds_alternative<Stream>(*message);
  const bool isEvent = std::holds_alternative<RaiseEvent>(*message);
  // The first half ties Stream and the stream channel together both ways, so an event on that
  // channel fails here. The second half lets only RaiseEvent use the unreliable channel.
  if (isStream != (channel == Channel::Stream) || (!isEvent && !isStream && channel != Channel::Reliable)) {
    Bad(p, "a message on the wrong channel");
    return;
  }
  if (!p.greeted && !std::holds_alternative<Hello>(*message)) {
    Bad(p, "a message before the greeting");
    return;
  }
  Handle(p, *message, channel);
}

void RoomCore::Handle(Peer& p, Message& m, Channel channel) {
  Room* r = p.room;
  // Messages about a room from a peer in none are late ones from the room it left.
  const auto inRoom = [&] { return r != nullptr; };
  std::visit(
      [&](auto& msg) {
        using M = std::decay_t<decltype(msg)>;
        if constexpr (std::is_same_v<M, Hello>) {
          OnHello(p, msg);
        } else if constexpr (std::is_same_v<M, SetMemberName>) {
          OnMemberName(p, msg);
        } else if constexpr (std::is_same_v<M, JoinLobby>) {
          // A member is not in the lobby (see Enter), so the request is ignored.
          if (inRoom()) return;
          // From now on the peer gets the periodic changes, and the full list sent below gives it
          // what those changes build on.
          lobby_.insert(p.id);
          Send(p, LobbyJoined{});
          std::vector<RoomEntry> all;
          if (sharded()) {
            all = options_.shard.directory->Listed();
          } else {
            for (const auto& [name, room] : rooms_)
              if (room->listed) all.push_back(EntryOf(*room, false));
          }
          SendRoomEntries({p.id}, std::move(all));
        } else if constexpr (std::is_same_v<M, LeaveLobby>) {
          if (lobby_.erase(p.id)) Send(p, LobbyLeft{});
        } else if constexpr (std::is_same_v<M, CreateRoom>) {
          OnCreate(p, msg);
        } else if constexpr (std::is_same_v<M, JoinRoom>) {
          OnJoin(p, msg);
        } else if constexpr (std::is_same_v<M, JoinRandom>) {
          OnJoinRandom(p, msg);
        } else if constexpr (std::is_same_v<M, LeaveRoom>) {
          if (inRoom()) Leave(p, true);
        } else if constexpr (std::is_same_v<M, SetRoomFlags>) {
          if (inRoom()) OnSetFlags(p, msg);
        } else if constexpr (std::is_same_v<M, SetMemberProperties>) {
          if (inRoom()) OnMemberProperties(p, msg);
        } else if constexpr (std::is_same_v<M, LoadScene>) {
          if (inRoom()) OnLoadScene(p, msg);
        } else if constexpr (std::is_same_v<M, Spawn>) {
          if (inRoom()) OnSpawn(p, msg);
        } else if constexpr (std::is_same_v<M, Despawn>) {
          if (inRoom()) OnDespawn(p, msg);
        } else if constexpr (std::is_same_v<M, DefineName>) {
          if (inRoom()) OnDefineName(p, msg);
        } else if constexpr (std::is_same_v<M, Call>) {
          if (inRoom()) OnCall(p, msg);
        } else if constexpr (std::is_same_v<M, RaiseEvent>) {
          if (inRoom()) OnEvent(p, msg, channel);
        } else if constexpr (std::is_same_v<M, Stream>) {
          if (inRoom()) OnStream(p, msg, channel);
        }
      },
      m);
}

// Without a ticket check the peer goes by the name it sends, which may be empty, and is admitted
// at once; otherwise it waits in `checking` for TicketChecked. An empty `appVersion` in the
// options accepts every client's version.
void RoomCore::OnHello(Peer& p, Hello& m) {
  if (p.greeted) return void(Bad(p));
  if (m.protocol != kVersion || (!options_.appVersion.empty() && m.appVersion != options_.appVersion))
    return Kick(p, Refusal::BadVersion);
  if (options_.checkTicket) {
    // Both are set before the call because TicketChecked, which reads them, may run inside it.
    p.checking = true;
    p.ticket = m.ticket;
    // The answer may come from inside the call, and may end the peer: nothing of it is
    // touched after.
    return options_.checkTicket(p.id, m.ticket);
  }
  if (!m.memberName.empty() && !ValidName(m.memberName)) return Kick(p, Refusal::BadRequest);
  p.name = m.memberName;
  Admit(p);
}

// A member's name follows the player's: a peer known by its ticket goes by the backend's
// display name as it is now (the text it sent only says that it changed: the ticket is checked
// again), any other by the text. The room, the member included, hears of the new name.
void RoomCore::OnMemberName(Peer& p, const SetMemberName& m) {
  if (m.name == p.name || p.renaming) return;
  if (p.identified) {
    const double now = Now();
    if (p.lastNameLookup >= 0 && now - p.lastNameLookup < kNameLookupSeconds) return void(Bad(p, "renames too often"));
    p.lastNameLookup = now;
    if (!options_.checkTicket) return;
    // Tells TicketChecked that the coming answer is for a name and not for a greeting.
    p.renaming = true;
    // The answer may come from inside the call: nothing of the peer is touched after.
    return options_.checkTicket(p.id, p.ticket);
  }
  if (!m.name.empty() && !ValidName(m.name)) return void(Bad(p, "an invalid name"));
  Rename(p, m.name);
}

void RoomCore::Rename(Peer& p, std::string name) {
  if (name == p.name) return;
  p.name = std::move(name);
  if (p.room) SendToRoom(*p.room, MemberRenamed{p.number, p.name});
}

// Takes the answers of both kinds of check: a greeted peer asking for its name, and a greeting. A
// failed check ends the connection in either case, and an answer that no check is waiting for is
// ignored.
void RoomCore::TicketChecked(PeerId peer, std::optional<PeerIdentity> who) {
  auto it = peers_.find(peer);
  if (it == peers_.end()) return;  // gone while it was checked
  Peer& p = *it->second;
  if (p.renaming) {
    p.renaming = false;
    if (!who) return Kick(p, Refusal::BadTicket, "its session ended");
    return Rename(p, who->displayName.empty() ? who->playerId : who->displayName);
  }
  if (!p.checking) return;
  p.checking = false;
  if (!who) return Kick(p, Refusal::BadTicket);
  // One connection per ticket: a client that reconnects before its old connection has
  // timed out takes that connection's place at once.
  RoomDirectory* directory = options_.shard.directory;
  std::optional<PeerId> held;
  if (directory) held = directory->HoldTicket(p.ticket, peer);
  else if (auto at = byTicket_.find(p.ticket); at != byTicket_.end()) held = at->second;
  if (held && *held != peer) {
    const PeerId old = *held;
    // The old connection is kicked directly if it is on this core. Otherwise the work goes to the
    // core that holds it, which looks it up again, since it may have gone by then.
    if (auto o = peers_.find(old); o != peers_.end()) {
      Kick(*o->second, Refusal::Replaced);
    } else if (directory && old != 0) {
      options_.shard.peers->Reach(old, [old](RoomCore& core) {
        if (auto at = core.peers_.find(old); at != core.peers_.end()) core.Kick(*at->second, Refusal::Replaced);
      });
    }
  }
  if (!directory) byTicket_[p.ticket] = peer;
  p.identified = true;
  p.playerId = who->playerId;
  p.name = who->displayName.empty() ? who->playerId : who->displayName;
  Admit(p);
}

void RoomCore::Admit(Peer& p) {
  // From here on Receive lets through more than the greeting, and the greeting timeout no longer
  // applies.
  p.greeted = true;
  Send(p, wire::Welcome{p.name});
}

// ---- Rooms

void RoomCore::OnCreate(Peer& p, CreateRoom& m) {
  // Malformed input counts as bad, while a wish that cannot be met is refused with a reason. The
  // directory's claim is the last check because it takes the name: a refusal after it would leave
  // a name without a room.
  const RoomLimits& lim = options_.limits;
  if (p.room) return Refuse(p, JoinKind::Create, Refusal::NotAllowed);
  const bool validKeys = std::all_of(m.lobbyKeys.begin(), m.lobbyKeys.end(), ValidName);
  if (!validKeys || !ValidKeys(m.properties) || !ValidKeys(m.memberProperties) ||
      TableBytes(m.properties) > kRoomTableBytes || TableBytes(m.memberProperties) > kMemberTableBytes)
    return void(Bad(p));
  if (!ValidName(m.name) || m.maxMembers < 0 || m.maxMembers > lim.maxMembersPerRoom)
    return Refuse(p, JoinKind::Create, Refusal::BadRequest);
  RoomDirectory* directory = options_.shard.directory;
  if (rooms_.contains(m.name) || (directory && directory->CoreOf(m.name)))
    return Refuse(p, JoinKind::Create, Refusal::NameTaken);
  const std::size_t rooms = directory ? directory->roomCount() : rooms_.size();
  if (static_cast<int>(rooms) >= lim.maxRooms) return Refuse(p, JoinKind::Create, Refusal::ServerFull);
  // A sliding minute: with a limit of 3, rooms made at 0, 10 and 20 s allow the next one at 60 s,
  // when the first drops out.
  const double now = Now();
  while (!p.creations.empty() && now - p.creations.front() >= 60) p.creations.pop_front();
  if (static_cast<int>(p.creations.size()) >= lim.roomsCreatedPerMinute)
    return Refuse(p, JoinKind::Create, Refusal::LimitReached);
  if (directory) {
    // Another core may have taken the name, or the last room, since it was looked up.
    switch (directory->ClaimRoom(m.name, options_.shard.index, lim.maxRooms)) {
      case RoomDirectory::Claim::Made: break;
      case RoomDirectory::Claim::Taken: return Refuse(p, JoinKind::Create, Refusal::NameTaken);
      case RoomDirectory::Claim::TooMany: return Refuse(p, JoinKind::Create, Refusal::ServerFull);
    }
  }
  p.creations.push_back(now);

  auto room = std::make_unique<Room>();
  room->name = m.name;
  // Zero asks for the most the server allows.
  room->maxMembers = m.maxMembers == 0 ? lim.maxMembersPerRoom : m.maxMembers;
  room->open = m.open;
  room->listed = m.listed;
  room->properties = std::move(m.properties);
  room->lobbyKeys = std::move(m.lobbyKeys);
  Room& r = *room;
  rooms_.emplace(r.name, std::move(room));
  Enter(p, r, std::move(m.memberProperties), true);
}

// For a room on another core this method runs again there from the top, so the open and full tests
// are made where the room lives. If the directory still names this core for a room that is not
// here, the answer is NoSuchRoom and not a move to itself.
void RoomCore::OnJoin(Peer& p, JoinRoom& m) {
  if (!ValidKeys(m.memberProperties) || TableBytes(m.memberProperties) > kMemberTableBytes) return void(Bad(p));
  if (p.room) return Refuse(p, JoinKind::ByName, Refusal::NotAllowed);
  auto it = rooms_.find(m.name);
  if (it == rooms_.end()) {
    // A room of another core: the peer goes there, and that core answers.
    if (sharded())
      if (auto core = options_.shard.directory->CoreOf(m.name); core && *core != options_.shard.index)
        return MoveTo(p, *core, [m = std::move(m)](RoomCore& there, Peer& q) mutable { there.OnJoin(q, m); });
    return Refuse(p, JoinKind::ByName, Refusal::NoSuchRoom);
  }
  Room& r = *it->second;
  if (!r.open) return Refuse(p, JoinKind::ByName, Refusal::RoomClosed);
  if (r.Full()) return Refuse(p, JoinKind::ByName, Refusal::RoomFull);
  Enter(p, r, std::move(m.memberProperties), false);
}

void RoomCore::OnJoinRandom(Peer& p, JoinRandom& m) {
  if (!ValidKeys(m.memberProperties) || TableBytes(m.memberProperties) > kMemberTableBytes) return void(Bad(p));
  if (p.room) return Refuse(p, JoinKind::Random, Refusal::NotAllowed);
  if (sharded()) {
    // Drawn from the rooms of every core; one of another core is joined there.
    const auto fits = options_.shard.directory->RandomFits(m.expected);
    if (fits.empty()) return Refuse(p, JoinKind::Random, Refusal::NoRandomMatch);
    std::uniform_int_distribution<std::size_t> pick(0, fits.size() - 1);
    // `name` refers into `fits`, which ends with this call, so the work for the other core takes a
    // copy of it.
    const auto& [name, core] = fits[pick(random_)];
    if (core == options_.shard.index) return JoinPicked(p, name, m);
    return MoveTo(p, core, [room = name, m = std::move(m)](RoomCore& there, Peer& q) mutable {
      there.JoinPicked(q, room, m);
    });
  }
  std::vector<Room*> fits;
  for (auto& [name, room] : rooms_) {
    Room& r = *room;
    // Closed, unlisted and full rooms are left out even if their properties match.
    if (r.open && r.listed && !r.Full() && Holds(r.properties, m.expected)) fits.push_back(&r);
  }
  if (fits.empty()) return Refuse(p, JoinKind::Random, Refusal::NoRandomMatch);
  std::uniform_int_distribution<std::size_t> pick(0, fits.size() - 1);
  Enter(p, *fits[pick(random_)], std::move(m.memberProperties), false);
}

void RoomCore::JoinPicked(Peer& p, const std::string& name, JoinRandom& m) {
  // It may have filled, closed or gone since it was drawn.
  auto it = rooms_.find(name);
  // No second draw is made: if the room no longer fits, the join is refused as if nothing had
  // matched.
  if (p.room || it == rooms_.end()) return Refuse(p, JoinKind::Random, Refusal::NoRandomMatch);
  Room& r = *it->second;
  if (!r.open || !r.listed || r.Full() || !Holds(r.properties, m.expected))
    return Refuse(p, JoinKind::Random, Refusal::NoRandomMatch);
  Enter(p, r, std::move(m.memberProperties), false);
}

// ---- Peers between cores

void RoomCore::MoveTo(Peer& p, std::size_t index, std::function<void(RoomCore&, Peer&)> then) {
  // Takes the peer out of this core entirely before handing it over, so `p` is not ours after
  // this. Callers have checked that it is in no room; otherwise a room here would keep a pointer
  // to it.
  const PeerId id = p.id;
  // Being in the lobby goes along, so a peer whose join is refused on the other core is still in
  // the lobby there.
  const bool inLobby = lobby_.erase(id) > 0;
  auto it = peers_.find(id);
  // std::function needs a callable that can be copied, which a captured unique_ptr prevents, hence
  // the shared_ptr around it. Whichever copy runs first takes the peer, and another would find it
  // empty.
  auto moving = std::make_shared<std::unique_ptr<Peer>>(std::move(it->second));
  peers_.erase(it);
  options_.shard.peers->Move(id, index, [moving, inLobby, then = std::move(then)](RoomCore& there) {
    if (*moving) then(there, there.TakeIn(std::move(*moving), inLobby));
  });
}

// No count changes here: only cores that share a directory move peers, and it counts them over all
// cores.
RoomCore::Peer& RoomCore::TakeIn(std::unique_ptr<Peer> p, bool inLobby) {
  Peer& ref = *p;
  if (inLobby) lobby_.insert(ref.id);
  peers_[ref.id] = std::move(p);
  return ref;
}

// Expects a peer in no room and a room that is not full. The joiner gets the whole state before
// the others hear of it, and before any later traffic of the room.
void RoomCore::Enter(Peer& p, Room& r, Table memberProperties, bool created) {
  lobby_.erase(p.id);  // a member is no longer in the lobby
  p.room = &r;
  p.number = r.nextNumber++;
  p.properties = std::move(memberProperties);
  p.objects = p.buffered = p.cachedEvents = 0;
  p.killed = false;
  p.claimTime = -1;
  r.members[p.number] = &p;
  // The first member of a new room becomes host: number 1, host 1, and the epoch goes from 0 to 1.
  if (r.host == 0) {
    r.host = p.number;
    ++r.epoch;
  }

  // The joiner: the room and its members, then the method names, the objects with their
  // latest streams, then the room cache in sending order.
  Joined j;
  j.name = r.name;
  j.maxMembers = r.maxMembers;
  j.open = r.open;
  j.listed = r.listed;
  j.properties = r.properties;
  j.lobbyKeys = r.lobbyKeys;
  // The joiner is already among the members, so the list includes it and `you` says which one it
  // is.
  for (const auto& [number, member] : r.members) j.members.push_back({number, member->name, member->properties});
  j.you = p.number;
  j.host = r.host;
  j.epoch = r.epoch;
  j.scene = r.scene;
  j.created = created;
  Send(p, j);
  // Sent in id order and ahead of the cached calls, which name their methods by these ids.
  for (std::size_t id = 0; id < r.methods.size(); ++id)
    Send(p, NameDefined{static_cast<std::uint16_t>(id), r.methods[id]});
  for (std::int32_t id : r.spawnOrder) {
    // at() throws if the id is missing, so OnSpawn and RemoveObject must keep `spawnOrder` and
    // `objects` in step.
    const Object& o = r.objects.at(id);
    Send(p, o.spawned);
    if (o.hasStream) Send(p, StreamRelay{id, o.lastSequence, o.lastValues});
  }
  for (const Cached& c : r.cache) output_.Send(p.id, Channel::Reliable, c.packet);

  SendToRoom(r, MemberEntered{{p.number, p.name, p.properties}}, p.id);
  MarkListed(r);
}

// `tell` is whether the leaver itself gets RoomLeft: true when it asked to leave, false when its
// connection is ending.
void RoomCore::Leave(Peer& p, bool tell) {
  Room* room = p.room;
  if (!room) return;
  Room& r = *room;
  const std::int32_t number = p.number;
  // Removed from the members first, so the Despawned messages below go only to those who stay.
  r.members.erase(number);
  p.room = nullptr;
  p.number = 0;
  p.properties.clear();
  if (tell) Send(p, RoomLeft{});

  // Its objects go, with their buffered calls, and so do the room events it cached.
  std::vector<std::int32_t> owned;
  // Ids are collected first because RemoveObject erases from `r.objects`. Buffered calls the
  // leaver made on other members' objects stay in the cache as long as those objects do.
  for (const auto& [id, o] : r.objects)
    if (o.owner == number) owned.push_back(id);
  for (std::int32_t id : owned) RemoveObject(r, id, true);
  std::erase_if(r.cache, [&](const Cached& c) { return c.object == 0 && c.sender == number; });

  // DropRoom destroys the room, so `r` must not be used after it.
  if (r.members.empty()) return DropRoom(r);
  SendToRoom(r, MemberLeft{number});
  if (r.host == number) {
    // The lowest number is the member that has been here longest. If host 2 leaves members 5 and
    // 7, then 5 takes over and the epoch goes up by one.
    r.host = r.members.begin()->first;
    ++r.epoch;
    SendToRoom(r, HostChanged{r.host, r.epoch});
  }
  MarkListed(r);
}

void RoomCore::DropRoom(Room& r) {
  if (sharded()) options_.shard.directory->Remove(r.name);
  // The entry is made now because the room no longer exists when SendRoomList next runs.
  if (r.listed) removedEntries_.push_back(EntryOf(r, true));
  listChanged_.erase(r.name);
  rooms_.erase(r.name);
}

void RoomCore::OnSetFlags(Peer& p, const SetRoomFlags& m) {
  Room& r = *p.room;
  if (m.epoch != r.epoch) return;  // sent before a hand-over it had not seen
  if (r.host != p.number) return void(Bad(p));
  const bool wasListed = r.listed;
  r.open = m.open;
  r.listed = m.listed;
  SendToRoom(r, RoomFlags{r.open, r.listed});
  // A room that has just become unlisted must still be marked, so that the lobby is told it is
  // gone. One that was unlisted and stays so is nothing to the lobby.
  if (wasListed || r.listed) MarkListed(r);
}

void RoomCore::OnMemberProperties(Peer& p, SetMemberProperties& m) {
  Room& r = *p.room;
  if (!ValidKeys(m.changes) || m.changes.empty()) return void(Bad(p));
  const auto& shared = options_.limits.sharedMemberKeys;
  // A member may set any key of its own, but on another member only the keys listed as shared.
  if (m.member != p.number &&
      !std::all_of(m.changes.begin(), m.changes.end(), [&](const auto& kv) { return shared.contains(kv.first); }))
    return void(Bad(p));
  auto it = r.members.find(m.member);
  if (it == r.members.end()) return;  // the member has left
  Peer& target = *it->second;
  // Merged into a copy, so a change that would exceed the limits leaves the target as it was; the
  // sender is the one marked bad, whoever the target is.
  Table merged = target.properties;
  for (auto& [k, v] : m.changes) merged[k] = v;
  if (merged.size() > kMaxTableEntries || TableBytes(merged) > kMemberTableBytes) return void(Bad(p));
  target.properties = std::move(merged);
  // Only the changes are sent, and to everyone, the sender included.
  SendToRoom(r, MemberProperties{m.member, std::move(m.changes)});
}

void RoomCore::OnLoadScene(Peer& p, LoadScene& m) {
  Room& r = *p.room;
  // A request that a former host sent before the hand-over is ignored and not counted as bad.
  if (m.epoch != r.epoch) return;
  if (r.host != p.number || !ValidName(m.scene)) return void(Bad(p));
  r.scene = m.scene;
  // Objects of the scene left behind are gone on every device that follows.
  std::vector<std::int32_t> stale;
  for (const auto& [id, o] : r.objects)
    if (o.spawned.scene != r.scene) stale.push_back(id);
  for (std::int32_t id : stale) RemoveObject(r, id, true);
  // The others get the Despawned messages before the change of scene. The host asked for the
  // change, so it is left out.
  SendToRoom(r, SceneChanged{r.scene}, p.id);
}

// ---- Networked objects and their traffic

void RoomCore::OnSpawn(Peer& p, Spawn& m) {
  Room& r = *p.room;
  // An object's id tells its owner, so a member can only take ids from its own range, and a
  // multiple of kObjectsPerMember is not a valid one.
  const bool ownId = OwnerOfObject(m.object) == p.number && m.object % kObjectsPerMember != 0;
  if (!ownId || r.objects.contains(m.object) || !ValidName(m.templateName) ||
      (!m.scene.empty() && !ValidName(m.scene)))
    return void(Bad(p));
  if (m.scene != r.scene) return;  // spawned in a scene the room has left
  if (p.objects >= options_.limits.objectsPerMember) return void(Bad(p));
  ++p.objects;
  Object& o = r.objects[m.object];
  o.owner = p.number;
  // The same message serves the members now and, from here, every later joiner.
  o.spawned = {m.object, p.number, std::move(m.templateName), m.position, m.rotation, m.group, m.scene};
  r.spawnOrder.push_back(m.object);
  SendToRoom(r, o.spawned, p.id);
}

// The one place where an object leaves the room: it keeps the object map, the spawn order, the
// cache and the members' counts in step. With `tell` everyone hears of it; OnDespawn passes false
// and leaves out the sender.
void RoomCore::RemoveObject(Room& r, std::int32_t id, bool tell) {
  auto it = r.objects.find(id);
  if (it == r.objects.end()) return;
  // The owner may have left already, when this runs from Leave.
  if (auto owner = r.members.find(it->second.owner); owner != r.members.end()) --owner->second->objects;
  r.objects.erase(it);
  std::erase(r.spawnOrder, id);
  std::erase_if(r.cache, [&](const Cached& c) {
    if (c.object != id) return false;
    // The count given back is that of the member who made the call, who need not own the object.
    if (auto s = r.members.find(c.sender); s != r.members.end()) --s->second->buffered;
    return true;
  });
  if (tell) SendToRoom(r, Despawned{id});
}

void RoomCore::OnDespawn(Peer& p, const Despawn& m) {
  Room& r = *p.room;
  if (OwnerOfObject(m.object) != p.number) return void(Bad(p));
  if (!r.objects.contains(m.object)) return;  // already gone with its scene
  RemoveObject(r, m.object, false);
  SendToRoom(r, Despawned{m.object}, p.id);
}

void RoomCore::OnDefineName(Peer& p, DefineName& m) {
  Room& r = *p.room;
  if (!ValidName(m.method)) return void(Bad(p));
  // If two members define the same name at about the same time, the first gets, say, id 3 and the
  // whole room is told; the second finds the name and is told 3 again.
  if (auto it = r.methodIds.find(m.method); it != r.methodIds.end())
    return Send(p, NameDefined{it->second, m.method});
  if (static_cast<int>(r.methods.size()) >= options_.limits.methodNamesPerRoom) return void(Bad(p));
  const auto id = static_cast<std::uint16_t>(r.methods.size());
  r.methods.push_back(m.method);
  r.methodIds.emplace(m.method, id);
  SendToRoom(r, NameDefined{id, m.method});
}

// Makes the limits for PlausibleHit out of the match rules. Damage judged by the attacker goes to
// the list a member may claim against others, the rest to the list it may claim only against
// itself.
HitClaimRules HitClaimsOf(const MatchRules& rules) {
  HitClaimRules claims;
  claims.method = rules.hitCall;
  claims.deathMethod = rules.killCall;
  claims.perSecond = rules.hitClaimsPerSecond;
  claims.burst = rules.hitClaimBurst;
  const auto add = [&](const WeaponRules& w, float damage) {
    std::vector<float>& to = w.judge == HitJudge::Attacker ? claims.damages : claims.ownDamages;
    // Each value is kept once. PlausibleHit compares for exact equality, so the numbers here must
    // be the very ones a claim carries.
    if (std::find(to.begin(), to.end(), damage) == to.end()) to.push_back(damage);
  };
  add(rules.rifle, rules.rifle.applied);
  add(rules.rifle, rules.rifle.HeadshotDamage(rules.rifle.applied));
  for (const WeaponRules* w : {&rules.knife, &rules.grenade, &rules.bazooka}) add(*w, w->applied);
  return claims;
}

bool RoomCore::PlausibleHit(Peer& p, const std::string&, const Call& m) {
  const HitClaimRules& rules = options_.limits.hitClaims;
  // A hit goes to the owner of the avatar it hit, and to no one else.
  if (m.target != CallTarget::OneMember || m.args.empty() || p.killed || OwnerOfObject(m.object) != m.member)
    return false;
  // The damage is the first argument, a float, and the attacker's number the last, an integer. A
  // call with a single argument cannot be both and fails.
  const float* damage = std::get_if<float>(&m.args.front());
  const std::int32_t* attacker = std::get_if<std::int32_t>(&m.args.back());
  if (!damage || !attacker) return false;
  const auto oneOf = [&](const std::vector<float>& damages) {
    return std::find(damages.begin(), damages.end(), *damage) != damages.end();
  };
  // A hit a member reports on itself may name any attacker that has ever been in the room, even
  // one that has left, and uses no claim tokens.
  if (m.member == p.number) return oneOf(rules.ownDamages) && *attacker >= 1 && *attacker < p.room->nextNumber;
  if (*attacker != p.number || !oneOf(rules.damages)) return false;
  const double now = Now();
  // The first claim finds a full bucket. With a burst of 4 and 2 a second, four claims pass at
  // once and then one every half second; a refused claim keeps what has built up.
  p.claimTokens = p.claimTime < 0 ? rules.burst
                                  : std::min(rules.burst, p.claimTokens + (now - p.claimTime) * rules.perSecond);
  p.claimTime = now;
  if (p.claimTokens < 1) return false;
  p.claimTokens -= 1;
  return true;
}

void RoomCore::OnCall(Peer& p, Call& m) {
  Room& r = *p.room;
  if (m.method >= r.methods.size()) return void(Bad(p));
  if (!r.objects.contains(m.object)) {
    // An object of a member the room never had is made up; others may just have gone.
    if (OwnerOfObject(m.object) < 1 || OwnerOfObject(m.object) >= r.nextNumber) Bad(p);
    return;
  }
  const std::string& method = r.methods[m.method];
  const HitClaimRules& claims = options_.limits.hitClaims;
  // Lasts until the peer next enters a room: until then PlausibleHit turns down every claim it
  // makes.
  if (!claims.deathMethod.empty() && method == claims.deathMethod) p.killed = true;
  // Compared by name, since ids are given room by room. An implausible claim is dropped and
  // counted in the stats but is not a bad message. The test has to come before the arguments are
  // moved into the relay.
  if (!claims.method.empty() && method == claims.method && !PlausibleHit(p, method, m)) {
    ++stats_.implausibleHits;
    return;
  }
  CallRelay relay{m.object, p.number, m.method, std::move(m.args)};
  if (m.target == CallTarget::OneMember) {
    auto to = r.members.find(m.member);
    if (to == r.members.end()) {
      // A target that has left is ignored; a number this room has not given out counts as bad.
      if (m.member < 1 || m.member >= r.nextNumber) Bad(p);
      return;
    }
    ++stats_.relayed;
    return Send(*to->second, relay);
  }
  SendToRoom(r, relay, p.id);
  // The sender is a member itself, so one fewer than the members received it.
  stats_.relayed += r.members.size() - 1;
  if (m.target != CallTarget::AllBuffered) return;
  // Over its share of the room cache, a member's oldest buffered call that a newer one of
  // the same object and method has superseded makes room; if there is none, this call is
  // relayed but not kept.
  if (p.buffered >= options_.limits.bufferedCallsPerMember) {
    // Walking back from this call, an entry whose object and method were already seen is
    // superseded; the last one found is the oldest.
    std::set<std::pair<std::int32_t, std::uint16_t>> later{{m.object, m.method}};
    std::optional<std::size_t> oldest;
    // Say this member's entries are A, B, A, C from the oldest on, and the new call is B. Walking
    // back, C and the later A are new, B is already seen and marked, then the first A is seen and
    // marked. That first A is the one to go.
    for (std::size_t i = r.cache.size(); i-- > 0;) {
      const Cached& c = r.cache[i];
      if (c.sender != p.number || c.object == 0) continue;
      if (!later.emplace(c.object, c.method).second) oldest = i;
    }
    if (!oldest) return;
    r.cache.erase(r.cache.begin() + static_cast<std::ptrdiff_t>(*oldest));
    // One out and one in: the count is back at the limit after the new call is added.
    --p.buffered;
  }
  ++p.buffered;
  r.cache.push_back({m.object, p.number, m.method, Encode(relay)});
}

// The event goes out on the channel it came on. A cached copy is for later joiners whatever the
// audience, and Enter sends it reliably.
void RoomCore::OnEvent(Peer& p, RaiseEvent& m, Channel received) {
  Room& r = *p.room;
  EventRelay relay{p.number, m.code, std::move(m.content)};
  if (m.cache) {
    // Over the limit the event is not even relayed, unlike a buffered call. The count only rises
    // during a stay, because cached events leave with their sender.
    if (p.cachedEvents >= options_.limits.cachedEventsPerMember) return void(Bad(p));
    ++p.cachedEvents;
    r.cache.push_back({0, p.number, 0, Encode(relay)});
  }
  switch (m.audience) {
    case EventAudience::Others:
      SendToRoom(r, relay, p.id, received);
      break;
    case EventAudience::All:
      // Nobody is left out here, so the sender gets its own event back.
      SendToRoom(r, relay, 0, received);
      break;
    case EventAudience::Host:
      if (auto host = r.members.find(r.host); host != r.members.end()) Send(*host->second, relay, received);
      break;
  }
}

void RoomCore::OnStream(Peer& p, Stream& m, Channel) {
  Room& r = *p.room;
  if (OwnerOfObject(m.object) != p.number) return void(Bad(p));
  auto it = r.objects.find(m.object);
  if (it == r.objects.end()) return;
  Object& o = it->second;
  // `hasStream` is tested first because `lastSequence` means nothing before the first stream.
  if (o.hasStream && !SequenceNewer(m.sequence, o.lastSequence)) return;  // stale: a newer one has passed
  o.hasStream = true;
  o.lastSequence = m.sequence;
  // Kept for later joiners; a copy, since the values are moved into the relay below.
  o.lastValues = m.values;
  SendToRoom(r, StreamRelay{m.object, m.sequence, std::move(m.values)}, p.id, Channel::Stream);
  stats_.relayed += r.members.size() - 1;
}

// ---- The lobby's room list

RoomEntry RoomCore::EntryOf(const Room& r, bool removed) const {
  RoomEntry e;
  e.name = r.name;
  e.maxMembers = r.maxMembers;
  e.memberCount = static_cast<std::int32_t>(r.members.size());
  e.open = r.open;
  e.listed = r.listed;
  e.removed = removed;
  // The lobby sees only the properties named in `lobbyKeys`; a key the room does not have is left
  // out.
  for (const std::string& key : r.lobbyKeys)
    if (auto it = r.properties.find(key); it != r.properties.end()) e.properties.emplace(key, it->second);
  return e;
}

void RoomCore::MarkListed(Room& r) {
  // Only the name is noted: SendRoomList builds the entry, so many changes within one interval go
  // out as one. The directory is updated at once, because joins on other cores read it, and it
  // gets all properties, since random joins match on them.
  listChanged_.insert(r.name);
  if (sharded())
    options_.shard.directory->Update(r.name, {options_.shard.index, EntryOf(r, false), r.properties, r.Full()});
}

void RoomCore::SendRoomList() {
  // Removals go first, so a room that was dropped and made again under its name within one
  // interval ends up present on the clients.
  std::vector<RoomEntry> changes = std::move(removedEntries_);
  removedEntries_.clear();
  // A room that is no longer listed goes out as removed.
  for (const std::string& name : listChanged_)
    if (auto it = rooms_.find(name); it != rooms_.end()) changes.push_back(EntryOf(*it->second, !it->second->listed));
  listChanged_.clear();
  if (changes.empty()) return;
  // The lobby members of the other cores hear of this core's rooms too.
  if (sharded())
    for (std::size_t i = 0; i < options_.shard.count; ++i)
      if (i != options_.shard.index)
        options_.shard.peers->Post(i, [changes](RoomCore& there) { there.SendListChanges(changes); });
  SendListChanges(std::move(changes));
}

void RoomCore::SendListChanges(std::vector<RoomEntry> changes) {
  if (lobby_.empty()) return;
  SendRoomEntries({lobby_.begin(), lobby_.end()}, std::move(changes));
}

// Sent in parts that keep each packet well within its cap (an empty list is one part).
void RoomCore::SendRoomEntries(const std::vector<PeerId>& to, std::vector<RoomEntry> entries) {
  std::vector<RoomEntry> part;
  std::size_t bytes = 0;
  for (auto& e : entries) {
    // An estimate, with 16 for the fixed fields: a name of 8 bytes and no properties makes 16 + 8
    // + 2 = 26.
    const std::size_t size = 16 + e.name.size() + TableBytes(e.properties);
    // Testing for a part that is not empty lets an entry larger than a chunk go out alone instead
    // of sending an empty part before it.
    if (!part.empty() && (bytes + size > kListChunkBytes || part.size() == kMaxListEntries)) {
      SendToPeers(to, RoomList{std::move(part)}, Channel::Reliable);
      part.clear();
      bytes = 0;
    }
    bytes += size;
    part.push_back(std::move(e));
  }
  SendToPeers(to, RoomList{std::move(part)}, Channel::Reliable);
}

void RoomCore::Tick() {
  const double now = Now();
  if (now >= nextGreetingSweep_) {
    // Looks at the peers at most once a second, or more often when the limit is short: 10 s gives
    // a sweep each second, 2 s one every half second.
    nextGreetingSweep_ = now + std::min(1.0, options_.limits.greetingSeconds / 4);
    // Collected first, because Kick erases from the map being walked. A peer whose ticket is still
    // being checked is not silent and is spared.
    std::vector<Peer*> silent;
    for (auto& [id, p] : peers_)
      if (!p->greeted && !p->checking && now - p->connectedAt >= options_.limits.greetingSeconds)
        silent.push_back(p.get());
    for (Peer* p : silent) Kick(*p, Refusal::NoGreeting);
  }
  if (now < nextList_) return;
  // Changes made in between wait in `listChanged_` and `removedEntries_`.
  nextList_ = now + options_.roomListInterval;
  SendRoomList();
}

}  // namespace brakmoor::rooms
