// The bot's way through multiplayer: the multiplayer page, a default room or a custom room
// (found in the room list, or created), the team and the start in the room panel, the lobby,
// the match played by a MatchPilot, and the results scene back to the menu.

#include <algorithm>
#include <charconv>

#include "bot/bot.h"
#include "bot/scene_reading.h"
#include "multiplayer/constant_string.h"
#include "multiplayer/match/multi_player_health.h"
#include "multiplayer/match/multi_player_movement.h"
#include "multiplayer/room_controller.h"
#include "platform/clients/room_client.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/time.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/input.h"
#include "platform/ui/input_field.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {
namespace {

using bot::Descendant;
using bot::Shown;
using bot::TextOf;

constexpr const char* kLobbyScene = "PlayersLobby";
constexpr const char* kMatchScene = "PlayerRoom";
constexpr const char* kResultsScene = "PlayerGameplayCollection";
constexpr int kMainMenuBuildIndex = 1;

// How long the room list is watched for the room before the bot creates it, and a join or a
// creation is waited for before it looks again; how often it does so at most.
constexpr double kListSeconds = 2, kJoinSeconds = 8;
constexpr int kRoomTries = 5;
// Two players who find no default room at the same moment each make one and wait alone: a
// bot alone for a while leaves its room and looks again, after a pause of its own.
constexpr float kAloneMin = 4, kAloneMax = 12;
// A team move lands 0 to 3 s after the tap and is checked 3 s later: the bot taps again only
// after that, and the host starts once the members' teams have stood still for longer.
constexpr double kTeamMoveSeconds = 7, kStartSettleSeconds = 8;

// The "Team" value of a team button's selection number in a player mode; empty when the
// number names no team of the mode.
std::string TeamOf(const std::string& mode, int selection) {
  if (mode == ConstantString::Duo) {
    if (selection == 11) return ConstantString::SoloInDuoTeam;
    if (selection >= 1 && selection <= 10) return "DuoTeam" + std::to_string(selection);
  } else if (mode == ConstantString::Squad) {
    if (selection == 6) return ConstantString::SoloInSquadTeam;
    if (selection >= 1 && selection <= 5) return "SquadTeam" + std::to_string(selection);
  }
  return "";
}

// The room panel's button of that selection.
std::string TeamButtonOf(const std::string& mode, int selection) {
  if (mode == ConstantString::Duo) return selection == 11 ? "SoloInDuoButton" : "DuoTeam" + std::to_string(selection) + "Button";
  return selection == 6 ? "SoloInSquadButton" : "SquadTeam" + std::to_string(selection) + "Button";
}

// The solo list's selection number of a player mode.
int SoloSelectionOf(const std::string& mode) {
  return mode == ConstantString::Duo ? RoomController::kDuoSoloSelection : RoomController::kSquadSoloSelection;
}

}  // namespace

bool Bot::TeamFull(const std::string& team) const {
  const bool duo = match_.mode == ConstantString::Duo;
  const SceneObject* list = Active(team + "Content");
  return list && list->transform().childCount() >= (duo ? RoomController::kDuoTeamRows : RoomController::kSquadTeamRows);
}

const JoinedRoom* Bot::Room() const {
  const RoomClient* client = device_.FindSubsystem<RoomClient>();
  return client && client->InRoom() ? client->ThisRoom() : nullptr;
}

std::string Bot::LocalTeam() const {
  if (const JoinedRoom* room = Room())
    for (const RoomMember& m : room->members)
      if (m.isLocal) return StringProperty(m.properties, ConstantString::TeamKey).value_or("");
  return "";
}

bool Bot::LookedTooLong() {
  if (lookingSince_ < 0 || device_.time().unscaledTime - lookingSince_ <= options_.findSeconds) return false;
  const std::string seconds = std::to_string(static_cast<int>(options_.findSeconds));
  return !Fail("bot: a match in a default room: none found in " + seconds + " s (" + std::to_string(roomsTried_) +
               " rooms tried, " + std::to_string(matchReports_.size()) + " of " + std::to_string(options_.matches) +
               " matches played)");
}

void Bot::StepOpenMultiplayer() {
  if (LookedTooLong()) return;
  SceneLoader& scenes = device_.scenes();
  if (lookingSince_ >= 0 && (scenes.loading() || scenes.activeBuildIndex() != kMainMenuBuildIndex)) {
    // The room it was leaving filled as it left, and its lobby is on the way: it follows.
    Enter(Phase::WaitMatch, "the match scene " + std::string(kMatchScene) + " through a default room and its lobby");
    return;
  }
  if (DismissNotices()) return;
  if (!arrived_) {  // players do not all arrive in the same frame
    if (device_.time().unscaledTime - phaseStart_ < options_.arriveSeconds) return;
    arrived_ = true;
  }
  if (!Active("MultiPlayerPage")) {
    Tap(Active("MultiplayerButton"), "MultiplayerButton");
    return;
  }
  if (Room()) {  // a room just left, still on its way out
    lastWhy_ = "still in a room";
    return;
  }
  if (const RoomClient* client = device_.FindSubsystem<RoomClient>(); !client || !client->IsReady()) {
    // The menu is open while the room service cannot be reached; the page says why.
    const std::string notice = TextOf(Active("MultiPlayerPage/ServiceNotice"));
    lastWhy_ = "the room service is not connected" + (notice.empty() ? std::string() : ": " + notice);
    return;
  }
  match_ = MatchReport{};
  match_.device = options_.device;
  if (options_.room.empty()) {
    if (!Tap(Active("QuickMatchButton"), "QuickMatchButton")) return;
    if (lookingSince_ < 0) lookingSince_ = device_.time().unscaledTime;
    match_.mode = "default";
    aloneSince_ = -1;
    aloneFor_ = random_.Range(kAloneMin, kAloneMax);
    Enter(Phase::WaitMatch, "the match scene " + std::string(kMatchScene) + " through a default room and its lobby");
    return;
  }
  Enter(Phase::FindRoom, "the custom room " + options_.room + " in the room list");
}

void Bot::StepFindRoom() {
  if (DismissNotices()) return;
  if (SceneObject* create = Active("CreateCustomRoomPanel")) {
    Tap(Descendant(create, "CloseButton"), "CreateCustomRoomPanel/CloseButton");
    return;
  }
  SceneObject* panel = Active("CustomRoomPanel");
  if (!panel) {
    Tap(Active("CustomRoomsButton"), "CustomRoomsButton");
    phaseStart_ = device_.time().unscaledTime;  // the list is watched from when it shows
    return;
  }
  if (SceneObject* content = Descendant(panel, "CustomRoomListContent"))
    for (SceneObject* row : content->transform().children())
      if (Shown(row) && TextOf(Descendant(row, "RoomNameText")) == options_.room) {
        if (!Tap(row, "the row of " + options_.room)) return;
        Enter(Phase::JoinRoom, "the room panel of " + options_.room);
        return;
      }
  if (device_.time().unscaledTime - phaseStart_ < kListSeconds) return;
  // Not listed: the bot makes it.
  if (!Tap(Descendant(panel, "CloseButton"), "CustomRoomPanel/CloseButton")) return;
  createStep_ = 0;
  Enter(Phase::CreateRoom, "the create-room panel for " + options_.room);
}

void Bot::StepCreateRoom() {
  if (DismissNotices()) return;
  SceneObject* panel = Active("CreateCustomRoomPanel");
  if (!panel) {
    Tap(Active("CreateRoomButton"), "CreateRoomButton");
    return;
  }
  Input& input = device_.Subsystem<Input>();
  switch (createStep_) {
    case 0: {  // the name, typed
      SceneObject* field = Descendant(panel, "CustomRoomName");
      auto* f = field ? field->FindComponent<InputField>() : nullptr;
      lastWhy_ = f ? input.WhyUntouchable(*field) : "CustomRoomName: not on screen";
      if (!f || !lastWhy_.empty() || !f->Type(options_.room)) return;
      break;
    }
    case 1: {  // the member limit: the first option that takes the members the match starts with
      SceneObject* box = Descendant(panel, "CustomRoomMaxPlayer");
      auto* d = box ? box->FindComponent<Dropdown>() : nullptr;
      lastWhy_ = d ? input.WhyUntouchable(*box) : "CustomRoomMaxPlayer: not on screen";
      if (!d || !lastWhy_.empty() || d->options.empty()) return;
      int choice = static_cast<int>(d->options.size()) - 1;
      for (int i = 0; i < static_cast<int>(d->options.size()); ++i) {
        const std::string& o = d->options[static_cast<std::size_t>(i)];
        int limit = 0;
        std::from_chars(o.data(), o.data() + o.size(), limit);
        if (limit >= options_.startMembers) {
          choice = i;
          break;
        }
      }
      if (!d->Choose(choice)) return;
      break;
    }
    case 2:  // the player mode
      if (!Tap(Descendant(panel, options_.roomMode + "Button"), options_.roomMode + "Button")) return;
      break;
    default:
      if (!Tap(Descendant(panel, "CreateButton"), "CreateCustomRoomPanel/CreateButton")) return;
      Enter(Phase::JoinRoom, "the room panel of " + options_.room + ", created");
      return;
  }
  ++createStep_;
}

void Bot::StepJoinRoom() {
  if (const JoinedRoom* room = Room(); room && Active("InsideRoomPanel")) {
    match_.room = room->name;
    match_.mode = StringProperty(room->properties, ConstantString::PlayerModeKey).value_or("");
    teamTapAt_ = -1e9;
    membersSeen_.clear();
    membersSince_ = device_.time().unscaledTime;
    device_.log().Info("bot: in the room " + room->name + " (" + match_.mode + ")");
    if (options_.team != 0 && TeamOf(match_.mode, options_.team).empty()) {
      Fail("bot: team " + std::to_string(options_.team) + " is not a team of the " + match_.mode + " room " + room->name +
           (match_.mode == ConstantString::Duo     ? " (1 to 10, 11 for the solo list)"
            : match_.mode == ConstantString::Squad ? " (1 to 5, 6 for the solo list)"
                                                   : " (it has no teams)"));
      return;
    }
    Enter(Phase::InRoom, "the start of the match in " + room->name);
    return;
  }
  if (SceneObject* error = Descendant(Active("CreateCustomRoomPanel"), "ErrorMessage"); Shown(error)) {
    TryRoomAgain("creating " + options_.room + " failed: " + TextOf(error));
    return;
  }
  if (device_.time().unscaledTime - phaseStart_ > kJoinSeconds) TryRoomAgain("no room panel of " + options_.room);
}

bool Bot::TryRoomAgain(const std::string& why) {
  device_.log().Info("bot: " + why + "; looking again");
  if (++roomTries_ >= kRoomTries) return Fail("bot: " + why + " (" + std::to_string(roomTries_) + " tries)");
  Enter(Phase::FindRoom, "the custom room " + options_.room + " in the room list");
  return true;
}

void Bot::StepInRoom() {
  SceneLoader& scenes = device_.scenes();
  if (scenes.loading() || scenes.activeSceneName() == kMatchScene) {
    Enter(Phase::WaitMatch, "the match scene " + std::string(kMatchScene));
    return;
  }
  const JoinedRoom* room = Room();
  if (!room) {
    Fail("bot: out of the room " + match_.room + " before its match started");
    return;
  }
  const double now = device_.time().unscaledTime;
  const int members = static_cast<int>(room->members.size());
  // The team, once every member the match waits for is in (a member who joins places
  // everyone again), and again whenever the member's team is not the one asked for.
  const std::string wanted = TeamOf(match_.mode, options_.team);
  const bool teamSettled = wanted.empty() || LocalTeam() == wanted;
  if (!teamSettled && members >= options_.startMembers && now - teamTapAt_ > kTeamMoveSeconds &&
      !Active("ChangeRoomScreenLoader")) {
    // A full team takes nobody: when the member that would leave it waits for this member's
    // place in turn, neither moves. The bot steps aside to the solo list first, as a player
    // would, and takes its team once a place is free.
    int selection = options_.team;
    if (selection != SoloSelectionOf(match_.mode) && TeamFull(wanted) &&
        LocalTeam() != TeamOf(match_.mode, SoloSelectionOf(match_.mode)))
      selection = SoloSelectionOf(match_.mode);
    const std::string button = TeamButtonOf(match_.mode, selection);
    if (Tap(Active(button), button)) teamTapAt_ = now;
  }
  // The start, on the host: enough members, and their teams standing still for a while.
  std::string seen;
  for (const RoomMember& m : room->members)
    seen += std::to_string(m.number) + ":" + StringProperty(m.properties, ConstantString::TeamKey).value_or("") + " ";
  if (seen != membersSeen_) membersSeen_ = seen, membersSince_ = now;
  if (SceneObject* start = Active("StartButton");
      start && members >= options_.startMembers && teamSettled && now - membersSince_ >= kStartSettleSeconds) {
    if (Tap(start, "StartButton")) device_.log().Info("bot: starting the match with " + seen);
  } else if (members < options_.startMembers) {
    lastWhy_ = std::to_string(members) + " of " + std::to_string(options_.startMembers) + " members in the room";
  } else if (!teamSettled) {
    lastWhy_ = "the team is " + LocalTeam() + ", not " + wanted;
  }
}

void Bot::StepWaitMatch() {
  SceneLoader& scenes = device_.scenes();
  const JoinedRoom* room = Room();
  if (room && match_.room.empty()) match_.room = room->name;
  // Alone in a default room of its own for too long: out, and the quick match again.
  const double now = device_.time().unscaledTime;
  const bool inMenu = !scenes.loading() && scenes.activeBuildIndex() == kMainMenuBuildIndex;
  if (inMenu && LookedTooLong()) return;
  if (room && room->name != lastRoom_) lastRoom_ = room->name, ++roomsTried_;
  const bool alone = room && room->members.size() == 1 && options_.room.empty() && inMenu;
  if (!alone) {
    aloneSince_ = -1;
  } else if (aloneSince_ < 0) {
    aloneSince_ = now;
  } else if (now - aloneSince_ > aloneFor_) {
    if (!Tap(Active("CancelButton"), "CancelButton")) return;
    device_.log().Info("bot: alone in " + room->name + ", looking for another room");
    Enter(Phase::OpenMultiplayer, "the multiplayer page");
    return;
  }
  // No room at all a while after the quick match (it could not make one): the button again.
  if (!room && options_.room.empty() && match_.room.empty() && now - phaseStart_ > kJoinSeconds &&
      scenes.activeBuildIndex() == kMainMenuBuildIndex && !scenes.loading()) {
    if (++roomTries_ >= kRoomTries) {
      Fail("bot: in no room after " + std::to_string(roomTries_) + " quick matches");
      return;
    }
    device_.log().Info("bot: in no room after the quick match, trying again");
    Enter(Phase::OpenMultiplayer, "the multiplayer page");
    return;
  }
  if (scenes.loading() || scenes.activeSceneName() != kMatchScene) {
    if (!match_.room.empty() && !room && !scenes.loading() && scenes.activeBuildIndex() == kMainMenuBuildIndex)
      Fail("bot: back in the main menu from the room " + match_.room + " before its match");
    else if (scenes.activeSceneName() == kLobbyScene)
      lastWhy_ = "in the lobby";
    return;
  }
  match_.team = LocalTeam();
  roomTries_ = 0;
  lookingSince_ = -1;
  roomsTried_ = 0;
  lastRoom_.clear();
  MatchPilot::Options pilot = options_.matchPilot;
  pilot.seed = random_.Bits();  // a match of its own, not the last one's moves again
  matchPilot_ = std::make_unique<MatchPilot>(device_, pilot);
  membersAtDeath_ = 0;
  matchGameStart_ = device_.time().time;
  matchWallStart_ = std::chrono::steady_clock::now();
  Enter(Phase::Match, "the results scene of the match in " + match_.room);
}

void Bot::StepMatch() {
  SceneLoader& scenes = device_.scenes();
  const std::string& scene = scenes.activeSceneName();
  if (scene == kResultsScene && !scenes.loading()) {
    RecordMatch();
    return;
  }
  if (scenes.activeBuildIndex() == kMainMenuBuildIndex) {
    Fail("bot: the match in " + match_.room + " ended in the main menu, not in the results scene");
    return;
  }
  if (scene == kMatchScene) {
    matchPilot_->Step();
    WatchTheEnd();
  }
}

// A match the last two end by killing each other has no winner: each dies before it could
// win. Seen from here: the member died with one other left, whose avatar died too.
void Bot::WatchTheEnd() {
  const JoinedRoom* room = Room();
  const MultiPlayerMovement* own = MultiPlayerMovement::LocalPlayerInstance();
  const MultiPlayerHealth* mine = own ? own->sceneObject().FindComponent<MultiPlayerHealth>() : nullptr;
  if (!room || !mine || !mine->playerDied || match_.noWinner) return;
  if (membersAtDeath_ == 0) membersAtDeath_ = static_cast<int>(room->members.size());
  if (membersAtDeath_ != 2) return;
  for (const MultiPlayerHealth* other : device_.world().FindAllInWorld<MultiPlayerHealth>(true))
    if (other != mine && other->health <= 0) match_.noWinner = true;
}

void Bot::RecordMatch() {
  matchPilot_.reset();
  MatchReport r = match_;
  if (const GameManager* hub = GameManager::Instance()) {
    r.rank = hub->rankInTheScene;
    r.won = hub->rankInTheScene == 1;
    r.kills = hub->MulKillsInTheScene;
    r.headshots = hub->MulHeadshotInTheScene;
    r.damage = hub->damageInTheScene;
  }
  r.gameSeconds = device_.time().time - matchGameStart_;
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - matchWallStart_).count();
  matchReports_.push_back(r);
  device_.log().Info("bot: " + ReportLine(r));
  if (onMatchReport_) onMatchReport_(matchReports_.back());
  Enter(Phase::Results, "the main menu after the results of the match in " + match_.room);
}

void Bot::StepResults() {
  SceneLoader& scenes = device_.scenes();
  if (scenes.activeSceneName() == kResultsScene && !scenes.loading()) {  // read: the exit button, or its countdown
    Tap(Active("ExitButton"), "ExitButton");
    return;
  }
  if (scenes.loading() || scenes.activeBuildIndex() != kMainMenuBuildIndex) return;
  Enter(Phase::WaitMenu, "the main menu after the match in " + match_.room);
}

}  // namespace brakmoor
