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

void EmbeddedRoomClient::Report(const std::function<void(RoomListener&)>& report) {
  std::erase_if(targets_, [](const Target& t) { return !t.owner->alive; });
  const auto copy = targets_;  // a report may add or remove targets
  for (const Target& t : copy)
    if (t.owner->alive) report(*t.listener);
}

void EmbeddedRoomClient::Refuse(const char* request) const {
  device_.log().Error(std::string("Room service: ") + request + " refused in state " + StateName(state_));
}

void EmbeddedRoomClient::Subscribe(RoomListener& listener, const Referenceable& owner) {
  Unsubscribe(listener);
  targets_.push_back({&listener, owner.lifeToken()});
}

void EmbeddedRoomClient::Unsubscribe(RoomListener& listener) {
  std::erase_if(targets_, [&](const Target& t) { return t.listener == &listener; });
}

// ---- Connection

void EmbeddedRoomClient::Connect() {
  if (state_ != RoomClientState::Disconnected) return;  // connected or on the way: left alone
  state_ = RoomClientState::Connecting;
  const std::uint64_t connection = ++connection_;
  ++attempts_;
  const bool refused = refusals_ > 0;
  if (refused) --refusals_;
  Schedule([this, connection, refused] {
    if (connection != connection_ || state_ != RoomClientState::Connecting) return;
    peer_ = refused ? 0 : service_->Connect(options_.settings);
    if (!peer_) return EndConnection(DisconnectReason::Refused);
    state_ = RoomClientState::Connected;
    Report([](RoomListener& c) { c.OnConnected(); });
  });
}

void EmbeddedRoomClient::EndConnection(DisconnectReason cause) {
  if (peer_) service_->Disconnect(peer_);
  peer_ = 0;
  ++connection_;
  state_ = RoomClientState::Disconnected;
  Report([cause](RoomListener& c) { c.OnDisconnected(cause); });
}

void EmbeddedRoomClient::Disconnect() {
  if (state_ == RoomClientState::Disconnected || state_ == RoomClientState::Disconnecting) return;
  state_ = RoomClientState::Disconnecting;
  const std::uint64_t connection = connection_;
  Schedule([this, connection] {
    if (connection == connection_) EndConnection(DisconnectReason::Requested);
  });
}

void EmbeddedRoomClient::DropConnection() {
  if (state_ == RoomClientState::Disconnected) return;
  if (peer_) service_->Disconnect(peer_);
  peer_ = 0;
  ++connection_;
  state_ = RoomClientState::Disconnected;
  Schedule([this] { Report([](RoomListener& c) { c.OnDisconnected(DisconnectReason::Lost); }); });
}

bool EmbeddedRoomClient::IsConnected() const {
  return state_ != RoomClientState::Disconnected && state_ != RoomClientState::Connecting;
}

bool EmbeddedRoomClient::IsReady() const { return IsConnected() && state_ != RoomClientState::Disconnecting; }

// ---- Lobby

void EmbeddedRoomClient::JoinLobby() {
  if (state_ == RoomClientState::JoiningLobby || state_ == RoomClientState::InLobby) return;
  if (state_ != RoomClientState::Connected) return Refuse("JoinLobby");
  state_ = RoomClientState::JoiningLobby;
  const std::uint64_t connection = connection_;
  Schedule([this, connection] {
    if (connection != connection_ || state_ != RoomClientState::JoiningLobby) return;
    if (!service_->JoinLobby(peer_)) return EndConnection(DisconnectReason::TimedOut);
    state_ = RoomClientState::InLobby;
    Report([](RoomListener& c) { c.OnLobbyJoined(); });
    const auto list = service_->LobbyRooms();
    Report([&list](RoomListener& c) { c.OnRoomListChanged(list); });
  });
}

void EmbeddedRoomClient::LeaveLobby() {
  if (state_ == RoomClientState::LeavingLobby) return;
  if (state_ != RoomClientState::InLobby) return Refuse("LeaveLobby");
  state_ = RoomClientState::LeavingLobby;
  const std::uint64_t connection = connection_;
  Schedule([this, connection] {
    if (connection != connection_ || state_ != RoomClientState::LeavingLobby) return;
    service_->LeaveLobby(peer_);
    state_ = RoomClientState::Connected;
    Report([](RoomListener& c) { c.OnLobbyLeft(); });
  });
}

// ---- Rooms: not offered yet; each request is answered as refused.

void EmbeddedRoomClient::JoinOpenRoom(const PropertyTable&) {
  Schedule([this] {
    Report([](RoomListener& c) { c.OnOpenRoomJoinFailed(room_error::kNotAvailable, kRoomsNotAvailable); });
  });
}

void EmbeddedRoomClient::CreateRoom(const std::string&, const RoomSettings&) {
  Schedule([this] {
    Report([](RoomListener& c) { c.OnRoomCreationFailed(room_error::kNotAvailable, kRoomsNotAvailable); });
  });
}

void EmbeddedRoomClient::JoinRoom(const std::string&) {
  Schedule(
      [this] { Report([](RoomListener& c) { c.OnRoomJoinFailed(room_error::kNotAvailable, kRoomsNotAvailable); }); });
}

void EmbeddedRoomClient::LeaveRoom() { Refuse("LeaveRoom"); }
void EmbeddedRoomClient::SetRoomOpen(bool) { Refuse("SetRoomOpen"); }
void EmbeddedRoomClient::SetRoomListed(bool) { Refuse("SetRoomListed"); }
void EmbeddedRoomClient::SetMemberProperties(std::int32_t, const PropertyTable&) { Refuse("SetMemberProperties"); }
void EmbeddedRoomClient::LoadRoomScene(const std::string&) { Refuse("LoadRoomScene"); }

GameObject* EmbeddedRoomClient::Spawn(const std::string&, Vector3, Quaternion, std::uint8_t) {
  Refuse("Spawn");
  return nullptr;
}

std::optional<NetworkedObjectInfo> EmbeddedRoomClient::InfoOf(const GameObject&) const { return std::nullopt; }

void EmbeddedRoomClient::RemoteCall(const GameObject&, const std::string&, CallTarget, const CallArgs&, std::int32_t) {
  Refuse("RemoteCall");
}

void EmbeddedRoomClient::SetViewStreamHandler(const GameObject&, ViewStreamHandler) {}

void EmbeddedRoomClient::SendRoomEvent(std::uint8_t, const std::vector<std::uint8_t>&, EventAudience, EventKeeping,
                                       bool) {
  Refuse("SendRoomEvent");
}

}  // namespace brakmoor
