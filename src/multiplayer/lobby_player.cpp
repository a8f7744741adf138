/*
 * Drives a player's avatar in the lobby: walking, turning and footsteps from the owner's touch
 * controls, and the countdown that ends by loading the player room. Every member has a copy of
 * each avatar, so per-frame work runs only on the copy owned here, and only the room host counts.
 * Countdown values and footsteps go out as remote calls on the avatar, which run Counting and
 * PlayFootStepSfx. LobbyTimeCountDown keeps a second count under the same conditions and stops
 * with the controller's hold. The remaining components feed the stick to the animator and make the
 * camera follow the player.
 */
#include "multiplayer/lobby_player.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "combat/player/camera_script.h"
#include "combat/player/fixed_touch_field.h"
#include "combat/player/player_movement.h"
#include "multiplayer/player_lobby_manager.h"
#include "multiplayer/team_rules.h"
#include "platform/animation/animation_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/clients/room_client.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {
namespace {

// Looked up at each use and may be null, so callers test it.
RoomClient* Rooms() { return Device::Current().FindSubsystem<RoomClient>(); }

void Show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

// The countdown goes out when the value it shows (one decimal digit) changes and once when it
// runs out, so it is sent at most ten times a second whatever the frame rate.
bool ShowsNewValue(float before, float after) {
  // True only on the step that crosses zero, such as 0.01 to -0.01; this is the value that makes
  // Counting clear the label.
  if (after < 0) return before >= 0;
  // Compares tenths after rounding: 9.96 to 9.94 goes from 100 to 99 and is sent, while 9.94 to
  // 9.92 stays at 99 and is not.
  return std::lround(before * 10) != std::lround(after * 10);
}

// The room host counts down only while someone else is in the room: alone, it waits.
bool HostCounts(const RoomClient& client) {
  // The member list includes the host, so more than one member means somebody else is there.
  const JoinedRoom* room = client.ThisRoom();
  return client.IsHost() && room && room->members.size() > 1;
}

}  // namespace

// ---- The controller

const CallTable* LobbyPlayerController::calls() const {
  static const CallTable table({
      CallTable::Entry("Counting", &LobbyPlayerController::Counting),
      CallTable::Entry("PlayFootStepSfx", &LobbyPlayerController::PlayFootStepSfx),
      CallTable::Entry("Pause", &LobbyPlayerController::Pause),
      CallTable::Entry("Resume", &LobbyPlayerController::Resume),
      CallTable::Entry("MakePause", &LobbyPlayerController::MakePause),
      CallTable::Entry("LeaveLobby", &LobbyPlayerController::LeaveLobby),
  });
  return &table;
}

// Asks the room service each time instead of storing the answer. An object that is not registered,
// or a missing client, counts as not owned.
bool LobbyPlayerController::Owned() const {
  RoomClient* client = Rooms();
  const auto info = client ? client->InfoOf(sceneObject()) : std::nullopt;
  return info && info->ownedHere;
}

// Countdown values are sent with the cached target and footsteps with the plain one. Without a
// room client nothing is sent.
void LobbyPlayerController::SendAll(const char* method, const CallArgs& args, bool cached) {
  if (RoomClient* client = Rooms())
    client->RemoteCall(sceneObject(), method, cached ? CallTarget::AllMembersCached : CallTarget::AllMembers, args);
}

void LobbyPlayerController::OnCreate() {
  playerAnimation = Ref<LobbyPlayerAnimation>(sceneObject().FindComponentBelow<LobbyPlayerAnimation>(true));
  animator = Ref<AnimationController>(sceneObject().FindComponentBelow<AnimationController>(true));
  capsule = Ref<CapsuleVolume>(sceneObject().FindComponent<CapsuleVolume>());
  // The camera is a separate object that may not be set, in which case cameraScript stays empty.
  if (mainCam) cameraScript = Ref<LobbyPlayerCameraScript>(mainCam->FindComponent<LobbyPlayerCameraScript>());
  // Each avatar carries its own controls; only the owner's are shown and read.
  joystick = Ref<Joystick>(sceneObject().FindComponentBelow<Joystick>(true));
  touchField = Ref<FixedTouchField>(sceneObject().FindComponentBelow<FixedTouchField>(true));
  // Without a manager the label stays empty and Counting does nothing.
  if (PlayerLobbyManager* manager = PlayerLobbyManager::Instance()) CountDownText = manager->CountDownText;
}

// Ownership is known once the room service has registered the object, which is after it
// was created: everything that depends on it happens before the first frame.
void LobbyPlayerController::OnStart() {
  const bool owned = Owned();
  if (owned)
    ShowChosenJoystick();
  if (const GameManager* hub = GameManager::Instance())
    CopyFootstepSets(*hub);
  if (PlayerTeamText) {
    // The label is hidden unless a room is joined and the team rules say to show it.
    bool shown = false;
    if (RoomClient* client = Rooms(); client && client->ThisRoom()) {
      const auto info = client->InfoOf(sceneObject());
      // Points into the room's member list and is used only within this block. It stays null when
      // the object has no info or its owner is not among the members.
      const PropertyTable* owner = nullptr;
      for (const RoomMember& m : client->ThisRoom()->members)
        if (info && m.number == info->ownerNumber) owner = &m.properties;
      shown = ShowsTeamLabel({client->ThisRoom()->properties, owner, client->LocalMemberProperties(), owned,
                              AvatarScene::Lobby});
      // A non-null owner implies that info is set, so its number can be read here. The text shown
      // is the owner's member name.
      if (shown && owner)
        for (const RoomMember& m : client->ThisRoom()->members)
          if (m.number == info->ownerNumber) PlayerTeamText->text = m.name;
    }
    PlayerTeamText->sceneObject().SetActive(shown);
  }
  // Only the owner's camera, look target and controls are turned on; otherwise each avatar in the
  // lobby would bring its own view and interface to this screen.
  Show(cameraLookTarget, owned);
  Show(mainCam, owned);
  Show(GamePlayUI, owned);
}

void LobbyPlayerController::OnFrame() {
  if (!Owned()) return;
  const float dt = time().deltaTime;
  RoomClient* client = Rooms();
  if (client && client->IsHost()) {
    // The hold ends the host's whole frame here, before the walking code as well as the count.
    if (paused) return;
    // When the host is alone the value simply stands and goes on from there once somebody joins.
    // After it has dropped below zero this block is not entered again.
    if (seconds >= 0 && HostCounts(*client)) {
      const float before = seconds;
      seconds -= dt;
      if (ShowsNewValue(before, seconds)) SendAll("Counting", {seconds}, true);
      // The step that passes zero has already been sent, so the labels are cleared before the
      // scene load is asked for; assigned keeps that request to a single time.
      if (seconds < 0 && !assigned) {
        assigned = true;
        if (PlayerLobbyManager* manager = PlayerLobbyManager::Instance()) {
          Show(manager->LoadingScreen, true);
          if (manager->slider) manager->slider->sceneObject().SetActive(false);
        }
        log().Info("CallingPlayeRoom");
        client->LoadRoomScene("PlayerRoom");
      }
    }
  }

  // A missing joystick reads as a centred stick, so the avatar stands still.
  horizontal = joystick ? joystick->Horizontal() : 0;
  vertical = joystick ? joystick->Vertical() : 0;
  WalkByStick(sceneObject(), capsule.get(), animator.get(), horizontal, vertical, speed, dt);
  // Sideways drag turns the avatar about its y axis: a drag of 10 at a frame time of 0.02 gives 10
  // * 0.02 * 4 = 0.8.
  if (touchField) transform().Rotate({0, touchField->TouchDist.x * dt * 4, 0});

  // Standing still resets the step timer, so a new walk has to last a full interval before its
  // first footstep.
  if (horizontal == 0 && vertical == 0) {
    accumulated_Distance = 0;
    return;
  }
  // Adds frame time, so this and step_Distance are seconds of walking, not lengths. With an
  // interval of 0.5 and frames of 0.2, the sum reaches 0.6 on the third frame, a step is sent and
  // the sum restarts at 0.
  accumulated_Distance += dt;
  if (accumulated_Distance > step_Distance) {
    SendAll("PlayFootStepSfx", {}, false);
    accumulated_Distance = 0;
  }
}

// Run by the remote call, and the one place here that writes the countdown text, so the host's own
// label depends on that call too. A negative value clears it; 3.14 shows as "3.1".
void LobbyPlayerController::Counting(float value) {
  if (!CountDownText) return;
  if (value < 0) {
    CountDownText->text.clear();
    return;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(value));
  CountDownText->text = text;
}

void LobbyPlayerController::PlayFootStepSfx() {
  // An empty set has no valid index to draw, so it is ruled out before the random pick.
  if (!footStepAudioSource || Dirt_Fast.empty()) return;
  footStepAudioSource->clip =
      Dirt_Fast[static_cast<std::size_t>(device().random().Range(0, static_cast<int>(Dirt_Fast.size())))];
  footStepAudioSource->Play();
}

// Only shows the pause screen on this device; the countdown goes on. Holding the count is what
// MakePause does.
void LobbyPlayerController::Pause() { Show(PauseScreen, true); }
void LobbyPlayerController::Resume() { Show(PauseScreen, false); }

void LobbyPlayerController::MakePause() {
  RoomClient* client = Rooms();
  if (!client || !client->IsHost()) return;
  // A toggle in this component alone: OnFrame here and LobbyTimeCountDown on the same object read
  // it. Calls from a member who is not the host have no effect.
  paused = !paused;
  log().Info(paused ? "True" : "False");
}

void LobbyPlayerController::LeaveLobby() {
  if (PlayerLobbyManager* manager = PlayerLobbyManager::Instance()) manager->LeaveRoom();
}

// ---- The second countdown

void LobbyTimeCountDown::OnStart() {
  if (PlayerLobbyManager* manager = PlayerLobbyManager::Instance()) timeCountDown = manager->CountDownText;
}

void LobbyTimeCountDown::OnFrame() {
  RoomClient* client = Rooms();
  if (!client || !client->IsHost()) return;
  const auto info = client->InfoOf(sceneObject());
  // The host also has copies of the other members' avatars; this test leaves just its own one
  // counting.
  if (!info || !info->ownedHere) return;
  // The host's hold stops both counts, so every label stands still.
  if (const auto* controller = sceneObject().FindComponent<LobbyPlayerController>(); controller && controller->paused)
    return;
  // The value stands while the host is alone, as in the controller. The step that passes zero is
  // still sent, and the part below runs from the next frame on.
  if (countdown >= 0) {
    if (!HostCounts(*client)) return;
    const float before = countdown;
    countdown -= time().deltaTime;
    if (ShowsNewValue(before, countdown))
      client->RemoteCall(sceneObject(), "Counting", CallTarget::AllMembersCached, {countdown});
    return;
  }
  // Lets the end of this count be logged once; loading the room is left to the controller's count.
  if (assigned) return;
  assigned = true;
  log().Info("UnexpectedMethodCall");
}

// ---- Animation

const CallTable* LobbyPlayerAnimation::calls() const {
  static const CallTable table({CallTable::Entry("StandMovement", &LobbyPlayerAnimation::StandMovement)});
  return &table;
}

void LobbyPlayerAnimation::OnCreate() {
  animator = Ref<AnimationController>(sceneObject().FindComponentBelow<AnimationController>(true));
  joystick = Ref<Joystick>(sceneObject().FindComponentBelow<Joystick>(true));
}

// Copies the stick into the two animator parameters of the same names; with either component
// missing the animation keeps its last values.
void LobbyPlayerAnimation::StandMovement() {
  if (!animator || !joystick) return;
  animator->WriteFloat("Vertical", joystick->Vertical());
  animator->WriteFloat("Horizontal", joystick->Horizontal());
}

// ---- Camera

void LobbyPlayerCameraScript::OnLateFrame() {
  if (!player || !cameraLookTarget) return;
  // The angle returned is stored and passed in again on the next frame, so turning the view builds
  // on where it was. The touch field may be null here.
  rotationY = FollowPlayer(transform(), *player, cameraLookTarget->transform().position(), cameraOffSet, 0, rotationY,
                           touchField.get());
}

}  // namespace brakmoor
