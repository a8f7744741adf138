#include "multiplayer/room_controller.h"

#include <cstdio>

#include "multiplayer/menu_host.h"
#include "platform/device.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "state/game_manager.h"

namespace brakmoor {

const CallTable* RoomController::calls() const {
  static const CallTable table({CallTable::Entry("CheckConnection", &RoomController::CheckConnection)});
  return &table;
}

RoomClient* RoomController::Client() const { return device().FindSubsystem<RoomClient>(); }

void RoomController::OnCreate() {
  playerInventory = Ref<MenuHost>(gameObject().GetComponent<MenuHost>());
  inventorySfx = Ref<MenuSounds>(gameObject().GetComponent<MenuSounds>());
}

void RoomController::OnEnable() {
  if (RoomClient* client = Client()) client->Subscribe(*this, *this);
}

void RoomController::OnDisable() {
  if (RoomClient* client = Client()) client->Unsubscribe(*this);
}

void RoomController::OnFrame() {
  RoomClient* client = Client();
  GameManager* hub = GameManager::Instance();
  if (NetworkStatus) NetworkStatus->text = client ? client->StateText() : StateName(RoomClientState::Disconnected);
  RunMatchmakingTimer();
  if (!client || !hub) return;
  if (!makeStartupConnection && !hub->GettingData) {
    makeStartupConnection = true;
    client->Connect();
    client->SetSceneSync(true);
  }
  // Each ready frame arms a check 5 s on: a connection lost meanwhile is made again.
  if (!hub->GettingData && client->IsReady()) CallLater("CheckConnection", kConnectionCheckSeconds);
}

void RoomController::RunMatchmakingTimer() {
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
    matchmakingCounter = 0;
    if (MatchmakingText) MatchmakingText->text.clear();
  }
}

void RoomController::CheckConnection() {
  if (RoomClient* client = Client()) client->Connect();
}

void RoomController::OnConnected() {
  RoomClient* client = Client();
  GameManager* hub = GameManager::Instance();
  if (client && hub) client->SetMemberName(hub->displayName);
  // The chat service connects here once it is built.
}

void RoomController::PlaceStandingCharacter(std::int32_t characterIndex) {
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
