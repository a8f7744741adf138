/*
 * Connects the menu to the room service and shows the connection state and matchmaking time.
 * OnFrame drives it: it refreshes the labels, makes the first connection once GameManager has
 * stopped fetching data, and schedules later connection checks. Registration as a callback target
 * lasts from OnEnable to OnDisable, and the connected callback then gives the service the player's
 * name.
 */
#include "multiplayer/photon_controller.h"

#include <cstdio>

#include "menu/player_inventory_sfx.h"
#include "menu/player_inventory_ui.h"
#include "platform/device.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "state/game_manager.h"

namespace brakmoor {

const CallTable* PhotonController::calls() const {
  static const CallTable table({CallTable::Entry("CheckConnection", &PhotonController::CheckConnection)});
  return &table;
}

RoomClient* PhotonController::Client() const { return device().FindSubsystem<RoomClient>(); }

void PhotonController::OnCreate() {
  playerInventory = Ref<PlayerInventoryUI>(gameObject().GetComponent<PlayerInventoryUI>());
  inventorySfx = Ref<PlayerInventorySfx>(gameObject().GetComponent<PlayerInventorySfx>());
}

void PhotonController::OnEnable() {
  if (RoomClient* client = Client()) client->AddCallbackTarget(*this, *this);
}

void PhotonController::OnDisable() {
  if (RoomClient* client = Client()) client->RemoveCallbackTarget(*this);
}

void PhotonController::OnFrame() {
  RoomClient* client = Client();
  GameManager* hub = GameManager::Instance();
  if (NetworkStatus) NetworkStatus->text = client ? client->StateText() : StateName(RoomClientState::Disconnected);
  // Runs before the early return, so the timer and its labels keep working without a client or
  // GameManager.
  RunMatchmakingTimer();
  if (!client || !hub) return;
  // The flag makes this a one-time step, held back while GettingData is set.
  if (!makeStartupConnection && !hub->GettingData) {
    makeStartupConnection = true;
    client->ConnectUsingSettings();
    client->SetAutomaticallySyncScene(true);
  }
  // Each ready frame arms a check 5 s on: a connection lost meanwhile is made again.
  if (!hub->GettingData && client->IsConnectedAndReady()) CallLater("CheckConnection", kConnectionCheckSeconds);
}

void PhotonController::RunMatchmakingTimer() {
  // Generic because the three references have different types; an unset one is skipped.
  auto show = [](const auto& ref, bool on) {
    if (ref) ref->gameObject().SetActive(on);
  };
  show(MatchmakingLabel, countTiming);
  show(MatchmakingText, countTiming);
  show(cancelButton, countTiming);
  if (countTiming) {
    matchmakingCounter += time().deltaTime;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(matchmakingCounter));
    if (MatchmakingText) MatchmakingText->text = text;
  } else {
    // Clearing the count whenever timing is off makes the next search start from 0 without a
    // separate reset call.
    matchmakingCounter = 0;
    if (MatchmakingText) MatchmakingText->text.clear();
  }
}

void PhotonController::CheckConnection() {
  if (RoomClient* client = Client()) client->ConnectUsingSettings();
}

void PhotonController::OnConnectedToMaster() {
  RoomClient* client = Client();
  GameManager* hub = GameManager::Instance();
  // The name is read at connection time, so it is the display name GameManager holds at that
  // moment.
  if (client && hub) client->SetNickName(hub->displayName);
  // The chat service connects here once it is built.
}

// Replaces the standing character. The old one is removed before the index is checked, so an index
// outside the list, such as -1, leaves nobody standing.
void PhotonController::PlaceStandingCharacter(std::int32_t characterIndex) {
  if (player) world().Destroy(*player);
  player.reset();
  if (characterIndex < 0 || characterIndex >= static_cast<std::int32_t>(playerTemplates.size())) return;
  Vector3 at;
  Quaternion facing;
  if (PlayerPosition) {
    at = PlayerPosition->transform().position();
    facing = PlayerPosition->transform().rotation();
  }
  player = Ref<GameObject>(world().Instantiate(playerTemplates[static_cast<std::size_t>(characterIndex)], at, facing));
}

}  // namespace brakmoor
