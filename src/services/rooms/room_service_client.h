#pragma once
// The room client of one device, over a link to the room server (in the process or over UDP;
// the messages are the same). It is serviced once per frame in the device's delivery step:
// it reads the link, applies what arrived and reports it to the listeners, sends the view
// streams of the objects this member owns at the send rate, and tells the server of owned
// objects the game has destroyed.
//
// While a scene it follows is loading, what arrives waits, and is applied in arrival order
// once the scene stands: objects spawned meanwhile are made in the new scene, with their
// buffered calls after them.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/clients/room_client.h"
#include "platform/handle.h"
#include "services/rooms/room_link.h"

namespace brakmoor {

class Device;
class SceneObject;
struct SceneLoad;

struct RoomServiceClientOptions {
  std::string appVersion;
  // The backend session ticket presented on connecting (read at each connection).
  std::function<std::string()> ticket;
  double streamSendRate = 20;  // view stream sends per second
  // For runs whose frames are not paced by a clock (headless scripts, the bot, tests): while a
  // request waits for its answer (connecting, joining, leaving), the delivery step waits for
  // the server (at most `answerWaitSeconds`), so answers arrive in the next frames however
  // fast the frames go.
  bool answerEachFrame = false;
  double answerWaitSeconds = 2;
};

// Bytes of the game's packets this client sent and received, by wire channel (without the
// transport's own headers).
struct RoomTraffic {
  std::array<std::uint64_t, 3> sent{}, received{};
};

class RoomServiceClient : public RoomClient {
 public:
  RoomServiceClient(Device& device, std::unique_ptr<rooms::RoomLink> link, RoomServiceClientOptions options);
  ~RoomServiceClient() override;
  RoomServiceClient(const RoomServiceClient&) = delete;
  RoomServiceClient& operator=(const RoomServiceClient&) = delete;

  const RoomTraffic& traffic() const { return traffic_; }

  void Connect() override;
  void Disconnect() override;
  bool IsConnected() const override;
  bool IsReady() const override;
  RoomClientState State() const override { return state_; }
  void SetSceneSync(bool on) override { sceneSync_ = on; }
  bool SceneSync() const override { return sceneSync_; }

  void Subscribe(RoomListener& listener, const Referenceable& owner) override;
  void Unsubscribe(RoomListener& listener) override;

  void JoinLobby() override;
  void LeaveLobby() override;
  bool InLobby() const override { return inLobby_; }

  void JoinOpenRoom(const PropertyTable& expected) override;
  void CreateRoom(const std::string& name, const RoomSettings& settings) override;
  void JoinRoom(const std::string& name) override;
  void LeaveRoom() override;
  bool InRoom() const override { return room_ != nullptr; }

  const JoinedRoom* ThisRoom() const override { return room_.get(); }
  void SetRoomOpen(bool open) override;
  void SetRoomListed(bool listed) override;

  std::int32_t LocalMemberNumber() const override { return room_ ? localNumber_ : 0; }
  const std::string& MemberName() const override { return memberName_; }
  void SetMemberName(const std::string& name) override;
  PropertyTable& LocalMemberProperties() override { return localProperties_; }
  bool IsHost() const override { return room_ && host_ == localNumber_; }
  void SetMemberProperties(std::int32_t number, const PropertyTable& changes) override;

  void LoadRoomScene(const std::string& sceneName) override;

  SceneObject* Spawn(const std::string& templateName, Vector3 position, Quaternion rotation,
                    std::uint8_t group) override;
  std::optional<NetworkedObjectInfo> InfoOf(const SceneObject& object) const override;
  void RemoteCall(const SceneObject& object, const std::string& method, CallTarget target, const CallArgs& args,
                  std::int32_t member) override;
  void SetViewStreamHandler(const SceneObject& object, ViewStreamHandler handler) override;
  void SendRoomEvent(std::uint8_t code, const std::vector<std::uint8_t>& content, EventAudience audience,
                     EventKeeping keeping, bool reliable) override;

  // How many connections were started.
  int connectionAttempts() const { return attempts_; }
  // The frame's service: called from the delivery step; tests may call it between frames.
  void Service();

 protected:
  rooms::RoomLink& link() { return *link_; }

 private:
  struct Listener {
    RoomListener* listener;
    std::shared_ptr<LifeToken> owner;
  };
  struct Networked {
    std::int32_t id = 0;
    std::int32_t owner = 0;
    Ref<SceneObject> object;
    ViewStreamHandler stream;
    std::uint16_t sequence = 0;  // last sent (owner) or last applied (others)
    bool streamed = false;       // others: an update was applied
  };
  struct PendingCall {
    std::int32_t object;
    std::string method;
    rooms::wire::CallTarget target;
    std::int32_t member;
    CallArgs args;
  };

  void Report(const std::function<void(RoomListener&)>& report);
  void Refuse(const char* request) const;
  void Send(const rooms::wire::Message& m, rooms::wire::Channel channel = rooms::wire::Channel::Reliable);
  bool CanMatchmake(const char* request) const;
  // What the server sent, applied and reported: one handler per message.
  void Apply(rooms::wire::Message& m);
  void On(const rooms::wire::Welcome& m);
  void On(const rooms::wire::Refused& m);
  void On(const rooms::wire::LobbyJoined& m);
  void On(const rooms::wire::LobbyLeft& m);
  void On(rooms::wire::RoomList& m);
  void On(const rooms::wire::JoinFailed& m);
  void On(rooms::wire::Joined& m);
  void On(const rooms::wire::RoomLeft& m);
  void On(rooms::wire::MemberEntered& m);
  void On(const rooms::wire::MemberLeft& m);
  void On(const rooms::wire::HostChanged& m);
  void On(const rooms::wire::MemberProperties& m);
  void On(const rooms::wire::MemberRenamed& m);
  void On(const rooms::wire::RoomFlags& m);
  void On(const rooms::wire::SceneChanged& m);
  void On(const rooms::wire::NameDefined& m);
  void On(const rooms::wire::Spawned& m);
  void On(const rooms::wire::Despawned& m);
  void On(const rooms::wire::CallRelay& m);
  void On(rooms::wire::EventRelay& m);
  void On(const rooms::wire::StreamRelay& m);
  void OnClosed(rooms::LinkClosed how);
  void ClearRoom();
  void FollowScene(const std::string& scene);
  void SendStreams();
  void SweepObjects();
  void FlushCalls();
  void Invoke(const Networked& n, const std::string& method, const CallArgs& args);
  RoomMember* FindMember(std::int32_t number);
  bool Awaiting() const;
  RoomClientState Resting() const { return inLobby_ ? RoomClientState::InLobby : RoomClientState::Connected; }

  Device& device_;
  std::unique_ptr<rooms::RoomLink> link_;
  RoomServiceClientOptions options_;
  std::shared_ptr<LifeToken> alive_ = std::make_shared<LifeToken>();
  RoomClientState state_ = RoomClientState::Disconnected;
  bool sceneSync_ = false;
  bool inLobby_ = false;
  std::string memberName_;
  std::string greetedName_;  // the name the last greeting carried
  PropertyTable localProperties_;
  std::vector<Listener> listeners_;
  int attempts_ = 0;
  double connectStarted_ = 0;  // wall seconds
  rooms::wire::Refusal refusal_ = rooms::wire::Refusal::None;  // the reason the server gave last
  // A join or create waits for the frame's service, so the member's table goes along as the
  // game left it in the frame of the request.
  std::optional<rooms::wire::Message> pendingJoin_;

  std::unique_ptr<JoinedRoom> room_;
  std::int32_t localNumber_ = 0;
  std::int32_t host_ = 0;
  std::uint32_t epoch_ = 0;
  std::string roomScene_;
  std::shared_ptr<const SceneLoad> load_;  // the scene being followed
  std::deque<rooms::wire::Message> held_;  // what arrived while it loads
  std::vector<std::string> methods_;
  std::map<std::string, std::uint16_t, std::less<>> methodIds_;
  std::vector<std::string> namesAsked_;
  std::deque<PendingCall> pendingCalls_;  // waiting for a method id, in sending order
  std::map<std::int32_t, Networked> objects_;
  std::int32_t spawnCounter_ = 0;
  double nextStreamSend_ = 0;
  std::vector<rooms::LinkEvent> events_;
  RoomTraffic traffic_;
  // The longest pause between two services of the link since it opened: a lost connection
  // names it, telling a starved process from a silent network.
  std::chrono::steady_clock::time_point lastService_{};
  double longestPause_ = 0;
};

}  // namespace brakmoor
