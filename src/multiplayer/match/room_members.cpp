/*
 * Answers ownership, name and property questions from the device's room client, which is looked up
 * anew on each call, so nothing here goes stale. A missing client, room or member gives a neutral
 * answer instead of a failure.
 */
#include "multiplayer/match/room_members.h"

#include "platform/device.h"
#include "platform/scene_object.h"

namespace brakmoor {
namespace {

RoomClient* Rooms() { return Device::Current().FindSubsystem<RoomClient>(); }

// The pointer leads into the room's own member list, so use it at once and do not keep it across
// changes of membership. MemberProperties hands out a pointer with the same limit.
const RoomMember* Member(std::int32_t number) {
  RoomClient* client = Rooms();
  const JoinedRoom* room = client ? client->ThisRoom() : nullptr;
  if (!room) return nullptr;
  for (const RoomMember& m : room->members)
    if (m.number == number) return &m;
  return nullptr;
}

}  // namespace

bool OwnedHere(const SceneObject& object) {
  RoomClient* client = Rooms();
  const auto info = client ? client->InfoOf(object) : std::nullopt;
  return info && info->ownedHere;
}

std::int32_t OwnerOf(const SceneObject& object) {
  RoomClient* client = Rooms();
  const auto info = client ? client->InfoOf(object) : std::nullopt;
  return info ? info->ownerNumber : 0;
}

std::string MemberName(std::int32_t number) {
  const RoomMember* m = Member(number);
  return m ? m->name : std::string();
}

std::string LocalMemberName() {
  RoomClient* client = Rooms();
  if (!client) return {};
  const RoomMember* m = Member(client->LocalMemberNumber());
  return m ? m->name : client->MemberName();
}

const PropertyTable* MemberProperties(std::int32_t number) {
  const RoomMember* m = Member(number);
  return m ? &m->properties : nullptr;
}

// True means only that the call was handed to the client, not that a member received it.
bool SendCall(const SceneObject& object, const std::string& method, CallTarget target, const CallArgs& args,
              std::int32_t member) {
  RoomClient* client = Rooms();
  if (!client || !client->InRoom()) return false;
  client->RemoteCall(object, method, target, args, member);
  return true;
}

}  // namespace brakmoor
