#include "services/rooms/embedded_room_client.h"

#include <algorithm>

#include "platform/device.h"

namespace brakmoor {
namespace {

constexpr const char* kRoomsNotAvailable = "Rooms are not available on this service yet";

}  // namespace

EmbeddedRoomClient::EmbeddedRoomClient(Device& device, std::shared_ptr<rooms::RoomService> service,
                                       EmbeddedRoomOptions options)
    : device_(device), service_(std::move(service)), options_(std::move(options)) {}

EmbeddedRoomClient::~EmbeddedRoomClient() {
  alive_->alive = false;
  if (peer_) service_->Disconnect(peer_);
}

void EmbeddedRoomClient::Schedule(std::function<void()> work) {
  auto guarded = [alive = alive_, work = std::move(work)] {
    if (alive->alive) work();
  };
  if (options_.latencySeconds <= 0) {
    device_.Post(std::move(guarded));
    return;
  }
  device_.PostAfter(options_.latencySeconds, std::move(guarded));
}

void EmbeddedRoomClient::Report(const std::function<void(RoomCallbacks&)>& report) {
  std::erase_if(targets_, [](const Target& t) { return !t.owner->alive; });
  const auto copy = targets_;  // a report may add or remove targets
  for (const Target& t : copy)
    if (t.owner->alive) report(*t.callbacks);
}

void EmbeddedRoomClient::Refuse(const char* request) const {
  device_.log().Error(std::string("Room service: ") + request + " refused in state " + StateName(state_));
}

void EmbeddedRoomClient::AddCallbackTarget(RoomCallbacks& target, const Referenceable& owner) {
  RemoveCallbackTarget(target);
  targets_.push_back({&target, owner.lifeToken()});
}

void EmbeddedRoomClient::RemoveCallbackTarget(RoomCallbacks& target) {
  std::erase_if(targets_, [&](const Target& t) { return t.callbacks == &target; });
}

// ---- Connection

void EmbeddedRoomClient::ConnectUsingSettings() {
  if (state_ != RoomClientState::Disconnected) return;  // connected or on the way: left alone
  state_ = RoomClientState::ConnectingToMaster;
  const std::uint64_t connection = ++connection_;
  ++attempts_;
  const bool refused = refusals_ > 0;
  if (refused) --refusals_;
  Schedule([this, connection, refused] {
    if (connection != connection_ || state_ != RoomClientState::ConnectingToMaster) return;
    peer_ = refused ? 0 : service_->Connect(options_.settings);
    if (!peer_) return EndConnection(DisconnectCause::ConnectionRefused);
    state_ = RoomClientState::ConnectedToMaster;
    Report([](RoomCallbacks& c) { c.OnConnectedToMaster(); });
  });
}

void EmbeddedRoomClient::EndConnection(DisconnectCause cause) {
  if (peer_) service_->Disconnect(peer_);
  peer_ = 0;
  ++connection_;
  state_ = RoomClientState::Disconnected;
  Report([cause](RoomCallbacks& c) { c.OnDisconnected(cause); });
}

void EmbeddedRoomClient::Disconnect() {
  if (state_ == RoomClientState::Disconnected || state_ == RoomClientState::Disconnecting) return;
  state_ = RoomClientState::Disconnecting;
  const std::uint64_t connection = connection_;
  Schedule([this, connection] {
    if (connection == connection_) EndConnection(DisconnectCause::ClientRequest);
  });
}

void EmbeddedRoomClient::DropConnection() {
  if (state_ == RoomClientState::Disconnected) return;
  if (peer_) service_->Disconnect(peer_);
  peer_ = 0;
  ++connection_;
  state_ = RoomClientState::Disconnected;
  Schedule([this] { Report([](RoomCallbacks& c) { c.OnDisconnected(DisconnectCause::ConnectionLost); }); });
}

bool EmbeddedRoomClient::IsConnected() const {
  return state_ != RoomClientState::Disconnected && state_ != RoomClientState::ConnectingToMaster;
}

bool EmbeddedRoomClient::IsConnectedAndReady() const {
  return IsConnected() && state_ != RoomClientState::Disconnecting;
}

// ---- Lobby

void EmbeddedRoomClient::JoinLobby() {
  if (state_ == RoomClientState::JoiningLobby || state_ == RoomClientState::JoinedLobby) return;
  if (state_ != RoomClientState::ConnectedToMaster) return Refuse("JoinLobby");
  state_ = RoomClientState::JoiningLobby;
  const std::uint64_t connection = connection_;
  Schedule([this, connection] {
    if (connection != connection_ || state_ != RoomClientState::JoiningLobby) return;
    if (!service_->JoinLobby(peer_)) return EndConnection(DisconnectCause::ServerTimeout);
    state_ = RoomClientState::JoinedLobby;
    Report([](RoomCallbacks& c) { c.OnJoinedLobby(); });
    const auto list = service_->LobbyRooms();
    Report([&list](RoomCallbacks& c) { c.OnRoomListUpdate(list); });
  });
}

void EmbeddedRoomClient::LeaveLobby() {
  if (state_ == RoomClientState::LeavingLobby) return;
  if (state_ != RoomClientState::JoinedLobby) return Refuse("LeaveLobby");
  state_ = RoomClientState::LeavingLobby;
  const std::uint64_t connection = connection_;
  Schedule([this, connection] {
    if (connection != connection_ || state_ != RoomClientState::LeavingLobby) return;
    service_->LeaveLobby(peer_);
    state_ = RoomClientState::ConnectedToMaster;
    Report([](RoomCallbacks& c) { c.OnLeftLobby(); });
  });
}

// ---- Rooms: not offered yet; each request is answered as refused.

void EmbeddedRoomClient::JoinRandomRoom(const PropertyTable&) {
  Schedule([this] {
    Report([](RoomCallbacks& c) { c.OnJoinRandomFailed(room_error::kNotAvailable, kRoomsNotAvailable); });
  });
}

void EmbeddedRoomClient::CreateRoom(const std::string&, const RoomOptions&) {
  Schedule([this] {
    Report([](RoomCallbacks& c) { c.OnCreateRoomFailed(room_error::kNotAvailable, kRoomsNotAvailable); });
  });
}

void EmbeddedRoomClient::JoinRoom(const std::string&) {
  Schedule(
      [this] { Report([](RoomCallbacks& c) { c.OnJoinRoomFailed(room_error::kNotAvailable, kRoomsNotAvailable); }); });
}

void EmbeddedRoomClient::LeaveRoom() { Refuse("LeaveRoom"); }
void EmbeddedRoomClient::SetRoomOpen(bool) { Refuse("SetRoomOpen"); }
void EmbeddedRoomClient::SetRoomVisible(bool) { Refuse("SetRoomVisible"); }
void EmbeddedRoomClient::SetPlayerProperties(std::int32_t, const PropertyTable&) { Refuse("SetPlayerProperties"); }
void EmbeddedRoomClient::LoadLevel(const std::string&) { Refuse("LoadLevel"); }

GameObject* EmbeddedRoomClient::Instantiate(const std::string&, Vector3, Quaternion, std::uint8_t) {
  Refuse("Instantiate");
  return nullptr;
}

std::optional<NetworkedObjectInfo> EmbeddedRoomClient::InfoOf(const GameObject&) const { return std::nullopt; }

void EmbeddedRoomClient::Rpc(const GameObject&, const std::string&, RpcTarget, const CallArgs&, std::int32_t) {
  Refuse("Rpc");
}

void EmbeddedRoomClient::SetViewStreamHandler(const GameObject&, ViewStreamHandler) {}

void EmbeddedRoomClient::RaiseEvent(std::uint8_t, const std::vector<std::uint8_t>&, EventReceivers, EventCaching,
                                    bool) {
  Refuse("RaiseEvent");
}

}  // namespace brakmoor
