#pragma once
// The room service's wire format: every message between a room client and the room server,
// and its binary encoding. A packet is one message: a version byte, a type byte and the
// message's fields, little-endian, with every text and list prefixed by its length. The
// decoder reads untrusted bytes: it checks the version, the type, every length against its
// cap and against the bytes left, every enumeration and value kind, refuses non-finite
// floats and trailing bytes, and never allocates more than the packet could hold.
//
// View streams, the bulk of a match's traffic, are written tighter: the object id as two
// varints (its member part and its count), a 16-bit sequence compared with wrap-around
// (`SequenceNewer`) and an 8-bit value count.
//
// Both transports (in-process and UDP) carry exactly these packets. Method names of remote
// calls travel once per room (`DefineName` / `NameDefined`), then as the room's ids.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/call_table.h"
#include "platform/math.h"

namespace brakmoor::rooms::wire {

inline constexpr std::uint8_t kVersion = 3;

// Caps the decoder holds every message to.
inline constexpr std::size_t kMaxPacket = 64 * 1024;
inline constexpr std::size_t kMaxName = 64;          // room names, member names, keys, templates, scenes, methods
inline constexpr std::size_t kMaxText = 256;         // string values and string arguments
inline constexpr std::size_t kMaxTicket = 512;
inline constexpr std::size_t kMaxTableEntries = 32;  // entries of one property table
inline constexpr std::size_t kMaxArgs = 16;
inline constexpr std::size_t kMaxEventBytes = 1024;
inline constexpr std::size_t kMaxStreamValues = 64;  // the count travels in one byte
static_assert(kMaxStreamValues <= 0xff);
inline constexpr std::size_t kMaxListEntries = 512;  // rooms in one room list message

// Where a packet travels. Calls, properties and room events sent reliably arrive once and
// in order; view streams arrive in order or not at all (older ones are dropped); the rest
// may be lost.
enum class Channel : std::uint8_t { Reliable = 0, Stream = 1, Unreliable = 2 };
inline constexpr std::size_t kChannelCount = 3;

using Value = std::variant<bool, std::int32_t, float, std::string>;
using Table = std::map<std::string, Value, std::less<>>;

enum class CallTarget : std::uint8_t { All = 0, AllBuffered = 1, OneMember = 2 };
enum class EventAudience : std::uint8_t { Others = 0, All = 1, Host = 2 };
enum class JoinKind : std::uint8_t { Create = 0, ByName = 1, Random = 2 };

// Why the server ends a connection or refuses a request.
enum class Refusal : std::uint8_t {
  None = 0,
  NotAllowed = 1,   // not connected, not in a room, not the room host, not the owner
  RoomFull = 2,
  RoomClosed = 3,
  NoSuchRoom = 4,
  NameTaken = 5,
  NoRandomMatch = 6,
  BadTicket = 7,    // the session ticket is unknown to the backend
  BadVersion = 8,   // the client speaks another protocol or application version
  BadMessages = 9,  // too many malformed or refused messages
  ServerFull = 10,
  LimitReached = 11,  // a per-peer limit (rooms created, objects)
  BadRequest = 12,    // a name or a value out of range
  Replaced = 13,      // a newer connection with the same session ticket took this one's place
  NoGreeting = 14,    // the connection did not greet in time
};
const char* RefusalText(Refusal refusal);

// ---- Client to server

struct Hello {
  std::uint16_t protocol = kVersion;
  std::string appVersion;
  std::string ticket;  // the backend session ticket; may be empty where the server needs none
  std::string memberName;
};
// The name the member goes by from now on. A server that knows its players by the backend
// takes the backend's current display name instead of the text.
struct SetMemberName {
  std::string name;
};
struct JoinLobby {};
struct LeaveLobby {};
struct CreateRoom {
  std::string name;
  std::int32_t maxMembers = 0;  // 0: the server's limit
  bool open = true;
  bool listed = true;
  Table properties;
  std::vector<std::string> lobbyKeys;
  Table memberProperties;  // the joining member's own table
};
struct JoinRoom {
  std::string name;
  Table memberProperties;
};
struct JoinRandom {
  Table expected;
  Table memberProperties;
};
struct LeaveRoom {};
// Room host only; `epoch` is the host epoch the sender knows (see HostChanged).
struct SetRoomFlags {
  std::uint32_t epoch = 0;
  bool open = true;
  bool listed = true;
};
struct SetMemberProperties {
  std::int32_t member = 0;
  Table changes;
};
struct LoadScene {
  std::uint32_t epoch = 0;
  std::string scene;
};
// A networked object: its id is the owner's member number times kObjectsPerMember plus a
// number the owner counts, so ids never meet in a room.
struct Spawn {
  std::int32_t object = 0;
  std::string templateName;
  Vector3 position;
  Quaternion rotation;
  std::uint8_t group = 0;
  std::string scene;  // the scene the owner spawned it in; refused once the room has moved on
};
struct Despawn {
  std::int32_t object = 0;
};
struct DefineName {
  std::string method;
};
struct Call {
  std::int32_t object = 0;
  std::uint16_t method = 0;  // a NameDefined id of the room
  CallTarget target = CallTarget::All;
  std::int32_t member = 0;  // OneMember: the receiver
  CallArgs args;
};
struct RaiseEvent {
  std::uint8_t code = 0;
  std::vector<std::uint8_t> content;
  EventAudience audience = EventAudience::Others;
  bool cache = false;
};
struct Stream {
  std::int32_t object = 0;
  std::uint16_t sequence = 0;  // counts the owner's updates of the object, wrapping
  std::vector<float> values;
};

// ---- Server to client

struct Welcome {
  std::string memberName;  // the name the server knows the peer by
};
struct Refused {
  Refusal why = Refusal::None;
  std::string message;
};
struct LobbyJoined {};
struct LobbyLeft {};
struct RoomEntry {
  std::string name;
  std::int32_t maxMembers = 0;
  std::int32_t memberCount = 0;
  bool open = true;
  bool listed = true;
  bool removed = false;
  Table properties;  // the lobby-listed keys only
};
struct RoomList {
  std::vector<RoomEntry> rooms;
};
struct JoinFailed {
  JoinKind kind = JoinKind::ByName;
  Refusal why = Refusal::None;
  std::string message;
};
struct Member {
  std::int32_t number = 0;
  std::string name;
  Table properties;
};
// The room as a joining member first sees it. The room's method names, its objects, their
// latest streams and the room cache follow as NameDefined, Spawned, StreamRelay, CallRelay
// and EventRelay packets, in that order.
struct Joined {
  std::string name;
  std::int32_t maxMembers = 0;
  bool open = true;
  bool listed = true;
  Table properties;
  std::vector<std::string> lobbyKeys;
  std::vector<Member> members;
  std::int32_t you = 0;
  std::int32_t host = 0;
  std::uint32_t epoch = 0;
  std::string scene;  // empty: none loaded for the room yet
  bool created = false;  // this member created the room
};
struct MemberEntered {
  Member member;
};
struct MemberLeft {
  std::int32_t number = 0;
};
struct HostChanged {
  std::int32_t number = 0;
  std::uint32_t epoch = 0;
};
struct MemberProperties {
  std::int32_t member = 0;
  Table changes;
};
struct RoomFlags {
  bool open = true;
  bool listed = true;
};
struct RoomLeft {};
struct SceneChanged {
  std::string scene;
};
struct NameDefined {
  std::uint16_t id = 0;
  std::string method;
};
struct Spawned {
  std::int32_t object = 0;
  std::int32_t owner = 0;
  std::string templateName;
  Vector3 position;
  Quaternion rotation;
  std::uint8_t group = 0;
  std::string scene;
};
struct Despawned {
  std::int32_t object = 0;
};
struct CallRelay {
  std::int32_t object = 0;
  std::int32_t sender = 0;
  std::uint16_t method = 0;
  CallArgs args;
};
struct EventRelay {
  std::int32_t sender = 0;
  std::uint8_t code = 0;
  std::vector<std::uint8_t> content;
};
struct StreamRelay {
  std::int32_t object = 0;
  std::uint16_t sequence = 0;
  std::vector<float> values;
};
// A member of the room (the receiver too) goes by another name.
struct MemberRenamed {
  std::int32_t number = 0;
  std::string name;
};

// The type byte is the position in this list; new messages go at the end.
using Message =
    std::variant<Hello, SetMemberName, JoinLobby, LeaveLobby, CreateRoom, JoinRoom, JoinRandom, LeaveRoom, SetRoomFlags,
                 SetMemberProperties, LoadScene, Spawn, Despawn, DefineName, Call, RaiseEvent, Stream, Welcome,
                 Refused, LobbyJoined, LobbyLeft, RoomList, JoinFailed, Joined, MemberEntered, MemberLeft, HostChanged,
                 MemberProperties, RoomFlags, RoomLeft, SceneChanged, NameDefined, Spawned, Despawned, CallRelay,
                 EventRelay, StreamRelay, MemberRenamed>;

inline constexpr std::int32_t kObjectsPerMember = 1 << 20;
inline constexpr std::int32_t kMaxMemberNumber = (1 << 11) - 1;  // ids stay within int32
inline std::int32_t OwnerOfObject(std::int32_t object) { return object > 0 ? object / kObjectsPerMember : 0; }

// Whether stream sequence `a` came after `b`: the sequences wrap, so the nearer way round
// decides (an update more than half the range behind the last one reads as newer).
inline bool SequenceNewer(std::uint16_t a, std::uint16_t b) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(a - b)) > 0;
}

std::vector<std::uint8_t> Encode(const Message& message);
void EncodeInto(const Message& message, std::vector<std::uint8_t>& out);
// None for any packet that is not exactly one well-formed message of this version.
std::optional<Message> Decode(std::span<const std::uint8_t> packet);

// A name is 1 to kMaxName bytes with no control characters.
bool ValidName(std::string_view name);

}  // namespace brakmoor::rooms::wire
