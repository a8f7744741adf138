#pragma once
// The room client of one device when the room service runs inside the process. Requests
// change the client's state at once and their outcome reaches the listeners in a later
// frame's delivery step (after the set latency, on the device's unscaled clock).
//
// Built so far: the connection, scene sync, the lobby and the connection report.
// Room requests are refused with kNotAvailable until rooms are built.

#include <memory>
#include <string>
#include <vector>

#include "platform/handle.h"
#include "platform/room_client.h"
#include "services/rooms/room_service.h"

namespace brakmoor {

class Device;

struct EmbeddedRoomOptions {
  rooms::ConnectionSettings settings;
  double latencySeconds = 0;  // 0: delivered in the next frame's delivery step
};

class EmbeddedRoomClient final : public RoomClient {
 public:
  EmbeddedRoomClient(Device& device, std::shared_ptr<rooms::RoomService> service, EmbeddedRoomOptions options);
  ~EmbeddedRoomClient() override;
  EmbeddedRoomClient(const EmbeddedRoomClient&) = delete;
  EmbeddedRoomClient& operator=(const EmbeddedRoomClient&) = delete;

  void Connect() override;
  void Disconnect() override;
  bool IsConnected() const override;
  bool IsReady() const override;
  RoomClientState State() const override { return state_; }
  void SetSceneSync(bool on) override { syncScene_ = on; }
  bool SceneSync() const override { return syncScene_; }

  void Subscribe(RoomListener& listener, const Referenceable& owner) override;
  void Unsubscribe(RoomListener& listener) override;

  void JoinLobby() override;
  void LeaveLobby() override;
  bool InLobby() const override { return state_ == RoomClientState::InLobby; }

  void JoinOpenRoom(const PropertyTable& expected) override;
  void CreateRoom(const std::string& name, const RoomSettings& settings) override;
  void JoinRoom(const std::string& name) override;
  void LeaveRoom() override;
  bool InRoom() const override { return false; }

  const JoinedRoom* ThisRoom() const override { return nullptr; }
  void SetRoomOpen(bool open) override;
  void SetRoomListed(bool listed) override;

  std::int32_t LocalMemberNumber() const override { return 0; }
  const std::string& MemberName() const override { return memberName_; }
  void SetMemberName(const std::string& name) override { memberName_ = name; }
  PropertyTable& LocalMemberProperties() override { return localProperties_; }
  bool IsHost() const override { return false; }
  void SetMemberProperties(std::int32_t number, const PropertyTable& changes) override;

  void LoadRoomScene(const std::string& sceneName) override;

  GameObject* Spawn(const std::string& templateName, Vector3 position, Quaternion rotation,
                    std::uint8_t group) override;
  std::optional<NetworkedObjectInfo> InfoOf(const GameObject& object) const override;
  void RemoteCall(const GameObject& object, const std::string& method, CallTarget target, const CallArgs& args,
                  std::int32_t member) override;
  void SetViewStreamHandler(const GameObject& object, ViewStreamHandler handler) override;
  void SendRoomEvent(std::uint8_t code, const std::vector<std::uint8_t>& content, EventAudience audience,
                     EventKeeping keeping, bool reliable) override;

  // ---- For tests and for trying the reconnection by hand ----
  void SetLatency(double seconds) { options_.latencySeconds = seconds < 0 ? 0 : seconds; }
  // Refuses the next `count` connection requests (the client reports a refused connection).
  void RefuseNextConnections(int count) { refusals_ = count; }
  // Loses the connection now, as a dropped network would.
  void DropConnection();
  // How many connection requests reached the service.
  int connectionAttempts() const { return attempts_; }

 private:
  struct Target {
    RoomListener* listener;
    std::shared_ptr<LifeToken> owner;
  };
  // Hands `work` to the device for delivery after the latency; dropped if this client has
  // been replaced by then.
  void Schedule(std::function<void()> work);
  void Report(const std::function<void(RoomListener&)>& report);
  void Refuse(const char* request) const;
  void EndConnection(DisconnectReason cause);

  Device& device_;
  std::shared_ptr<rooms::RoomService> service_;
  EmbeddedRoomOptions options_;
  std::shared_ptr<LifeToken> alive_ = std::make_shared<LifeToken>();
  RoomClientState state_ = RoomClientState::Disconnected;
  rooms::PeerId peer_ = 0;
  std::uint64_t connection_ = 0;  // counts connections, so a late answer to an old one is ignored
  bool syncScene_ = false;
  std::string memberName_;
  PropertyTable localProperties_;
  std::vector<Target> targets_;
  int refusals_ = 0;
  int attempts_ = 0;
};

}  // namespace brakmoor
