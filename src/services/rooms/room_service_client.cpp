/*
 * Runs a device's side of the room connection as a state machine: a request checks state_, moves
 * it to a waiting state and sends or parks a message, and the server's answer moves it on and is
 * reported to the listeners. Service, run in the device's Deliver stage, drives this: it sends a
 * parked join, polls the link, passes decoded packets through Apply to the On overloads, then
 * sweeps objects and sends streams. While a scene loads, messages wait in held_ and keep their
 * order. A listener may destroy the client during a report, which is why alive_ is checked between
 * steps.
 */
#include "services/rooms/room_service_client.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/component.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/scene_loader.h"
#include "platform/world.h"

namespace brakmoor {

using namespace rooms::wire;
using rooms::LinkClosed;
using rooms::LinkEvent;

namespace {

rooms::wire::CallTarget ToWire(brakmoor::CallTarget t) {
  switch (t) {
    case brakmoor::CallTarget::AllMembers: return rooms::wire::CallTarget::All;
    case brakmoor::CallTarget::AllMembersCached: return rooms::wire::CallTarget::AllBuffered;
    case brakmoor::CallTarget::OneMember: return rooms::wire::CallTarget::OneMember;
  }
  return rooms::wire::CallTarget::All;
}

rooms::wire::EventAudience ToWire(brakmoor::EventAudience a) {
  switch (a) {
    case brakmoor::EventAudience::OtherMembers: return rooms::wire::EventAudience::Others;
    case brakmoor::EventAudience::AllMembers: return rooms::wire::EventAudience::All;
    case brakmoor::EventAudience::Host: return rooms::wire::EventAudience::Host;
  }
  return rooms::wire::EventAudience::Others;
}

// What the server said counts only when it was the one to close; for the other ways of closing
// `said` is ignored. A close by the server without a stated reason is treated as a lost
// connection.
DisconnectReason ReasonOf(LinkClosed how, Refusal said) {
  switch (how) {
    case LinkClosed::Unreachable: return DisconnectReason::Refused;
    case LinkClosed::Lost: return DisconnectReason::Lost;
    case LinkClosed::ByClient: return DisconnectReason::Requested;
    case LinkClosed::ByServer:
      switch (said) {
        case Refusal::BadTicket: return DisconnectReason::TicketRefused;
        case Refusal::BadMessages: return DisconnectReason::Removed;
        case Refusal::None: return DisconnectReason::Lost;
        default: return DisconnectReason::Refused;
      }
  }
  return DisconnectReason::Lost;
}

}  // namespace

RoomServiceClient::RoomServiceClient(Device& device, std::unique_ptr<rooms::RoomLink> link,
                                     RoomServiceClientOptions options)
    : device_(device), link_(std::move(link)), options_(std::move(options)) {
  // The stage stays with the device and may run after this client is gone, so the callback shares
  // ownership of the alive flag and tests it before touching `this`.
  device_.AddStage(Device::Stage::Deliver, [this, alive = alive_] {
    if (alive->alive) Service();
  });
}

RoomServiceClient::~RoomServiceClient() { alive_->alive = false; }

void RoomServiceClient::Report(const std::function<void(RoomListener&)>& report) {
  std::erase_if(listeners_, [](const Listener& l) { return !l.owner->alive; });
  const auto copy = listeners_;  // a report may add or remove listeners
  // The owner is tested again for each listener, because an earlier one in this same round may
  // have destroyed it. A listener merely unsubscribed during the round is still in the copy and
  // gets this report.
  for (const Listener& l : copy)
    if (l.owner->alive) report(*l.listener);
}

void RoomServiceClient::Refuse(const char* request) const {
  device_.log().Error(std::string("Room service: ") + request + " refused in state " + StateName(state_));
}

void RoomServiceClient::Subscribe(RoomListener& listener, const Referenceable& owner) {
  // Subscribing twice replaces the earlier entry, so a listener is told once of each event and the
  // latest owner decides how long it stays.
  Unsubscribe(listener);
  listeners_.push_back({&listener, owner.lifeToken()});
}

void RoomServiceClient::Unsubscribe(RoomListener& listener) {
  std::erase_if(listeners_, [&](const Listener& l) { return l.listener == &listener; });
}

void RoomServiceClient::Send(const Message& m, Channel channel) {
  const auto bytes = Encode(m);
  traffic_.sent[static_cast<std::size_t>(channel) % 3] += bytes.size();
  link_->Send(channel, bytes);
}

// ---- Connection

void RoomServiceClient::Connect() {
  if (state_ != RoomClientState::Disconnected) return;  // connected or on the way: left alone
  state_ = RoomClientState::Connecting;
  refusal_ = Refusal::None;
  ++attempts_;
  connectStarted_ = WallSeconds();
  link_->Open();
}

void RoomServiceClient::Disconnect() {
  if (state_ == RoomClientState::Disconnected || state_ == RoomClientState::Disconnecting) return;
  state_ = RoomClientState::Disconnecting;
  link_->Close();
}

// Disconnecting still counts as connected here; IsReady is the test that leaves it out.
bool RoomServiceClient::IsConnected() const {
  return state_ != RoomClientState::Disconnected && state_ != RoomClientState::Connecting;
}

bool RoomServiceClient::IsReady() const { return IsConnected() && state_ != RoomClientState::Disconnecting; }

void RoomServiceClient::SetMemberName(const std::string& name) {
  if (name == memberName_) return;
  memberName_ = name;
  // Before the connection is made the name is just kept: Hello carries it, or Welcome sends it on
  // if it changed after Hello went out.
  if (IsConnected()) Send(rooms::wire::SetMemberName{name});
}

void RoomServiceClient::OnClosed(LinkClosed how) {
  // A Refused packet came before the drop, so the server ended the connection even though the link
  // saw it as lost. Without this the listeners would be told Lost instead of the server's reason.
  if (how == LinkClosed::Lost && refusal_ != Refusal::None) how = LinkClosed::ByServer;
  const DisconnectReason reason = ReasonOf(how, refusal_);
  if (refusal_ != Refusal::None)
    device_.log().Error(std::string("Room service: the server ended the connection: ") + RefusalText(refusal_));
  else if (how == LinkClosed::Lost)
    device_.log().Error("Room service: the connection to the server was lost (the longest pause between two "
                        "services of it was " + std::to_string(std::lround(longestPause_ * 1000)) + " ms)");
  // All state is reset before the report, so a listener that calls Connect from OnDisconnected
  // finds the client Disconnected and is not ignored.
  ClearRoom();
  inLobby_ = false;
  pendingJoin_.reset();
  state_ = RoomClientState::Disconnected;
  Report([reason](RoomListener& l) { l.OnDisconnected(reason); });
}

// ---- Lobby

void RoomServiceClient::JoinLobby() {
  if (state_ == RoomClientState::JoiningLobby || inLobby_) return;
  if (state_ != RoomClientState::Connected) return Refuse("JoinLobby");
  state_ = RoomClientState::JoiningLobby;
  Send(rooms::wire::JoinLobby{});
}

void RoomServiceClient::LeaveLobby() {
  if (state_ == RoomClientState::LeavingLobby) return;
  if (!inLobby_) return Refuse("LeaveLobby");
  // A join may already be under way while the client is still in the lobby. state_ then stays
  // JoiningRoom, and the lobby is left without disturbing the join.
  if (state_ == RoomClientState::InLobby) state_ = RoomClientState::LeavingLobby;
  Send(rooms::wire::LeaveLobby{});
}

// ---- Matchmaking

bool RoomServiceClient::CanMatchmake(const char* request) const {
  switch (state_) {
    case RoomClientState::Connected:
    case RoomClientState::JoiningLobby:
    case RoomClientState::InLobby:
    case RoomClientState::LeavingLobby:
      // A request moves state_ to JoiningRoom at once, so a second one in the same frame falls to
      // the default case and is refused rather than replacing the first.
      if (!pendingJoin_) return true;
      [[fallthrough]];
    default:
      Refuse(request);
      return false;
  }
}

void RoomServiceClient::JoinOpenRoom(const PropertyTable& expected) {
  if (!CanMatchmake("JoinOpenRoom")) return;
  state_ = RoomClientState::JoiningRoom;
  // Parked rather than sent: the next Service fills in the member properties and sends it.
  // CreateRoom and JoinRoom do the same.
  pendingJoin_ = JoinRandom{expected, {}};
}

void RoomServiceClient::CreateRoom(const std::string& name, const RoomSettings& settings) {
  if (!CanMatchmake("CreateRoom")) return;
  state_ = RoomClientState::JoiningRoom;
  rooms::wire::CreateRoom m;
  m.name = name;
  m.maxMembers = settings.memberLimit;
  m.open = settings.open;
  m.listed = settings.listed;
  m.properties = settings.properties;
  m.lobbyKeys = settings.lobbyListedKeys;
  pendingJoin_ = std::move(m);
}

void RoomServiceClient::JoinRoom(const std::string& name) {
  if (!CanMatchmake("JoinRoom")) return;
  state_ = RoomClientState::JoiningRoom;
  pendingJoin_ = rooms::wire::JoinRoom{name, {}};
}

void RoomServiceClient::LeaveRoom() {
  if (state_ == RoomClientState::LeavingRoom) return;
  if (!room_) return Refuse("LeaveRoom");
  // room_ stays until the server answers with RoomLeft, so messages that arrive in between still
  // find the room.
  state_ = RoomClientState::LeavingRoom;
  Send(rooms::wire::LeaveRoom{});
}

// ---- The room

void RoomServiceClient::SetRoomOpen(bool open) {
  if (!IsHost()) return Refuse("SetRoomOpen");
  // The change shows on this device at once. Both flags travel together, so the one not being
  // changed is sent as this device last knew it.
  room_->open = open;
  Send(SetRoomFlags{epoch_, room_->open, room_->listed});
}

void RoomServiceClient::SetRoomListed(bool listed) {
  if (!IsHost()) return Refuse("SetRoomListed");
  room_->listed = listed;
  Send(SetRoomFlags{epoch_, room_->open, room_->listed});
}

void RoomServiceClient::SetMemberProperties(std::int32_t number, const PropertyTable& changes) {
  if (!room_) return Refuse("SetMemberProperties");
  if (changes.empty()) return;
  // Nothing changes locally here; the properties are updated and reported when MemberProperties
  // comes back from the server.
  Send(rooms::wire::SetMemberProperties{number, changes});
}

void RoomServiceClient::LoadRoomScene(const std::string& sceneName) {
  if (!IsHost()) return Refuse("LoadRoomScene");
  Send(LoadScene{epoch_, sceneName});
  FollowScene(sceneName);
}

void RoomServiceClient::FollowScene(const std::string& scene) {
  // From here until the load is done, Service queues incoming messages, so that objects are
  // spawned into the new scene and not into the one being left.
  roomScene_ = scene;
  // The objects of the scene left behind go with it; the sweep forgets them.
  load_ = device_.scenes().LoadInBackground(scene);
}

RoomMember* RoomServiceClient::FindMember(std::int32_t number) {
  if (!room_) return nullptr;
  for (RoomMember& m : room_->members)
    if (m.number == number) return &m;
  return nullptr;
}

// Forgets everything tied to one room, on leaving, on closing and before a new room is filled in.
// Objects are dropped from the table but not destroyed in the world. localProperties_ and the
// lobby flag are left alone: the properties go along to the next room, and On(Joined) still needs
// the flag.
void RoomServiceClient::ClearRoom() {
  room_.reset();
  localNumber_ = host_ = 0;
  epoch_ = 0;
  roomScene_.clear();
  load_.reset();
  held_.clear();
  methods_.clear();
  methodIds_.clear();
  namesAsked_.clear();
  pendingCalls_.clear();
  objects_.clear();
  spawnCounter_ = 0;
}

// ---- Networked objects

SceneObject* RoomServiceClient::Spawn(const std::string& templateName, Vector3 position, Quaternion rotation,
                                     std::uint8_t group) {
  // The counter must stay below kObjectsPerMember, or ids would run into the next member's range.
  // If the constant were 1000, member 3 would get 3001 to 3999 and the next Spawn would be
  // refused.
  if (!room_ || spawnCounter_ + 1 >= kObjectsPerMember) {
    Refuse("Spawn");
    return nullptr;
  }
  SceneObject* object = device_.world().Spawn(templateName, position, rotation);
  // The counter has not moved yet, so a failed spawn uses up no id.
  if (!object) return nullptr;
  const std::int32_t id = localNumber_ * kObjectsPerMember + ++spawnCounter_;
  Networked& n = objects_[id];
  n.id = id;
  n.owner = localNumber_;
  n.object = Ref<SceneObject>(object);
  Send(rooms::wire::Spawn{id, templateName, position, rotation, group, roomScene_});
  return object;
}

std::optional<NetworkedObjectInfo> RoomServiceClient::InfoOf(const SceneObject& object) const {
  for (const auto& [id, n] : objects_)
    if (n.object.get() == &object) return NetworkedObjectInfo{id, n.owner, n.owner == localNumber_};
  return std::nullopt;
}

void RoomServiceClient::SetViewStreamHandler(const SceneObject& object, ViewStreamHandler handler) {
  for (auto& [id, n] : objects_)
    if (n.object.get() == &object) n.stream = std::move(handler);
}

void RoomServiceClient::Invoke(const Networked& n, const std::string& method, const CallArgs& args) {
  SceneObject* object = n.object.get();
  if (!object) return;  // gone on this device: no effect
  // The first component whose table has the method and accepts the arguments gets the call, and
  // the search ends there. If none does, the call has no effect.
  for (const auto& c : object->components()) {
    const CallTable* table = c->calls();
    const CallEntry* entry = table ? table->Find(method) : nullptr;
    if (entry && entry->Accepts(args)) {
      entry->invoke(*c, args);
      return;
    }
  }
}

void RoomServiceClient::RemoteCall(const SceneObject& object, const std::string& method, brakmoor::CallTarget target,
                                   const CallArgs& args, std::int32_t member) {
  if (!room_) return Refuse("RemoteCall");
  const Networked* n = nullptr;
  for (const auto& [id, o] : objects_)
    if (o.object.get() == &object) n = &o;
  if (!n || !ValidName(method)) {
    device_.log().Error("Room service: " + method + " is not a call on a networked object");
    return;
  }
  const bool toSelf = target == brakmoor::CallTarget::OneMember && member == localNumber_;
  // Calls that include this member run here at once, without a round trip. As member 2, a call to
  // all runs here and is queued, a call to member 2 runs here and is never sent, and a call to
  // member 5 is only queued.
  if (target != brakmoor::CallTarget::OneMember || toSelf) Invoke(*n, method, args);
  if (toSelf) return;
  pendingCalls_.push_back({n->id, method, ToWire(target), member, args});
  FlushCalls();
}

void RoomServiceClient::FlushCalls() {
  // Calls go in sending order: one that waits for its method's id holds the later ones.
  while (!pendingCalls_.empty()) {
    PendingCall& c = pendingCalls_.front();
    auto id = methodIds_.find(c.method);
    if (id == methodIds_.end()) {
      // Each name is asked for once per room, however many calls wait for it. The answer reaches
      // On(NameDefined), which calls this again. With calls A, B, A queued and only A known, the
      // first A goes out, B is asked for, and the second A waits behind it.
      if (std::find(namesAsked_.begin(), namesAsked_.end(), c.method) == namesAsked_.end()) {
        namesAsked_.push_back(c.method);
        Send(DefineName{c.method});
      }
      return;
    }
    Send(Call{c.object, id->second, c.target, c.member, std::move(c.args)});
    pendingCalls_.pop_front();
  }
}

void RoomServiceClient::SendRoomEvent(std::uint8_t code, const std::vector<std::uint8_t>& content,
                                      brakmoor::EventAudience audience, EventKeeping keeping, bool reliable) {
  if (!room_) return Refuse("SendRoomEvent");
  Send(RaiseEvent{code, content, ToWire(audience), keeping == EventKeeping::KeptInRoomCache},
       reliable ? Channel::Reliable : Channel::Unreliable);
}

void RoomServiceClient::SendStreams() {
  if (!room_ || options_.streamSendRate <= 0) return;
  const double now = device_.time().unscaledTime;
  if (now < nextStreamSend_) return;
  // Keeps an even pace without catching up after a stall. At 10 per second with a send due at 5.0,
  // a frame at 5.03 sets the next to 5.1, while a frame at 7.0 sets it to 7.0 and not to 5.1, so
  // missed sends are dropped.
  nextStreamSend_ = std::max(nextStreamSend_ + 1 / options_.streamSendRate, now);
  for (auto& [id, n] : objects_) {
    if (n.owner != localNumber_ || !n.stream || !n.object) continue;
    ViewStream stream;
    stream.writing = true;
    n.stream(stream);
    // A handler that wrote nothing sends nothing and uses up no sequence number.
    if (stream.values().empty()) continue;
    auto values = stream.values();
    if (values.size() > kMaxStreamValues) values.resize(kMaxStreamValues);
    Send(Stream{id, ++n.sequence, std::move(values)}, Channel::Stream);
  }
}

void RoomServiceClient::SweepObjects() {
  // Owned objects the game destroyed leave the room; copies destroyed here are forgotten.
  for (auto it = objects_.begin(); it != objects_.end();) {
    if (it->second.object) {
      ++it;
      continue;
    }
    // Other members' objects are forgotten without a message, as only the owner takes an object
    // out of the room. Calls and streams that still arrive for such an id find no entry and are
    // ignored.
    if (room_ && it->second.owner == localNumber_) Send(Despawn{it->first});
    it = objects_.erase(it);
  }
}

// ---- The frame's service

bool RoomServiceClient::Awaiting() const {
  switch (state_) {
    case RoomClientState::Connecting:
      // A server that does not answer at once is not waited for frame after frame: the
      // connection goes on in the background until it is made or times out.
      return WallSeconds() - connectStarted_ < options_.answerWaitSeconds;
    case RoomClientState::JoiningLobby:
    case RoomClientState::LeavingLobby:
    case RoomClientState::JoiningRoom:
    case RoomClientState::LeavingRoom:
    case RoomClientState::Disconnecting:
      return true;
    default:
      // A call left in the queue is waiting for its method's id, which is an answer from the
      // server too.
      return !pendingCalls_.empty();
  }
}

void RoomServiceClient::Service() {
  // A copy of its own, because alive_ itself goes away if a listener destroys the client during
  // this call.
  const auto alive = alive_;
  if (pendingJoin_) {
    std::visit(
        [&](auto& m) {
          // Filled in at sending time, so the join carries localProperties_ as it stands now and
          // not as it was when the join was asked for. Messages without such a field pass through
          // unchanged.
          if constexpr (requires { m.memberProperties; }) m.memberProperties = localProperties_;
        },
        *pendingJoin_);
    Send(*pendingJoin_);
    pendingJoin_.reset();
  }
  events_.clear();
  const auto now = std::chrono::steady_clock::now();
  // Measures how long the game left the link unserviced, for OnClosed to log when the connection
  // is lost. It restarts when a connection opens.
  if (IsConnected())
    longestPause_ = std::max(longestPause_, std::chrono::duration<double>(now - lastService_).count());
  lastService_ = now;
  link_->Poll(events_);
  if (options_.answerEachFrame && events_.empty() && Awaiting()) {
    // Holds the frame until the first event arrives or the time is up, polling in slices of at
    // most 10 ms, so that an answer can be applied in the frame that asked for it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(options_.answerWaitSeconds);
    while (events_.empty() && std::chrono::steady_clock::now() < until) link_->Poll(events_, 10);
  }
  // Moved into a local so the loop does not depend on a member that a listener may destroy along
  // with the client.
  auto events = std::move(events_);
  events_.clear();
  for (LinkEvent& e : events) {
    if (!alive->alive) return;
    switch (e.kind) {
      case LinkEvent::Kind::Opened: {
        longestPause_ = 0;
        const std::string ticket = options_.ticket ? options_.ticket() : std::string();
        greetedName_ = memberName_;
        // The link is open but state_ stays Connecting until the server answers with Welcome.
        // greetedName_ records which name this greeting carried.
        Send(Hello{kVersion, options_.appVersion, ticket, memberName_});
        break;
      }
      case LinkEvent::Kind::Closed:
        // A close is not held back by a scene load: it takes effect now, and its ClearRoom drops
        // the load and the messages still waiting for it.
        OnClosed(e.closed);
        break;
      case LinkEvent::Kind::Packet: {
        traffic_.received[static_cast<std::size_t>(e.channel) % 3] += e.packet.size();
        auto m = Decode(e.packet);
        if (!m) {
          device_.log().Error("Room service: an invalid packet from the server was dropped");
          break;
        }
        // While anything is held, later messages queue behind it even if the load has just
        // finished; otherwise a call could overtake the spawn of the object it is for.
        if (load_ || !held_.empty()) held_.push_back(std::move(*m));
        else Apply(*m);
        break;
      }
    }
  }
  if (!alive->alive) return;
  // What waited for a scene is applied once it stands (and stops at the next scene change).
  if (load_ && load_->isDone) load_.reset();
  while (!load_ && !held_.empty()) {
    Message m = std::move(held_.front());
    held_.pop_front();
    Apply(m);
    if (!alive->alive) return;
  }
  // Runs after the messages, so an object whose game side was destroyed by a handler is already
  // gone from the table when the streams are written.
  SweepObjects();
  SendStreams();
}

void RoomServiceClient::Apply(Message& message) {
  std::visit(
      [this](auto& m) {
        // What a client sends has no handler here: such a message from the server is ignored.
        if constexpr (requires { On(m); }) On(m);
      },
      message);
}

void RoomServiceClient::On(const Welcome&) {
  state_ = RoomClientState::Connected;
  // A name set while the greeting was on its way follows it.
  if (memberName_ != greetedName_) Send(rooms::wire::SetMemberName{memberName_});
  Report([](RoomListener& l) { l.OnConnected(); });
}

// Only remembered: the close that follows turns it into the reason the listeners get.
void RoomServiceClient::On(const Refused& m) { refusal_ = m.why; }

void RoomServiceClient::On(const LobbyJoined&) {
  inLobby_ = true;
  if (state_ == RoomClientState::JoiningLobby) state_ = RoomClientState::InLobby;
  Report([](RoomListener& l) { l.OnLobbyJoined(); });
}

void RoomServiceClient::On(const LobbyLeft&) {
  inLobby_ = false;
  // A join under way keeps its JoiningRoom state; only the lobby states fall back to Connected.
  if (state_ == RoomClientState::LeavingLobby || state_ == RoomClientState::InLobby) state_ = RoomClientState::Connected;
  Report([](RoomListener& l) { l.OnLobbyLeft(); });
}

void RoomServiceClient::On(RoomList& m) {
  std::vector<ListedRoom> list;
  for (auto& r : m.rooms)
    list.push_back({r.name, r.maxMembers, r.memberCount, r.open, r.listed, r.removed, std::move(r.properties)});
  Report([&list](RoomListener& l) { l.OnRoomListChanged(list); });
}

void RoomServiceClient::On(const JoinFailed& m) {
  state_ = Resting();
  const auto code = static_cast<std::int16_t>(m.why);
  const std::string text = m.message;
  switch (m.kind) {
    case JoinKind::Create: Report([&](RoomListener& l) { l.OnRoomCreationFailed(code, text); }); break;
    case JoinKind::ByName: Report([&](RoomListener& l) { l.OnRoomJoinFailed(code, text); }); break;
    case JoinKind::Random: Report([&](RoomListener& l) { l.OnOpenRoomJoinFailed(code, text); }); break;
  }
}

void RoomServiceClient::On(Joined& m) {
  ClearRoom();
  // Joining a room ends the stay in the lobby without a LobbyLeft message, so the flag is taken
  // here and OnLobbyLeft is reported below, ahead of the room's own reports.
  const bool leftLobby = inLobby_;
  inLobby_ = false;
  room_ = std::make_unique<JoinedRoom>();
  room_->name = m.name;
  room_->memberLimit = m.maxMembers;
  room_->open = m.open;
  room_->listed = m.listed;
  room_->properties = std::move(m.properties);
  localNumber_ = m.you;
  host_ = m.host;
  epoch_ = m.epoch;
  for (auto& member : m.members)
    room_->members.push_back({member.number, member.name, std::move(member.properties), member.number == host_,
                              member.number == localNumber_});
  state_ = RoomClientState::InRoom;
  roomScene_ = m.scene;
  if (leftLobby) Report([](RoomListener& l) { l.OnLobbyLeft(); });
  if (m.created) Report([](RoomListener& l) { l.OnRoomCreated(); });
  Report([](RoomListener& l) { l.OnRoomJoined(); });
  // The scene is loaded after the listeners have heard of the join, and not at all when it is
  // already the active one. Messages that follow then wait for that load.
  if (room_ && sceneSync_ && !m.scene.empty() && device_.scenes().activeSceneName() != m.scene) FollowScene(m.scene);
}

void RoomServiceClient::On(const RoomLeft&) {
  ClearRoom();
  state_ = RoomClientState::Connected;
  Report([](RoomListener& l) { l.OnRoomLeft(); });
}

void RoomServiceClient::On(MemberEntered& m) {
  if (!room_) return;
  RoomMember member{m.member.number, m.member.name, std::move(m.member.properties), false, false};
  // Keeps the members ascending by number, which lower_bound also relies on: with 1, 2 and 5
  // present, 4 goes in before 5.
  auto at = std::lower_bound(room_->members.begin(), room_->members.end(), member.number,
                             [](const RoomMember& a, std::int32_t n) { return a.number < n; });
  const RoomMember copy = *room_->members.insert(at, std::move(member));
  Report([&copy](RoomListener& l) { l.OnMemberEntered(copy); });
}

void RoomServiceClient::On(const MemberLeft& m) {
  RoomMember* member = FindMember(m.number);
  if (!member) return;
  // Copied before the erase, since `member` points into the list being changed and the listeners
  // still need the name and properties.
  const RoomMember copy = *member;
  std::erase_if(room_->members, [&](const RoomMember& x) { return x.number == m.number; });
  Report([&copy](RoomListener& l) { l.OnMemberLeft(copy); });
}

void RoomServiceClient::On(const HostChanged& m) {
  if (!room_) return;
  host_ = m.number;
  // Host and epoch are taken even if the new host is not in the list; in that case no report is
  // made. Later requests by the host carry this epoch.
  epoch_ = m.epoch;
  for (RoomMember& x : room_->members) x.isHost = x.number == host_;
  if (RoomMember* host = FindMember(host_)) {
    const RoomMember copy = *host;
    Report([&copy](RoomListener& l) { l.OnHostChanged(copy); });
  }
}

void RoomServiceClient::On(const MemberProperties& m) {
  RoomMember* member = FindMember(m.member);
  if (!member) return;
  std::vector<std::string> keys;
  for (auto& [k, v] : m.changes) {
    keys.push_back(k);
    member->properties[k] = v;
    // Keeps this member's own set in step with the server, so the next join or creation starts
    // from these values.
    if (m.member == localNumber_) localProperties_[k] = v;
  }
  const RoomMember copy = *member;
  Report([&](RoomListener& l) { l.OnMemberPropertiesChanged(copy, keys); });
}

void RoomServiceClient::On(const MemberRenamed& m) {
  RoomMember* member = FindMember(m.number);
  if (!member) return;
  member->name = m.name;
  const RoomMember copy = *member;
  Report([&copy](RoomListener& l) { l.OnMemberRenamed(copy); });
}

void RoomServiceClient::On(const RoomFlags& m) {
  if (!room_) return;
  room_->open = m.open;
  room_->listed = m.listed;
}

void RoomServiceClient::On(const SceneChanged& m) {
  if (!room_) return;
  roomScene_ = m.scene;
  // Without scene syncing the name is still recorded, and objects spawned here are sent with it,
  // but nothing is loaded.
  if (sceneSync_) FollowScene(m.scene);
}

void RoomServiceClient::On(const NameDefined& m) {
  if (!room_) return;
  // Ids index the vector directly, so it grows to fit: id 4 with two entries resizes it to five.
  // methods_ serves incoming calls and methodIds_ outgoing ones.
  if (methods_.size() <= m.id) methods_.resize(m.id + 1u);
  methods_[m.id] = m.method;
  methodIds_[m.method] = m.id;
  FlushCalls();
}

void RoomServiceClient::On(const Spawned& m) {
  // An id already in the table is skipped, so a repeated message does not create a second copy.
  if (!room_ || objects_.contains(m.object)) return;
  SceneObject* object = device_.world().Spawn(m.templateName, m.position, m.rotation);
  if (!object) return;  // the world has logged the unknown template
  Networked& n = objects_[m.object];
  n.id = m.object;
  n.owner = m.owner;
  n.object = Ref<SceneObject>(object);
}

void RoomServiceClient::On(const Despawned& m) {
  auto it = objects_.find(m.object);
  if (it == objects_.end()) return;
  if (SceneObject* object = it->second.object.get()) device_.world().Destroy(*object);
  objects_.erase(it);
}

void RoomServiceClient::On(const CallRelay& m) {
  auto it = objects_.find(m.object);
  // A call for an object this device does not have, or with a method number beyond the table, is
  // dropped quietly.
  if (it == objects_.end() || m.method >= methods_.size()) return;
  Invoke(it->second, methods_[m.method], m.args);
}

void RoomServiceClient::On(EventRelay& m) {
  if (!room_) return;
  const RoomEvent event{m.code, std::move(m.content), m.sender};
  Report([&event](RoomListener& l) { l.OnRoomEvent(event); });
}

void RoomServiceClient::On(const StreamRelay& m) {
  auto it = objects_.find(m.object);
  if (it == objects_.end()) return;
  Networked& n = it->second;
  // The first stream is taken whatever its number, as there is nothing yet to compare it with.
  // After that, if 8 has been applied, a 7 that arrives late is dropped so the object does not
  // jump back.
  if (n.streamed && !SequenceNewer(m.sequence, n.sequence)) return;  // stale
  n.streamed = true;
  // Recorded even when no handler is set, so one added later starts from the newest values and not
  // from a late packet.
  n.sequence = m.sequence;
  if (!n.stream) return;
  ViewStream stream;
  for (float v : m.values) stream.Write(v);
  // The stream is filled as a writer first and then switched, so the same handler that writes on
  // the owner's device reads here.
  stream.writing = false;
  n.stream(stream);
}

}  // namespace brakmoor
