#pragma once
// The two rules every match piece applies to the members' "Team" values: whether a hit
// between two members counts (teammates never hurt each other), and whether an avatar shows
// its owner's name label on this device.

#include "platform/clients/room_client.h"

namespace brakmoor {

// True when the hit is between teammates and must be ignored: the victim owner's "Team"
// ("1" without one) equals the attacker's ("2" without one). Members without a table count
// as members without a "Team".
bool Teammates(const PropertyTable* victimOwner, const PropertyTable* attackerOwner);

enum class AvatarScene { Lobby, Match };

struct TeamLabelView {
  const PropertyTable& roomProperties;
  const PropertyTable* owner;  // the avatar owner's member properties (null: none known)
  const PropertyTable& local;  // this device's member properties
  bool ownAvatar = false;      // the avatar belongs to this device's member
  AvatarScene scene = AvatarScene::Lobby;
};

// Whether the name label above an avatar is shown.
bool ShowsTeamLabel(const TeamLabelView& view);

}  // namespace brakmoor
