#pragma once
// Small questions the match pieces ask of the room: whether a networked object belongs to
// this device's member, who owns it, and a member's name and property table by number.

#include <cstdint>
#include <string>

#include "platform/clients/room_client.h"

namespace brakmoor {

class SceneObject;

bool OwnedHere(const SceneObject& object);
// The owner's member number; 0 when the object is not networked.
std::int32_t OwnerOf(const SceneObject& object);
// Empty / null for a member not in the room (any more).
std::string MemberName(std::int32_t number);
// This device's member's name as the room has it (the client's own outside a room).
std::string LocalMemberName();
const PropertyTable* MemberProperties(std::int32_t number);
// Sends a call through the room; false outside a room.
bool SendCall(const SceneObject& object, const std::string& method, CallTarget target, const CallArgs& args,
              std::int32_t member = 0);

}  // namespace brakmoor
