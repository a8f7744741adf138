#pragma once
// The room service as the game sees it: a connection to the service, a
// lobby with a list of rooms, rooms with property tables and numbered members, a room host,
// scene sync, networked objects spawned from templates by name, calls by method name to
// all members, to all members kept in the room cache, or to one member, numbered room
// events, and the view stream of each networked object.
//
// Requests return at once. What they lead to (connected, joined, failed, a member entered,
// a call arrived) is reported later, on the device's main thread in a frame's delivery step,
// to the registered RoomListener, never inside the request. The implementation (the room
// service in the process, or a room server over UDP) is installed on the device; game code
// sees only this interface.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/call_table.h"
#include "platform/math.h"

namespace brakmoor {

class SceneObject;
class Referenceable;

// How far the client is. StateName() gives the text the menu shows.
enum class RoomClientState {
  Disconnected,
  Connecting,
  Connected,  // to the service, outside the lobby and any room
  JoiningLobby,
  InLobby,
  LeavingLobby,
  JoiningRoom,
  InRoom,
  LeavingRoom,
  Disconnecting,
};
const char* StateName(RoomClientState state);

// Values of room and member property tables.
using PropertyValue = std::variant<bool, std::int32_t, float, std::string>;
using PropertyTable = std::map<std::string, PropertyValue, std::less<>>;

// The member property that holds a member's team: the one key a member may write into another
// member's table (a device joining a team room places every member), which the room service
// enforces.
inline constexpr const char* kTeamProperty = "Team";

// A property's value as text or as a number, when it holds one of that type.
std::optional<std::string> StringProperty(const PropertyTable& table, const std::string& key);
std::optional<std::int32_t> IntProperty(const PropertyTable& table, const std::string& key);

// One room of the lobby's room list.
struct ListedRoom {
  std::string name;
  std::int32_t memberLimit = 0;  // 0: no limit
  std::int32_t memberCount = 0;
  bool open = true;
  bool listed = true;
  bool removed = false;
  PropertyTable properties;  // only the keys listed in the lobby
};

// What a new room is made with.
struct RoomSettings {
  std::int32_t memberLimit = 0;  // 0: no limit
  bool open = true;
  bool listed = true;
  PropertyTable properties;
  std::vector<std::string> lobbyListedKeys;  // keys shown in the room list
};

struct RoomMember {
  std::int32_t number = 0;  // 1, 2, 3... in join order, never reused in a room
  std::string name;
  PropertyTable properties;
  bool isHost = false;   // the room host
  bool isLocal = false;  // this device's member
};

// The room the device is in.
struct JoinedRoom {
  std::string name;
  std::int32_t memberLimit = 0;
  bool open = true;
  bool listed = true;
  PropertyTable properties;
  std::vector<RoomMember> members;  // in member-number order
};

// Why a connection ended: asked for; the service could not be reached or would not serve
// this client; the connection dropped or timed out; the session ticket was not accepted;
// the service removed the client for sending invalid messages.
enum class DisconnectReason { None, Requested, Refused, Lost, TimedOut, TicketRefused, Removed };
const char* ReasonName(DisconnectReason reason);

// Where a call by method name goes: every member now, every member now and every later
// member from the room cache, or one member.
enum class CallTarget { AllMembers, AllMembersCached, OneMember };

// Room events: who receives one, and whether the room cache keeps it for later members.
enum class EventAudience { OtherMembers, AllMembers, Host };
enum class EventKeeping { NotKept, KeptInRoomCache };
struct RoomEvent {
  std::uint8_t code = 0;
  std::vector<std::uint8_t> content;  // the game's one event carries one unsigned byte
  std::int32_t sender = 0;            // member number
};

// A networked object's view stream: the owner writes, the others read, in the same order.
class ViewStream {
 public:
  bool writing = false;
  void Write(float value) { values_.push_back(value); }
  std::optional<float> Read() {
    if (next_ >= values_.size()) return std::nullopt;
    return values_[next_++];
  }
  const std::vector<float>& values() const { return values_; }

 private:
  std::vector<float> values_;
  std::size_t next_ = 0;
};

// What the service reports. A component that wants these derives from RoomListener and
// registers itself with its owner (see Subscribe); every method does nothing unless
// overridden.
class RoomListener {
 public:
  virtual ~RoomListener() = default;
  virtual void OnConnected() {}
  virtual void OnDisconnected(DisconnectReason) {}
  virtual void OnLobbyJoined() {}
  virtual void OnLobbyLeft() {}
  virtual void OnRoomListChanged(const std::vector<ListedRoom>&) {}
  virtual void OnRoomCreated() {}
  virtual void OnRoomCreationFailed(std::int16_t /*code*/, const std::string& /*message*/) {}
  virtual void OnRoomJoined() {}
  virtual void OnOpenRoomJoinFailed(std::int16_t /*code*/, const std::string& /*message*/) {}
  virtual void OnRoomJoinFailed(std::int16_t /*code*/, const std::string& /*message*/) {}
  virtual void OnRoomLeft() {}
  virtual void OnMemberEntered(const RoomMember&) {}
  virtual void OnMemberLeft(const RoomMember&) {}
  virtual void OnHostChanged(const RoomMember&) {}
  virtual void OnMemberPropertiesChanged(const RoomMember&, const std::vector<std::string>& /*changedKeys*/) {}
  virtual void OnMemberRenamed(const RoomMember&) {}
  virtual void OnRoomEvent(const RoomEvent&) {}
};

// Codes of refused requests.
namespace room_error {
inline constexpr std::int16_t kNotAllowed = 1;  // not connected, not in a room, not the host
inline constexpr std::int16_t kRoomFull = 2;
inline constexpr std::int16_t kRoomClosed = 3;
inline constexpr std::int16_t kNoSuchRoom = 4;
inline constexpr std::int16_t kNameTaken = 5;
inline constexpr std::int16_t kNoOpenRoom = 6;
inline constexpr std::int16_t kNotAvailable = 7;  // the service does not offer this yet
}  // namespace room_error

// The networked object the service knows by id, on this device.
struct NetworkedObjectInfo {
  std::int32_t objectId = 0;
  std::int32_t ownerNumber = 0;
  bool ownedHere = false;
};

class RoomClient {
 public:
  virtual ~RoomClient() = default;

  // ---- Connection
  // Connects with the stored application settings. A request while connected or
  // connecting leaves that connection alone.
  virtual void Connect() = 0;
  virtual void Disconnect() = 0;
  virtual bool IsConnected() const = 0;
  // Connected to the service (or further) and able to take requests.
  virtual bool IsReady() const = 0;
  virtual RoomClientState State() const = 0;
  std::string StateText() const { return StateName(State()); }
  // Scene sync: when on, the device loads the scenes the room host loads for the room.
  virtual void SetSceneSync(bool on) = 0;
  virtual bool SceneSync() const = 0;

  // ---- Reports. `owner` bounds the registration: once it is destroyed, nothing more is
  // delivered to `listener`.
  virtual void Subscribe(RoomListener& listener, const Referenceable& owner) = 0;
  virtual void Unsubscribe(RoomListener& listener) = 0;

  // ---- Lobby
  virtual void JoinLobby() = 0;
  virtual void LeaveLobby() = 0;
  virtual bool InLobby() const = 0;

  // ---- Matchmaking
  // Joins a room, chosen at random among the open, not full rooms whose properties hold
  // every pair of `expected`.
  virtual void JoinOpenRoom(const PropertyTable& expected) = 0;
  virtual void CreateRoom(const std::string& name, const RoomSettings& settings) = 0;
  virtual void JoinRoom(const std::string& name) = 0;
  virtual void LeaveRoom() = 0;
  virtual bool InRoom() const = 0;

  // ---- The current room (none outside a room)
  virtual const JoinedRoom* ThisRoom() const = 0;
  virtual void SetRoomOpen(bool open) = 0;
  virtual void SetRoomListed(bool listed) = 0;

  // ---- The local member. Its property table is written in place and travels with it into
  // the next room it joins.
  virtual std::int32_t LocalMemberNumber() const = 0;  // 0 outside a room
  // The name the member goes by in rooms; a change reaches the room it is in.
  virtual const std::string& MemberName() const = 0;
  virtual void SetMemberName(const std::string& name) = 0;
  virtual PropertyTable& LocalMemberProperties() = 0;
  virtual bool IsHost() const = 0;
  // Sends property changes of a member of the room to every member's copy.
  virtual void SetMemberProperties(std::int32_t number, const PropertyTable& changes) = 0;

  // ---- Scenes: loads a scene for every member (room host only).
  virtual void LoadRoomScene(const std::string& sceneName) = 0;

  // ---- Networked objects
  // Spawns a template on every member's device, owned by this member; null when refused.
  virtual SceneObject* Spawn(const std::string& templateName, Vector3 position, Quaternion rotation,
                            std::uint8_t group = 0) = 0;
  virtual std::optional<NetworkedObjectInfo> InfoOf(const SceneObject& object) const = 0;
  // Calls `method` with `args` on the component of the object's copies that has it. For
  // OneMember, `member` names the receiving member. A member argument is its member number.
  virtual void RemoteCall(const SceneObject& object, const std::string& method, CallTarget target, const CallArgs& args,
                          std::int32_t member = 0) = 0;
  // The owner's view stream writer and the others' reader of a networked object.
  using ViewStreamHandler = std::function<void(ViewStream&)>;
  virtual void SetViewStreamHandler(const SceneObject& object, ViewStreamHandler handler) = 0;

  // ---- Room events
  virtual void SendRoomEvent(std::uint8_t code, const std::vector<std::uint8_t>& content, EventAudience audience,
                             EventKeeping keeping, bool reliable) = 0;
};

}  // namespace brakmoor
