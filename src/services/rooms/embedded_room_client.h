#pragma once
// The room client of one device when the room service runs inside the process. Requests
// change the client's state at once and their outcome reaches the callbacks in a later
// frame's delivery step (after the set latency, on the device's unscaled clock).
//
// Built so far: the connection, scene sync, the lobby and the connected-to-master report.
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

  void ConnectUsingSettings() override;
  void Disconnect() override;
  bool IsConnected() const override;
  bool IsConnectedAndReady() const override;
  RoomClientState State() const override { return state_; }
  void SetAutomaticallySyncScene(bool on) override { syncScene_ = on; }
  bool AutomaticallySyncScene() const override { return syncScene_; }

  void AddCallbackTarget(RoomCallbacks& target, const Referenceable& owner) override;
  void RemoveCallbackTarget(RoomCallbacks& target) override;

  void JoinLobby() override;
  void LeaveLobby() override;
  bool InLobby() const override { return state_ == RoomClientState::JoinedLobby; }

  void JoinRandomRoom(const PropertyTable& expected) override;
  void CreateRoom(const std::string& name, const RoomOptions& options) override;
  void JoinRoom(const std::string& name) override;
  void LeaveRoom() override;
  bool InRoom() const override { return false; }

  const RoomState* CurrentRoom() const override { return nullptr; }
  void SetRoomOpen(bool open) override;
  void SetRoomVisible(bool visible) override;

  std::int32_t LocalActorNumber() const override { return 0; }
  const std::string& NickName() const override { return nickName_; }
  void SetNickName(const std::string& nickName) override { nickName_ = nickName; }
  PropertyTable& LocalPlayerProperties() override { return localProperties_; }
  bool IsMasterClient() const override { return false; }
  void SetPlayerProperties(std::int32_t actorNumber, const PropertyTable& changes) override;

  void LoadLevel(const std::string& sceneName) override;

  GameObject* Instantiate(const std::string& templateName, Vector3 position, Quaternion rotation,
                          std::uint8_t group) override;
  std::optional<NetworkedObjectInfo> InfoOf(const GameObject& object) const override;
  void Rpc(const GameObject& object, const std::string& method, RpcTarget target, const CallArgs& args,
           std::int32_t member) override;
  void SetViewStreamHandler(const GameObject& object, ViewStreamHandler handler) override;
  void RaiseEvent(std::uint8_t code, const std::vector<std::uint8_t>& content, EventReceivers receivers,
                  EventCaching caching, bool reliable) override;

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
    RoomCallbacks* callbacks;
    std::shared_ptr<LifeToken> owner;
  };
  // Hands `work` to the device for delivery after the latency; dropped if this client has
  // been replaced by then.
  void Schedule(std::function<void()> work);
  void Report(const std::function<void(RoomCallbacks&)>& report);
  void Refuse(const char* request) const;
  void EndConnection(DisconnectCause cause);

  Device& device_;
  std::shared_ptr<rooms::RoomService> service_;
  EmbeddedRoomOptions options_;
  std::shared_ptr<LifeToken> alive_ = std::make_shared<LifeToken>();
  RoomClientState state_ = RoomClientState::Disconnected;
  rooms::PeerId peer_ = 0;
  std::uint64_t connection_ = 0;  // counts connections, so a late answer to an old one is ignored
  bool syncScene_ = false;
  std::string nickName_;
  PropertyTable localProperties_;
  std::vector<Target> targets_;
  int refusals_ = 0;
  int attempts_ = 0;
};

}  // namespace brakmoor
