#pragma once
// A match avatar's health: damage applied on the victim's own device, death with the kill
// credit and the kill notice, healing with medicine kits, the win check, the match's
// figures written to the state hub's totals on the game backend, and the way out of the room
// into the results scene.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/clients/room_client.h"
#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class Component;
class GameManager;
class SceneObject;
class HurtIndicator;
class Image;
class Label;
class MultiPlayerAnimation;
class Slider;

class MultiPlayerHealth : public Component, public RoomListener {
 public:
  static constexpr float kFullHealth = 100;
  float health = kFullHealth;
  float healingAmount = 70;
  bool assigned = false;     // the match result has been written
  bool winAssigned = false;  // the win has been counted
  bool playerDied = false;
  std::optional<std::string> TeamName, Map, playerMode;

  // The parts switched off when the match ends for this member.
  Ref<Component> playerMovement, playerAttack, playerUI, weaponManager;
  Ref<MultiPlayerAnimation> playerAnimation;
  Ref<SceneObject> gamePlayUI;
  Ref<Image> healthBar;
  Ref<Label> HealthText, PlayerStatusText;
  Ref<SceneObject> BloodScreen1, BloodScreen2;
  Ref<HurtIndicator> hurtIndicator;  // the hit's direction and the low-health warning
  Ref<SceneObject> LoadingScreen;  // taken from the match manager
  Ref<Slider> slider;

  static constexpr float kWinDelay = 5;
  static constexpr float kLeaveDelay = 3;
  static constexpr float kBloodSeconds = 2;
  static constexpr float kStatusSeconds = 5;
  static constexpr float kHealBelow = 75;
  // The diamonds a match earns: two for each kill, damage point and headshot of its figures.
  static std::int64_t Reward(const GameManager& hub);

  // Remote calls.
  void TakeDamage(float damage, std::string getAttacked, std::int32_t info);
  void CountKill();
  void PlayerInGameStatus(std::string status);
  // The medicine button.
  void OnHealthHealing();
  // Scheduled by name.
  void OnWin();
  void LeaveRoom();
  void DeactivateBloodScreen();
  void HideStatus();
  void ActivateBloodScreen(bool activate);
  // Ends the member's match once (controls off, the match's figures sent) and leaves the room
  // 3 s later.
  void OnPlayerDied();
  void WriteMatchResult();
  // The local member has left its match: its counters change no more.
  static bool LocalFiguresFinal();

  bool Owned() const;
  const CallTable* calls() const override;

  void OnRoomEvent(const RoomEvent& event) override;

 protected:
  void OnEnabled() override;
  void OnDisabled() override;
  void OnStart() override;
  void OnFrame() override;

 private:
  bool WinHolds() const;
  void ShowBar();
  // What the match's end sent: the counters then, and the totals they were added to.
  struct Sent {
    std::int32_t kills = 0, damage = 0, headshots = 0;
    std::int32_t totalKills = 0, totalDamage = 0, totalHeadshots = 0, diamonds = 0;
  };
  void SendCounts(GameManager& hub);
  bool leaving_ = false;
  std::optional<Sent> sent_;
};

}  // namespace brakmoor
