#pragma once
// Plays the game end to end through its input only, as a player would: it waits for the
// sign-in to reach the main menu, buys consumables it can afford, opens the single-player
// page and the mode's panel, pages the chapter cards to the next level to play, taps it,
// hands the level to a LevelPilot, records the result panel and goes back to the menu; after
// the asked number of levels it quits the application. It reads the scene and the state hub
// to decide, and changes nothing but the pointer input.
//
// Stepped once before each frame of the device, like the script runner. Every step that
// waits has a deadline: a menu step that never becomes possible, or a level that does not
// settle within its game-time budget, stops the bot with a message saying what it waited for.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bot/bot_report.h"
#include "bot/level_pilot.h"
#include "combat/level/level_table.h"
#include "platform/handle.h"

namespace brakmoor {

class Device;
class GameObject;

class Bot {
 public:
  enum class Mode { Campaign, Survival };
  enum class Status { Running, Finished, Failed };

  struct Options {
    Mode mode = Mode::Campaign;
    int levels = 3;                    // levels to play (won or lost) before quitting
    bool buyConsumables = true;        // between levels, whatever gold affords
    int purchasesPerVisit = 3;         // at most this many purchases per menu visit
    double menuStepSeconds = 30;       // unscaled time a menu step may wait
    double startSeconds = 60;          // unscaled time from boot to the ready main menu
    double levelGameSeconds = 900;     // game time a level may take to settle
    LevelPilot::Options pilot;
  };

  Bot(Device& device, Options options);
  ~Bot();
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  // Call once before each frame of the device.
  Status Step();
  Status status() const { return status_; }
  // Why the bot stopped ("bot: waiting for the level scene Level1.1: gave up after 30 s").
  const std::string& error() const { return error_; }
  // The levels played so far, in order.
  const std::vector<LevelReport>& reports() const { return reports_; }
  // Called with each level's report as it is recorded.
  void OnLevelReport(std::function<void(const LevelReport&)> f) { onReport_ = std::move(f); }

  // The next level to play in a mode as the menu shows it: the first level whose button is
  // unlocked and which is not won yet; when every unlocked level is won, the last unlocked
  // one. None without a menu or a state hub.
  static std::optional<LevelId> NextLevel(Device& device, Mode mode);

 private:
  enum class Phase {
    WaitMenu,       // the main menu with its covers gone and the statistics read
    Shop,           // consumables, one purchase at a time
    WaitPurchase,   // the purchase paid and its count read back
    OpenModePage,   // the single-player page, then the mode's panel
    PageCards,      // the chapter card of the next level
    TapLevel,
    WaitLevel,      // the level's scene
    Playing,        // the pilot plays until a result panel shows
    LeaveLevel,     // the result panel's main-menu button, then the menu
    Done,
  };

  void Enter(Phase phase, std::string waitingFor);
  bool Fail(const std::string& why);
  bool TimedOut() const;
  // Taps a widget a player could touch now; false (and why in `lastWhy_`) otherwise.
  bool Tap(GameObject* object, const std::string& name);
  GameObject* Active(const std::string& path) const;
  bool MenuReady() const;
  std::string WhyNotReady() const;
  bool DismissNotices();

  void StepWaitMenu();
  void StepShop();
  void StepWaitPurchase();
  void StepOpenModePage();
  void StepPageCards();
  void StepTapLevel();
  void StepWaitLevel();
  void StepPlaying();
  void StepLeaveLevel();
  void RecordResult(bool won);

  Device& device_;
  Options options_;
  Status status_ = Status::Running;
  std::string error_;
  std::vector<LevelReport> reports_;
  std::function<void(const LevelReport&)> onReport_;

  Phase phase_ = Phase::WaitMenu;
  std::string waitingFor_;
  double phaseStart_ = 0;  // unscaled time
  std::string lastWhy_;
  int framesToYield_ = 0;

  int purchasesThisVisit_ = 0;
  struct Purchase {
    int item = 0;
    std::int32_t count = 0, gold = 0;
  };
  std::optional<Purchase> purchase_;

  std::optional<LevelId> target_;
  std::string targetName_;
  std::unique_ptr<LevelPilot> pilot_;
  Ref<GameObject> complete_, incomplete_;
  double levelGameStart_ = 0;
  std::chrono::steady_clock::time_point levelWallStart_;
  bool wonLast_ = false;
};

}  // namespace brakmoor
