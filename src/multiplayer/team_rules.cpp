/*
 * Compares members' team texts, with a different fallback for each side so that two members
 * without a team do not match.
 */
#include "multiplayer/team_rules.h"

#include <string>

#include "multiplayer/constant_string.h"

namespace brakmoor {
namespace {

std::string TeamOr(const PropertyTable* table, const char* fallback) {
  if (!table) return fallback;
  return StringProperty(*table, ConstantString::TeamKey).value_or(fallback);
}

// Members in the same solo list carry the same text, so equality alone would make them look like
// one team.
bool SoloList(const std::string& team) {
  return team == ConstantString::SoloInDuoTeam || team == ConstantString::SoloInSquadTeam;
}

}  // namespace

bool Teammates(const PropertyTable* victimOwner, const PropertyTable* attackerOwner) {
  return TeamOr(victimOwner, "1") == TeamOr(attackerOwner, "2");
}

bool ShowsTeamLabel(const TeamLabelView& view) {
  // The default room key is the room's own text, not the menu's preference key.
  if (view.roomProperties.contains(ConstantString::DefaultRoomProperty)) return false;
  const bool match = view.scene == AvatarScene::Match;
  if (match && StringProperty(view.roomProperties, ConstantString::PlayerModeKey) == ConstantString::Solo) return false;
  if (match && view.ownAvatar) return false;
  // An owner with no table also reads "2", which differs from the local fallback "null", so two
  // missing teams show no label.
  const std::string owner = TeamOr(view.owner, "2");
  const std::string local = TeamOr(&view.local, "null");
  return !SoloList(owner) && !SoloList(local) && owner == local;
}

}  // namespace brakmoor
