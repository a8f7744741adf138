/*
 * Fills the results scene once from the figures GameManager holds, spawns the member's character
 * and counts down to the menu. The countdown and the exit button both end in OnExitToLobbyButton,
 * which starts the background load. A second small component turns the character by the touch
 * drag.
 */
#include "multiplayer/match/player_gameplay_info_manager.h"

#include <algorithm>
#include <cstdio>

#include "combat/player/fixed_touch_field.h"
#include "multiplayer/match/multi_player_health.h"
#include "multiplayer/player_lobby_manager.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/scene_loader.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {
namespace {

void SetText(const Ref<Label>& label, std::string text) {
  if (label) label->text = std::move(text);
}

// Runs across frames, so the handles are taken by value and stay valid after the caller returns;
// the device is a reference and must outlive the load.
Sequence LoadMenu(Device& device, Ref<SceneObject> loadingScreen, Ref<Slider> slider) {
  if (loadingScreen) loadingScreen->SetActive(true);
  auto load = device.scenes().LoadInBackground(1);
  while (load && !load->isDone) {
    // Progress of 0.9 counts as full: 0.45 shows as half, and anything above 0.9 is clamped to 1.
    if (slider) slider->SetValue(std::clamp(load->progress / 0.9f, 0.0f, 1.0f));
    co_await NextFrame();
  }
}

}  // namespace

const CallTable* PlayerGameplayInfoManager::calls() const {
  static const CallTable table(
      {CallTable::Entry("OnExitToLobbyButton", &PlayerGameplayInfoManager::OnExitToLobbyButton)});
  return &table;
}

void PlayerGameplayInfoManager::OnStart() {
  const GameManager* hub = GameManager::Instance();
  if (LoadingScreen) LoadingScreen->SetActive(false);
  // Set before the hub check, so the scene still returns to the menu when there is no GameManager.
  CountDownSec = kShownSeconds;
  if (!hub) return;
  if (!playerTemplates.empty()) {
    // An equipped index that names no template falls back to the first: with 5 templates, 7 gives
    // 0.
    const std::size_t avatar =
        hub->equippedAvatar >= 0 && static_cast<std::size_t>(hub->equippedAvatar) < playerTemplates.size()
            ? static_cast<std::size_t>(hub->equippedAvatar)
            : 0;
    const Vector3 at = PlayerPosition ? PlayerPosition->transform().position() : Vector3{};
    world().Spawn(playerTemplates[avatar], at, PlayerPosition ? PlayerPosition->transform().rotation()
                                                                     : Quaternion{});
  }
  SetText(Name, hub->displayName);
  SetText(Kill, std::to_string(hub->MulKillsInTheScene));
  SetText(Damage, std::to_string(hub->damageInTheScene));
  SetText(Headshot, std::to_string(hub->MulHeadshotInTheScene));
  SetText(Rank, "#" + std::to_string(hub->rankInTheScene));
  SetText(Rank1, "#" + std::to_string(hub->rankInTheScene));
  SetText(Reward, std::to_string(MultiPlayerHealth::Reward(*hub)));
  if (winnerText) winnerText->SetActive(hub->rankInTheScene == 1);
}

void PlayerGameplayInfoManager::OnFrame() {
  // The frame that crosses zero still writes its text and returns. From 0.01 with a 0.02 s frame
  // the label shows 0.0, and the exit follows on the next frame.
  if (CountDownSec >= 0) {
    CountDownSec -= time().deltaTime;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(std::max(CountDownSec, 0.0f)));
    SetText(CountDownText, text);
    return;
  }
  // Lets the countdown ask for the exit once only, not on every later frame.
  if (assigned) return;
  assigned = true;
  OnExitToLobbyButton();
}

void PlayerGameplayInfoManager::OnExitToLobbyButton() {
  // The button does not set assigned, so the countdown may still run out during a load; this check
  // drops that call and repeated presses.
  if (device().scenes().loading()) return;
  StartSequence(LoadMenu(device(), LoadingScreen, slider));
}

void GamePlayInfoPlayerRotation::OnCreate() {
  if (!touchField) touchField = Ref<FixedTouchField>(world().FindFirstInWorld<FixedTouchField>());
}

void GamePlayInfoPlayerRotation::OnFrame() {
  if (!touchField) return;
  // Same factor as the match avatar's turning but the opposite sign.
  transform().Rotate({0, -touchField->TouchDist.x * time().deltaTime * 4, 0});
}

}  // namespace brakmoor
