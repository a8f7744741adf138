#pragma once
// Plays the game end to end through its input only, as a player would: it waits for the
// sign-in to reach the main menu, buys consumables it can afford, opens the single-player
// page and the mode's panel, pages the chapter cards to the next level to play, taps it,
// hands the level to a LevelPilot, records the result panel and goes back to the menu; after
// the asked number of levels it quits the application. In multiplayer it opens the
// multiplayer page instead and finds a default room (through the pre-match lobby), or joins
// or creates a custom room (choosing its team, and starting the match when it is the room's
// host), hands the match to a MatchPilot, records the match's figures in the results scene
// and returns to the menu with it. It reads the scene, the state hub and the room it is in
// to decide, and changes nothing but the pointer input (and the letters it types).
//
// Stepped once before each frame of the device, like the script runner. Every step that
// waits has a deadline: a menu step that never becomes possible, a room that never fills, or
// a level or match that does not end within its game-time budget, stops the bot with a
// message saying what it waited for.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "bot/bot_report.h"
#include "bot/level_pilot.h"
#include "bot/match_pilot.h"
#include "combat/level/level_table.h"
#include "platform/handle.h"
#include "platform/random.h"

namespace brakmoor {

class Device;
class SceneObject;
struct JoinedRoom;

class Bot {
 public:
  enum class Mode { Campaign, Survival, Multiplayer };
  enum class Status { Running, Finished, Failed };

  struct Options {
    Mode mode = Mode::Campaign;
    int levels = 3;                    // levels to play (won or lost) before quitting
    bool buyConsumables = true;        // between levels, whatever gold affords
    int purchasesPerVisit = 3;         // at most this many purchases per menu visit, beyond one of each it lacks
    bool buyGold = true;               // in multiplayer, one gold pack a run when the gold cannot pay for what it lacks
    double menuStepSeconds = 30;       // unscaled time a menu step may wait
    double startSeconds = 60;          // unscaled time from boot to the ready main menu
    double levelGameSeconds = 900;     // game time a level may take to settle
    LevelPilot::Options pilot;

    // Multiplayer.
    int matches = 1;                   // matches to play before quitting
    double arriveSeconds = 0;          // unscaled time at the ready menu before the first match
    std::string room;                  // a custom room to join, or create when it is not listed; empty: a default room
    std::string roomMode = "SOLO";     // the player mode of a custom room the bot creates: SOLO, DUO, SQUAD
    int team = 0;                      // in a DUO or SQUAD room, the team button to take (its selection number); 0: none
    int startMembers = 5;              // the custom room's host starts the match once this many members are in
    double roomSeconds = 120;          // unscaled time to wait for a room to fill and its match to start
    double findSeconds = 60;           // unscaled time to find a default room with other players, however many it tries
    double matchGameSeconds = 600;     // game time a match may take to reach the results scene
    int device = 0;                    // the device's number in the reports when one of several
    MatchPilot::Options matchPilot;    // its seed seeds the bot's own choices, and each match's pilot a new one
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
  // The matches played so far, and the call made as each one's report is recorded.
  const std::vector<MatchReport>& matchReports() const { return matchReports_; }
  void OnMatchReport(std::function<void(const MatchReport&)> f) { onMatchReport_ = std::move(f); }

  // The next level to play in a mode as the menu shows it: the first level whose button is
  // unlocked and which is not won yet; when every unlocked level is won, the last unlocked
  // one. None without a menu or a state hub.
  static std::optional<LevelId> NextLevel(Device& device, Mode mode);

 private:
  enum class Phase {
    WaitMenu,       // the main menu with its covers gone and the statistics read
    Shop,           // consumables, one purchase at a time
    WaitPurchase,   // the purchase paid and its count read back
    BuyGold,        // a gold pack from the store, confirmed, and the gold read back
    OpenModePage,   // the single-player page, then the mode's panel
    PageCards,      // the chapter card of the next level
    TapLevel,
    WaitLevel,      // the level's scene
    Playing,        // the pilot plays until a result panel shows
    LeaveLevel,     // the result panel's main-menu button, then the menu
    // Multiplayer.
    OpenMultiplayer,  // the multiplayer page
    FindRoom,         // a custom room: its row in the room list
    CreateRoom,       // a custom room: the create panel filled in and sent
    JoinRoom,         // a custom room: the room panel
    InRoom,           // a custom room: the team, and the start on the host
    WaitMatch,        // the match scene: a default room fills and its lobby counts down, or the host starts
    Match,            // the pilot plays until the results scene
    Results,          // the results scene, until the menu
    Done,
  };

  void Enter(Phase phase, std::string waitingFor);
  bool Fail(const std::string& why);
  bool TimedOut() const;
  // Taps a widget a player could touch now; false (and why in `lastWhy_`) otherwise.
  bool Tap(SceneObject* object, const std::string& name);
  SceneObject* Active(const std::string& path) const;
  bool MenuReady() const;
  std::string WhyNotReady() const;
  bool DismissNotices();

  void StepWaitMenu();
  void StepShop();
  void StepWaitPurchase();
  void StepBuyGold();
  void StepOpenModePage();
  void StepPageCards();
  void StepTapLevel();
  void StepWaitLevel();
  void StepPlaying();
  void StepLeaveLevel();
  void RecordResult(bool won);
  bool Quit(std::size_t played, const char* what);
  bool arrived_ = false;

  // Past the time to find a default room's match: stops the bot (true).
  bool LookedTooLong();
  void StepOpenMultiplayer();
  void StepFindRoom();
  void StepCreateRoom();
  void StepJoinRoom();
  void StepInRoom();
  void StepWaitMatch();
  void StepMatch();
  void StepResults();
  void RecordMatch();
  void WatchTheEnd();
  // Back to the room list after a create or join that did not take; false past the tries.
  bool TryRoomAgain(const std::string& why);
  // The room as this device's member sees it; null outside a room.
  const JoinedRoom* Room() const;
  std::string LocalTeam() const;
  // Whether the room panel's list of that team takes nobody more.
  bool TeamFull(const std::string& team) const;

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
  bool shopClosed_ = false;     // this visit's shopping is over (the gold ran out)
  bool goldTried_ = false;      // the run's gold pack has been asked for
  bool goldTapped_ = false, goldConfirmed_ = false, goldAnswered_ = false;
  std::int32_t goldBefore_ = 0;

  std::optional<LevelId> target_;
  std::string targetName_;
  std::unique_ptr<LevelPilot> pilot_;
  Ref<SceneObject> complete_, incomplete_;
  double levelGameStart_ = 0;
  std::chrono::steady_clock::time_point levelWallStart_;
  bool wonLast_ = false;

  // Multiplayer.
  std::vector<MatchReport> matchReports_;
  std::function<void(const MatchReport&)> onMatchReport_;
  std::unique_ptr<MatchPilot> matchPilot_;
  Random random_;               // the bot's own choices (how long it waits alone in a default room, each match's pilot)
  double lookingSince_ = -1;    // unscaled time since it has looked for a default room's match; -1: not looking
  int roomsTried_ = 0;          // the default rooms it has been in while looking
  std::string lastRoom_;
  double aloneSince_ = -1;      // unscaled time since it has been alone in a default room; -1: not alone
  double aloneFor_ = 0;         // how long it waits so before it looks for another
  int roomTries_ = 0;
  int createStep_ = 0;
  double teamTapAt_ = -1e9;     // unscaled time of the last team button tap
  std::string membersSeen_;     // the members and their teams, as last seen by the host
  double membersSince_ = 0;     // unscaled time since they have stood so
  MatchReport match_;           // the match being played: room, mode, team
  int membersAtDeath_ = 0;      // in the room when the member's avatar died; 0 before
  double matchGameStart_ = 0;
  std::chrono::steady_clock::time_point matchWallStart_;
};

}  // namespace brakmoor
