// RoomController: a member moving itself to another team of a DUO or SQUAD room, after a
// short random wait, and the check a little later that sends it to the solo list when any
// team of the room is over-full.

#include <span>

#include "multiplayer/constant_string.h"
#include "multiplayer/room_controller.h"
#include "platform/device.h"
#include "platform/scene_object.h"

namespace brakmoor {

// One mode's lists: its teams in order, its solo list and their limits.
struct RoomController::TeamMode {
  std::span<const Ref<SceneObject>> teams;
  SceneObject* solo = nullptr;
  const char* teamPrefix = "";  // team N is teamPrefix followed by N
  const char* soloTeam = "";
  std::size_t rows = 0;  // the team's size: it takes another member while its list holds fewer
  std::int32_t soloSelection = 0;
};

RoomController::TeamMode RoomController::DuoMode() const {
  return {DuoTeamContent, SoloTeamInDuoContent.get(), "DuoTeam", ConstantString::SoloInDuoTeam, kDuoTeamRows,
          kDuoSoloSelection};
}

RoomController::TeamMode RoomController::SquadMode() const {
  return {SquadTeamContent, SoloInSquadTeamContent.get(), "SquadTeam", ConstantString::SoloInSquadTeam, kSquadTeamRows,
          kSquadSoloSelection};
}

void RoomController::DuoTeamSelection(std::int32_t team) {
  if (ChangeRoomScreenLoader) ChangeRoomScreenLoader->SetActive(true);
  StartSequence(DuoTeamAssigned(team));
}

void RoomController::SquadTeamSelection(std::int32_t team) {
  if (ChangeRoomScreenLoader) ChangeRoomScreenLoader->SetActive(true);
  StartSequence(SquadTeamAssigned(team));
}

Sequence RoomController::DuoTeamAssigned(std::int32_t team) { return TeamAssigned(DuoMode(), team); }
Sequence RoomController::SquadTeamAssigned(std::int32_t team) { return TeamAssigned(SquadMode(), team); }

void RoomController::MoveLocalRow(SceneObject* list, const std::string& team) {
  RoomClient* client = Client();
  if (!client || !client->InRoom()) return;
  const std::int32_t local = client->LocalMemberNumber();
  if (auto row = playerListEntries.find(local); row != playerListEntries.end() && row->second && list) {
    row->second->SetActive(true);
    row->second->transform().SetParent(&list->transform(), false);
  }
  client->SetMemberProperties(local, {{ConstantString::TeamKey, team}});
}

Sequence RoomController::TeamAssigned(TeamMode mode, std::int32_t team) {
  co_await WaitSeconds(device().random().Range(0, kLongestMoveWait + 1));
  for (std::size_t n = 1; n <= mode.teams.size(); ++n) {
    SceneObject* list = mode.teams[n - 1].get();
    if (list && list->transform().childCount() < mode.rows && team == static_cast<std::int32_t>(n))
      MoveLocalRow(list, mode.teamPrefix + std::to_string(n));
  }
  if (team == mode.soloSelection) MoveLocalRow(mode.solo, mode.soloTeam);
  if (ChangeRoomScreenLoader) ChangeRoomScreenLoader->SetActive(false);
  StartSequence(CheckTeamValidation(mode));
}

Sequence RoomController::CheckTeamValidation(TeamMode mode) {
  co_await WaitSeconds(kValidationSeconds);
  for (const Ref<SceneObject>& list : mode.teams)
    if (list && list->transform().childCount() > mode.rows) {
      MoveLocalRow(mode.solo, mode.soloTeam);
      co_return;
    }
}

}  // namespace brakmoor
