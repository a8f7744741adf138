#pragma once
// The room service as the game sees it: a connection to the service's master server, a
// lobby with a list of rooms, rooms with property tables and numbered members, a room host,
// scene sync, networked objects spawned from templates by name, calls by method name to
// all members, to all members kept in the room cache, or to one member, numbered room
// events, and the view stream of each networked object.
//
// Requests return at once. What they lead to (connected, joined, failed, a member entered,
// a call arrived) is reported later, on the device's main thread in a frame's delivery step,
// to the registered RoomCallbacks, never inside the request. The implementation (embedded,
// later a network one) is installed on the device; game code sees only this interface.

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

class GameObject;
class Referenceable;

// How far the client is. StateName() gives the text the menu shows.
enum class RoomClientState {
  Disconnected,
  ConnectingToMaster,
  ConnectedToMaster,
  JoiningLobby,
  JoinedLobby,
  LeavingLobby,
  Joining,
  Joined,
  Leaving,
  Disconnecting,
};
const char* StateName(RoomClientState state);

// Values of room and member property tables.
using PropertyValue = std::variant<bool, std::int32_t, float, std::string>;
using PropertyTable = std::map<std::string, PropertyValue, std::less<>>;

// A property's value as text or as a number, when it holds one of that type.
std::optional<std::string> StringProperty(const PropertyTable& table, const std::string& key);
std::optional<std::int32_t> IntProperty(const PropertyTable& table, const std::string& key);

// One room of the lobby's room list.
struct RoomInfo {
  std::string name;
  std::int32_t maxPlayers = 0;  // 0: no limit
  std::int32_t playerCount = 0;
  bool isOpen = true;
  bool isVisible = true;
  bool removedFromList = false;
  PropertyTable customProperties;  // only the keys listed in the lobby
};

struct RoomOptions {
  std::int32_t maxPlayers = 0;  // 0: no limit
  bool isOpen = true;
  bool isVisible = true;
  PropertyTable customRoomProperties;
  std::vector<std::string> customRoomPropertiesForLobby;  // keys shown in the room list
};

struct RoomMember {
  std::int32_t actorNumber = 0;  // 1, 2, 3... in join order, never reused in a room
  std::string nickName;
  PropertyTable customProperties;
  bool isMasterClient = false;  // the room host
  bool isLocal = false;
};

// The room the device is in.
struct RoomState {
  std::string name;
  std::int32_t maxPlayers = 0;
  bool isOpen = true;
  bool isVisible = true;
  PropertyTable customProperties;
  std::vector<RoomMember> members;  // in member-number order
};

// Why a connection ended.
enum class DisconnectCause { None, ClientRequest, ConnectionRefused, ConnectionLost, ServerTimeout };
const char* CauseName(DisconnectCause cause);

// Where a call by method name goes.
enum class RpcTarget { All, AllBuffered, OneMember };

// Room events.
enum class EventReceivers { Others, All, MasterClient };
enum class EventCaching { DoNotCache, AddToRoomCache };
struct RoomEvent {
  std::uint8_t code = 0;
  std::vector<std::uint8_t> content;  // the game's one event carries one unsigned byte
  std::int32_t sender = 0;            // member number
};

// A networked object's view stream: the owner writes, the others read, in the same order.
class ViewStream {
 public:
  bool isWriting = false;
  void SendNext(float value) { values_.push_back(value); }
  std::optional<float> ReceiveNext() {
    if (next_ >= values_.size()) return std::nullopt;
    return values_[next_++];
  }
  const std::vector<float>& values() const { return values_; }

 private:
  std::vector<float> values_;
  std::size_t next_ = 0;
};

// What the service reports. A component that wants these derives from RoomCallbacks and
// registers itself with its owner (see AddCallbackTarget); every method does nothing unless
// overridden.
class RoomCallbacks {
 public:
  virtual ~RoomCallbacks() = default;
  virtual void OnConnectedToMaster() {}
  virtual void OnDisconnected(DisconnectCause) {}
  virtual void OnJoinedLobby() {}
  virtual void OnLeftLobby() {}
  virtual void OnRoomListUpdate(const std::vector<RoomInfo>&) {}
  virtual void OnCreatedRoom() {}
  virtual void OnCreateRoomFailed(std::int16_t /*code*/, const std::string& /*message*/) {}
  virtual void OnJoinedRoom() {}
  virtual void OnJoinRandomFailed(std::int16_t /*code*/, const std::string& /*message*/) {}
  virtual void OnJoinRoomFailed(std::int16_t /*code*/, const std::string& /*message*/) {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(const RoomMember&) {}
  virtual void OnPlayerLeftRoom(const RoomMember&) {}
  virtual void OnMasterClientSwitched(const RoomMember&) {}
  virtual void OnPlayerPropertiesUpdate(const RoomMember&, const std::vector<std::string>& /*changedKeys*/) {}
  virtual void OnEvent(const RoomEvent&) {}
};

// Codes of refused requests.
namespace room_error {
inline constexpr std::int16_t kOperationNotAllowed = 1;  // not connected, not in a room, not the host
inline constexpr std::int16_t kRoomFull = 2;
inline constexpr std::int16_t kRoomClosed = 3;
inline constexpr std::int16_t kNoSuchRoom = 4;
inline constexpr std::int16_t kNameTaken = 5;
inline constexpr std::int16_t kNoRandomMatch = 6;
inline constexpr std::int16_t kNotAvailable = 7;  // the service does not offer this yet
}  // namespace room_error

// The networked object the service knows by id, on this device.
struct NetworkedObjectInfo {
  std::int32_t viewId = 0;
  std::int32_t ownerActorNumber = 0;
  bool isMine = false;
};

class RoomClient {
 public:
  virtual ~RoomClient() = default;

  // ---- Connection
  // Connects with the stored application settings. A request while connected or
  // connecting leaves that connection alone.
  virtual void ConnectUsingSettings() = 0;
  virtual void Disconnect() = 0;
  virtual bool IsConnected() const = 0;
  // Connected to the master server (or further) and able to take requests.
  virtual bool IsConnectedAndReady() const = 0;
  virtual RoomClientState State() const = 0;
  std::string StateText() const { return StateName(State()); }
  // Scene sync: when on, the device loads the scenes the room host loads for the room.
  virtual void SetAutomaticallySyncScene(bool on) = 0;
  virtual bool AutomaticallySyncScene() const = 0;

  // ---- Reports. `owner` bounds the registration: once it is destroyed, nothing more is
  // delivered to `target`.
  virtual void AddCallbackTarget(RoomCallbacks& target, const Referenceable& owner) = 0;
  virtual void RemoveCallbackTarget(RoomCallbacks& target) = 0;

  // ---- Lobby
  virtual void JoinLobby() = 0;
  virtual void LeaveLobby() = 0;
  virtual bool InLobby() const = 0;

  // ---- Matchmaking
  // A random open, not full room whose properties hold every pair of `expected`.
  virtual void JoinRandomRoom(const PropertyTable& expected) = 0;
  virtual void CreateRoom(const std::string& name, const RoomOptions& options) = 0;
  virtual void JoinRoom(const std::string& name) = 0;
  virtual void LeaveRoom() = 0;
  virtual bool InRoom() const = 0;

  // ---- The current room (none outside a room)
  virtual const RoomState* CurrentRoom() const = 0;
  virtual void SetRoomOpen(bool open) = 0;
  virtual void SetRoomVisible(bool visible) = 0;

  // ---- The local member. Its property table is written in place and travels with it into
  // the next room it joins.
  virtual std::int32_t LocalActorNumber() const = 0;  // 0 outside a room
  virtual const std::string& NickName() const = 0;
  virtual void SetNickName(const std::string& nickName) = 0;
  virtual PropertyTable& LocalPlayerProperties() = 0;
  virtual bool IsMasterClient() const = 0;
  // Sends property changes of a member of the room to every member's copy.
  virtual void SetPlayerProperties(std::int32_t actorNumber, const PropertyTable& changes) = 0;

  // ---- Scenes: loads a scene for every member (room host only).
  virtual void LoadLevel(const std::string& sceneName) = 0;

  // ---- Networked objects
  // Spawns a template on every member's device, owned by this member; null when refused.
  virtual GameObject* Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation,
                                  std::uint8_t group = 0) = 0;
  virtual std::optional<NetworkedObjectInfo> InfoOf(const GameObject& object) const = 0;
  // Calls `method` with `args` on the component of the object's copies that has it. For
  // OneMember, `member` names the receiving member. A member argument is its member number.
  virtual void Rpc(const GameObject& object, const std::string& method, RpcTarget target, const CallArgs& args,
                   std::int32_t member = 0) = 0;
  // The owner's view stream writer and the others' reader of a networked object.
  using ViewStreamHandler = std::function<void(ViewStream&)>;
  virtual void SetViewStreamHandler(const GameObject& object, ViewStreamHandler handler) = 0;

  // ---- Room events
  virtual void RaiseEvent(std::uint8_t code, const std::vector<std::uint8_t>& content, EventReceivers receivers,
                          EventCaching caching, bool reliable) = 0;
};

}  // namespace brakmoor
