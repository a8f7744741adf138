/*
 * Plays the game through its own screens as a state machine: each Step runs the current phase
 * once, and a phase makes at most one menu tap before it looks at the screen again. A round goes
 * from the ready menu through the shop to the mode's page, the chapter card and the level, then to
 * its result and back to the menu, where Quit ends the run after enough rounds. Multiplayer leaves
 * this path after the shop. A refused tap leaves the phase as it is, so the next step tries again
 * until TimedOut gives up; Enter restarts the clock that this is measured by.
 */
#include "bot/bot.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <span>

#include "bot/scene_reading.h"
#include "menu/menu_tables.h"
#include "menu/player_inventory_ui.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/log.h"
#include "platform/scene_loader.h"
#include "platform/ui/graphic.h"
#include "platform/ui/input.h"
#include "platform/world.h"
#include "state/game_manager.h"

namespace brakmoor {
namespace {

// The bot's finger in the menus, apart from the pointers a pilot holds in a level.
constexpr int kMenuPointer = 9;
// MenuReady and WhyNotReady tell the menu from other scenes by this index, not by the scene's
// name.
constexpr int kMainMenuBuildIndex = 1;
// The consumables the pilots use, by the store's button argument: medicine kit, knife,
// grenade, and in a match the bazooka as well.
constexpr std::array<int, 3> kLevelConsumables = {0, 1, 2};
constexpr std::array<int, 4> kMatchConsumables = {0, 1, 2, 3};
// The store's gold pack a match bot buys when it cannot pay for what it lacks, and how long
// the purchase may take before it plays without.
constexpr int kGoldPack = 0;
// Works only while options_.menuStepSeconds is longer: Step tests the phase's own limit first, and
// running into that one fails the whole run instead of playing on.
constexpr double kGoldSeconds = 15;

using bot::Descendant;
using bot::Shown;

// The bot's generator and the device's are seeded alike: this keeps the bot's draws apart
// from the device's instead of repeating them.
constexpr std::uint64_t kOwnStream = 0x9E3779B97F4A7C15ull;

// Also the prefix of the mode's object names, as in CampaignPanel, CampaignChapter2 and
// CampaignRight.
std::string ModeName(Bot::Mode mode) { return mode == Bot::Mode::Survival ? "Survival" : "Campaign"; }

std::vector<bool>& Unlocks(GameManager& hub, const LevelId& id, int chapter) {
  return id.survival ? hub.SurvivalUnlocks(chapter) : hub.CampaignUnlocks(chapter);
}

bool Unlocked(GameManager& hub, const LevelId& id, int chapter, int level) {
  const std::vector<bool>& u = Unlocks(hub, id, chapter);
  // Levels count from 1 and the flags from 0, so level 3 reads u[2] and needs three flags. A level
  // beyond the end of the list counts as locked.
  return level >= 1 && static_cast<std::size_t>(level) <= u.size() && u[static_cast<std::size_t>(level - 1)];
}

// A settled win sets the level's third mission ("kill all enemies" / "survive") and unlocks
// the level after it.
bool Won(GameManager& hub, const LevelId& id) {
  // Either sign of a win is enough. Level 2.3 is won by its own third flag or by 2.4 being
  // unlocked, and 2.6 by its flag or by 3.1. Nothing follows 6.6, so there the flag alone decides.
  ChapterMissions& flags =
      id.survival ? hub.SurvivalChapterMissions(id.chapter) : hub.CampaignChapterMissions(id.chapter);
  if (flags.Flag(id.level, 3)) return true;
  if (id.level < 6) return Unlocked(hub, id, id.chapter, id.level + 1);
  return id.chapter < 6 && Unlocked(hub, id, id.chapter + 1, 1);
}

}  // namespace

Bot::Bot(Device& device, Options options)
    : device_(device), options_(std::move(options)), random_(options_.matchPilot.seed ^ kOwnStream) {
  Enter(Phase::WaitMenu, "the main menu after sign-in");
}

Bot::~Bot() = default;

std::optional<LevelId> Bot::NextLevel(Device& device, Mode mode) {
  DeviceScope scope(device);
  GameManager* hub = GameManager::Instance();
  if (!hub) return std::nullopt;
  std::optional<LevelId> last;
  for (int chapter = 1; chapter <= 6; ++chapter)
    for (int level = 1; level <= 6; ++level) {
      const LevelId id{chapter, level, mode == Mode::Survival};
      SceneObject* lock = Descendant(device.world().FindAny(LevelName(id)), "Lock");
      // A level whose button or lock object is not found is passed over like a locked one.
      if (!lock || lock->activeFlag()) continue;
      if (!Won(*hub, id)) return id;
      last = id;
    }
  return last;
}

// ---- Steps

Bot::Status Bot::Step() {
  if (status_ != Status::Running) return status_;
  DeviceScope scope(device_);
  // Yielded steps skip the time-out test too, but the phase's clock runs on meanwhile.
  if (framesToYield_ > 0) {
    --framesToYield_;
    return status_;
  }
  // Tested before the phase's step, so a phase past its limit fails even if this step would have
  // completed it.
  if (TimedOut()) {
    std::string why = "bot: " + waitingFor_ + ": gave up after " +
                      std::to_string(static_cast<int>(device_.time().unscaledTime - phaseStart_)) + " s";
    if (phase_ == Phase::Playing || phase_ == Phase::Match) {
      const double game = device_.time().time - (phase_ == Phase::Match ? matchGameStart_ : levelGameStart_);
      why = "bot: " + waitingFor_ + (phase_ == Phase::Match ? ": not reached after " : ": not settled after ") +
            std::to_string(static_cast<int>(game)) + " s of game time";
      // TimedOut has two limits for play, and this tells which one was hit. With levelGameSeconds
      // at 300 and menuStepSeconds at 60, a level stopped at 40 s of game time fails once 660
      // unscaled seconds have passed; 40 is within 300, so the message adds the unscaled time.
      if (game <= (phase_ == Phase::Match ? options_.matchGameSeconds : options_.levelGameSeconds))  // time stood still (paused, or offline)
        why += " in " + std::to_string(static_cast<int>(device_.time().unscaledTime - phaseStart_)) + " s";
    }
    // The last refusal since the phase began. A later tap that succeeds does not clear it, so it
    // may be older than the last step.
    if (!lastWhy_.empty()) why += " (last try: " + lastWhy_ + ")";
    Fail(why);
    return status_;
  }
  switch (phase_) {
    case Phase::WaitMenu: StepWaitMenu(); break;
    case Phase::Shop: StepShop(); break;
    case Phase::WaitPurchase: StepWaitPurchase(); break;
    case Phase::BuyGold: StepBuyGold(); break;
    case Phase::OpenModePage: StepOpenModePage(); break;
    case Phase::PageCards: StepPageCards(); break;
    case Phase::TapLevel: StepTapLevel(); break;
    case Phase::WaitLevel: StepWaitLevel(); break;
    case Phase::Playing: StepPlaying(); break;
    case Phase::LeaveLevel: StepLeaveLevel(); break;
    case Phase::OpenMultiplayer: StepOpenMultiplayer(); break;
    case Phase::FindRoom: StepFindRoom(); break;
    case Phase::CreateRoom: StepCreateRoom(); break;
    case Phase::JoinRoom: StepJoinRoom(); break;
    case Phase::InRoom: StepInRoom(); break;
    case Phase::WaitMatch: StepWaitMatch(); break;
    case Phase::Match: StepMatch(); break;
    case Phase::Results: StepResults(); break;
    case Phase::Done: break;
  }
  return status_;
}

// The only place where a phase begins. Entering the same phase again, as the shop does after each
// purchase, gives it a fresh time allowance, and clearing lastWhy_ keeps one phase's refusals out
// of another's message.
void Bot::Enter(Phase phase, std::string waitingFor) {
  phase_ = phase;
  waitingFor_ = std::move(waitingFor);
  phaseStart_ = device_.time().unscaledTime;
  lastWhy_.clear();
}

// Ends the run for good: phase_ stays where it was, and it is status_ that makes later steps
// return at once. The pilots go too, so a caller must not use them afterwards.
bool Bot::Fail(const std::string& why) {
  status_ = Status::Failed;
  error_ = why;
  pilot_.reset();
  matchPilot_.reset();
  device_.log().Error(why);
  return false;
}

bool Bot::TimedOut() const {
  const double waited = device_.time().unscaledTime - phaseStart_;
  switch (phase_) {
    case Phase::Done: return false;
    case Phase::Playing:
      // Game time, and unscaled time as well in case time stands still for good.
      return device_.time().time - levelGameStart_ > options_.levelGameSeconds ||
             waited > 2 * options_.levelGameSeconds + options_.menuStepSeconds;
    case Phase::WaitMenu:
      // The first wait includes start-up and sign-in and has its own limit; once a level or match
      // is reported, the menu is only a return from play.
      return waited > (reports_.empty() && matchReports_.empty() ? options_.startSeconds : options_.menuStepSeconds);
    case Phase::InRoom:
    case Phase::WaitMatch: return waited > options_.roomSeconds;
    case Phase::Match:
      return device_.time().time - matchGameStart_ > options_.matchGameSeconds ||
             waited > 2 * options_.matchGameSeconds + options_.menuStepSeconds;
    default: return waited > options_.menuStepSeconds;
  }
}

// True means that the input took the tap, not that the menu acted on it, so callers look for the
// effect in a later step. A null object is allowed, which lets them pass a lookup's result
// straight in.
bool Bot::Tap(SceneObject* object, const std::string& name) {
  if (!object) {
    lastWhy_ = name + ": not on screen";
    return false;
  }
  std::string why;
  if (!device_.Subsystem<Input>().Tap(*object, &why, kMenuPointer)) {
    lastWhy_ = name + ": " + why;
    return false;
  }
  return true;
}

SceneObject* Bot::Active(const std::string& path) const { return device_.world().Find(path); }

// Ready takes all of it: the menu scene active with no load under way, the statistics read, the
// inventory interface started, and no loading screen on top.
bool Bot::MenuReady() const {
  SceneLoader& scenes = device_.scenes();
  if (scenes.activeBuildIndex() != kMainMenuBuildIndex || scenes.loading()) return false;
  const GameManager* hub = GameManager::Instance();
  const auto* ui = device_.world().FindFirstInWorld<PlayerInventoryUI>();
  // The menu has started once its first frame after the statistics ran (the equipment check).
  if (!hub || hub->GettingData || !ui || !ui->makeStartupConnection) return false;
  return !Active("LoaderScreen") && !Active("PurchaseLoader") && !Active("LoadScreen");
}

// Notices that cover the menu and ask for a tap: the rate prompt (later), not enough gold
// and the multiplayer notice (okay). True when one was tapped this step.
bool Bot::DismissNotices() {
  const std::pair<const char*, const char*> notices[] = {
      {"RateAppDisplay", "LaterButton"}, {"NotEnoughGold", "OkayButton"}, {"MultiplayerNotification", "OkayButton"}};
  for (const auto& [notice, button] : notices)
    if (SceneObject* shown = Active(notice)) {
      Tap(Descendant(shown, button), std::string(notice) + "/" + button);
      // Given even when the tap was refused: the notice still covers the menu, so the caller must
      // do nothing else in this step, and the next one tries again.
      return true;
    }
  return false;
}

// What stands between the player and the menu now, as the screen shows it.
std::string Bot::WhyNotReady() const {
  const auto says = [this](const char* screen, const char* labelName) -> std::string {
    SceneObject* shown = Active(screen);
    SceneObject* o = shown ? Descendant(shown, labelName) : nullptr;
    const auto* label = o ? o->FindComponent<Label>() : nullptr;
    if (!label || !Shown(o) || label->text.empty()) return "";
    std::string text;  // on one line
    // A line break becomes one space, and none at the start or after a space: a break, "No", two
    // breaks and "network" come out as "No network".
    for (char c : label->text)
      if (c != '\n' || (!text.empty() && text.back() != ' ')) text += c == '\n' ? ' ' : c;
    return std::string(screen) + " says \"" + text + "\"";
  };
  SceneLoader& scenes = device_.scenes();
  if (scenes.activeBuildIndex() != kMainMenuBuildIndex) {
    for (const auto& [screen, label] : {std::pair{"VersionCheckScreen", "Message"}, std::pair{"LoginScreen", "ErrorMessage"}})
      if (std::string text = says(screen, label); !text.empty()) return "scene " + scenes.activeSceneName() + ", " + text;
    return "scene " + scenes.activeSceneName();
  }
  for (const char* cover : {"LoaderScreen", "PurchaseLoader", "LoadScreen"})
    if (Active(cover)) return std::string(cover) + " shown";
  // What is left once the scene and the covers are ruled out; it also stands for a scene still
  // loading and for a missing hub or inventory interface.
  return "the statistics not read yet";
}

void Bot::StepWaitMenu() {
  if (!MenuReady()) {
    lastWhy_ = WhyNotReady();
    return;
  }
  // Asked before the shop, so nothing is bought after the last round.
  if (options_.mode == Mode::Multiplayer ? Quit(matchReports_.size(), "matches") : Quit(reports_.size(), "levels"))
    return;
  // Reset here and not in the shop, which is entered again after each purchase and would otherwise
  // never use up its allowance.
  purchasesThisVisit_ = 0;
  shopClosed_ = false;
  Enter(Phase::Shop, "the consumable store");
}

// After the asked number of levels or matches: quits from the ready menu, so that the sends
// of the last one have been answered.
bool Bot::Quit(std::size_t played, const char* what) {
  // With zero asked for, 0 < 0 is false and the bot quits at the first ready menu.
  if (static_cast<int>(played) < (options_.mode == Mode::Multiplayer ? options_.matches : options_.levels)) return false;
  device_.log().Info("bot: " + std::to_string(played) + " " + what + " played, quitting");
  device_.app().Quit();
  status_ = Status::Finished;
  Enter(Phase::Done, "");
  return true;
}

// Decides afresh in each step from what the hub holds now, so opening the panel, buying and
// closing are spread over several steps with no record of how far it got.
void Bot::StepShop() {
  if (DismissNotices()) return;
  GameManager* hub = GameManager::Instance();
  SceneObject* panel = Active("ConsumablePanel");
  std::optional<int> item;
  bool lacking = false;  // an item it holds none of and cannot pay for
  if (hub && options_.buyConsumables && !shopClosed_) {
    // The affordable item the player holds fewest of: one of each it lacks, then as many as
    // the visit allows.
    const bool match = options_.mode == Mode::Multiplayer;
    const std::span<const int> wanted =
        match ? std::span<const int>(kMatchConsumables) : std::span<const int>(kLevelConsumables);
    for (int i : wanted) {
      const menu::Consumable& c = menu::Consumables()[static_cast<std::size_t>(i)];
      const std::int32_t price = hub->*c.price;
      // Items without a price are left out. Once the allowance is spent, only an item held at zero
      // may still be bought, so the visit can exceed purchasesPerVisit to get one of each.
      if (price <= 0 || (purchasesThisVisit_ >= options_.purchasesPerVisit && hub->*c.amount > 0)) continue;
      if (hub->GoldAmount < price) {
        // Remembered while the search goes on, as a later item may still be affordable.
        lacking = lacking || hub->*c.amount <= 0;
        continue;
      }
      // Strictly fewer, so a tie goes to the earlier item. With two purchases allowed, enough gold
      // and 0 kits, 1 knife and 3 grenades, it buys a kit, then another kit on the tie at 1, and
      // stops.
      if (!item || hub->*c.amount < hub->*menu::Consumables()[static_cast<std::size_t>(*item)].amount) item = i;
    }
    if (!item && lacking && match && options_.buyGold && !goldTried_) {
      // Set before the attempt, so that coming back without gold leads on to play and not into the
      // same purchase again.
      goldTried_ = true;
      goldTapped_ = goldConfirmed_ = goldAnswered_ = false;
      goldBefore_ = hub->GoldAmount;
      Enter(Phase::BuyGold, "a gold pack from the store");
      return;
    }
  }
  // Nothing to buy: closes the consumable panel, then the store, one a step, and moves on once
  // neither is open.
  if (!item) {
    for (const char* name : {"ConsumablePanel", "StorePanel"})
      if (SceneObject* open = Active(name)) {
        Tap(Descendant(open, "CloseButton"), std::string(name) + "/CloseButton");
        return;
      }
    if (options_.mode == Mode::Multiplayer)
      Enter(Phase::OpenMultiplayer, "the multiplayer page");
    else
      Enter(Phase::OpenModePage, "the " + ModeName(options_.mode) + " panel");
    return;
  }
  if (!panel) {
    Tap(Active("ConsumableTab"), "ConsumableTab");
    return;
  }
  const menu::Consumable& c = menu::Consumables()[static_cast<std::size_t>(*item)];
  const std::string button = std::string(c.name) + "Buy";
  if (!Tap(Descendant(panel, button), "ConsumablePanel/" + button)) return;
  // The count held before the purchase is what StepWaitPurchase compares with; the gold is only
  // for its log line. The allowance is used up by the tap, whether or not the item arrives.
  purchase_ = Purchase{*item, hub->*c.amount, hub->GoldAmount};
  ++purchasesThisVisit_;
  Enter(Phase::WaitPurchase, std::string("the purchase of a ") + c.name);
}

void Bot::StepWaitPurchase() {
  GameManager* hub = GameManager::Instance();
  if (!hub || !purchase_) return;
  if (Active("NotEnoughGold")) {  // the price was more than the gold after all: stop shopping
    // Keeps the shop from choosing the same item again on this visit. The notice itself is left
    // open here; StepShop dismisses it first.
    shopClosed_ = true;
    purchase_.reset();
    Enter(Phase::Shop, "the consumable store");
    return;
  }
  const menu::Consumable& c = menu::Consumables()[static_cast<std::size_t>(purchase_->item)];
  // Done only when the store is idle, its loader is gone and the count has risen. A purchase that
  // never raises the count runs into the phase's time-out, which fails the bot.
  if (hub->purchasing || Active("PurchaseLoader") || hub->*c.amount <= purchase_->count) return;
  device_.log().Info(std::string("bot: bought a ") + c.name + " (" + std::to_string(purchase_->gold) + " gold before, " +
                     std::to_string(hub->GoldAmount) + " after)");
  purchase_.reset();
  Enter(Phase::Shop, "the consumable store");
}

// A gold pack through the store's confirm dialog; without the gold a while later (a store
// that refuses, or none) the bot plays on without consumables.
void Bot::StepBuyGold() {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  // Looked at before refusal and time limit, so gold that has arrived counts even when it comes
  // late. The shop then spends it.
  if (hub->GoldAmount > goldBefore_ && !hub->purchasing && !Active("PurchaseLoader")) {
    device_.log().Info("bot: bought a gold pack (" + std::to_string(goldBefore_) + " gold before, " +
                       std::to_string(hub->GoldAmount) + " after)");
    Enter(Phase::Shop, "the consumable store");
    return;
  }
  // Remembers that the store was seen at work after the confirmation. Without it, an idle store in
  // the step right after the tap would pass for a refusal; a refusal is the store busy once and
  // then idle with no more gold.
  if (goldConfirmed_ && (hub->purchasing || hub->GettingData)) goldAnswered_ = true;
  const bool refused = goldAnswered_ && !hub->purchasing && !hub->GettingData;  // answered, and no gold came
  if (refused || device_.time().unscaledTime - phaseStart_ > kGoldSeconds) {
    const std::string why = lastWhy_.empty() ? "" : " (" + lastWhy_ + ")";
    device_.log().Info(refused ? std::string("bot: the gold pack was not credited; playing without consumables")
                               : "bot: no gold pack after " + std::to_string(static_cast<int>(kGoldSeconds)) +
                                     " s; playing without consumables" + why);
    Enter(Phase::Shop, "the consumable store");
    return;
  }
  if (SceneObject* confirm = Active("LocalStoreConfirm")) {
    // Keeps an earlier success if a repeated tap on the dialog is refused.
    goldConfirmed_ = Tap(confirm, "LocalStoreConfirm") || goldConfirmed_;
    return;
  }
  // Once the pack's button has taken a tap, only the dialog or the result is awaited; another tap
  // could order a second pack.
  if (goldTapped_ || DismissNotices()) return;
  const std::string pack = "Pack" + std::to_string(kGoldPack) + "Buy";
  if (SceneObject* store = Active("StorePanel")) {
    goldTapped_ = Tap(Descendant(store, pack), "StorePanel/" + pack);
    return;
  }
  Tap(Active("StoreTab"), "StoreTab");
}

// Looks for the innermost screen first and otherwise taps one level further out, so it can take
// over from whichever of these screens is open.
void Bot::StepOpenModePage() {
  if (DismissNotices()) return;
  const std::string mode = ModeName(options_.mode);
  if (Active(mode + "Panel")) {
    // Chosen anew for each round, so a level unlocked by the last win is seen.
    target_ = NextLevel(device_, options_.mode);
    if (!target_) {
      Fail("bot: the " + mode + " panel shows no unlocked level");
      return;
    }
    targetName_ = LevelName(*target_);
    Enter(Phase::PageCards, "the chapter card of " + targetName_);
    return;
  }
  if (Active("SinglePlayerPage")) {
    Tap(Active(mode + "Button"), mode + "Button");
    return;
  }
  Tap(Active("SinglePlayerButton"), "SinglePlayerButton");
}

void Bot::StepPageCards() {
  if (DismissNotices()) return;
  const std::string mode = ModeName(options_.mode);
  if (Active(mode + "Chapter" + std::to_string(target_->chapter))) {
    Enter(Phase::TapLevel, "the level button " + targetName_);
    return;
  }
  // Stays 0 when no card is found, which counts as left of any target. For chapter 2, a shown 4
  // taps the Left arrow, and a shown 1 or 0 the Right one.
  int shown = 0;
  for (int chapter = 1; chapter <= 6 && !shown; ++chapter)
    if (Active(mode + "Chapter" + std::to_string(chapter))) shown = chapter;
  const std::string arrow = mode + (shown < target_->chapter ? "Right" : "Left");
  Tap(Active(arrow), arrow);
}

void Bot::StepTapLevel() {
  if (DismissNotices()) return;
  if (!Tap(Active(targetName_), targetName_)) return;
  Enter(Phase::WaitLevel, "the level scene of " + targetName_);
}

void Bot::StepWaitLevel() {
  SceneLoader& scenes = device_.scenes();
  // Caught here because a refused level loads no scene, and the bot would otherwise report only a
  // time-out.
  if (device_.log().Contains("Level Is Locked")) {
    Fail("bot: " + targetName_ + " is locked, though its button showed no lock");
    return;
  }
  if (scenes.loading() || scenes.activeSceneName() != LevelSceneName(targetName_)) return;
  World& world = device_.world();
  SceneObject* ui = world.FindAny("LevelUI");
  // Looked up once and kept, for StepPlaying to watch and StepLeaveLevel to tap in. Their absence
  // has to fail now: a missing panel would later look just like a level not yet decided.
  complete_ = Ref<SceneObject>(ui ? Descendant(ui, "LevelComplete") : world.FindAny("LevelComplete"));
  incomplete_ = Ref<SceneObject>(ui ? Descendant(ui, "LevelInComplete") : world.FindAny("LevelInComplete"));
  if (!complete_ || !incomplete_) {
    Fail("bot: the scene " + scenes.activeSceneName() + " has no result panels (LevelComplete, LevelInComplete)");
    return;
  }
  pilot_ = std::make_unique<LevelPilot>(device_, options_.pilot);
  // Both clocks start once the level scene is active, so loading counts neither in the report nor
  // against the level's limit.
  levelGameStart_ = device_.time().time;
  levelWallStart_ = std::chrono::steady_clock::now();
  Enter(Phase::Playing, "the result of " + targetName_);
}

void Bot::StepPlaying() {
  // The result comes before the pilot's step, so the pilot makes no move in a level already
  // settled. RecordResult destroys the pilot, so nothing here may use it afterwards.
  if (Shown(complete_.get())) return RecordResult(true);
  if (Shown(incomplete_.get())) return RecordResult(false);
  // A paused level holds time: play on.
  if (SceneObject* paused = Active("PausePanel")) {
    Tap(Descendant(paused, "ResumeButton"), "PausePanel/ResumeButton");
    return;
  }
  pilot_->Step();
}

void Bot::RecordResult(bool won) {
  pilot_.reset();
  GameManager* hub = GameManager::Instance();
  LevelReport r;
  r.level = targetName_;
  r.won = won;
  if (won) {
    for (int m = 1; m <= 3; ++m)
      if (Shown(Descendant(complete_.get(), "Mission" + std::to_string(m) + "Logo"))) r.missions.push_back(m);
    // The number is read off the label's text: from_chars takes the leading digits, so "25 x"
    // gives 25, and a text that starts with no number leaves the report's initial value.
    if (SceneObject* silver = Descendant(complete_.get(), "SilverAmount"))
      if (auto* label = silver->FindComponent<Label>())
        std::from_chars(label->text.data(), label->text.data() + label->text.size(), r.diamonds);
  }
  if (hub) r.kills = hub->KillsInTheScene, r.headshots = hub->headShotInTheScene;
  r.gameSeconds = device_.time().time - levelGameStart_;
  r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - levelWallStart_).count();
  // Quit counts these reports, and TimedOut uses them to tell the first menu wait from later ones,
  // so the level must be in the list before the menu is reached.
  reports_.push_back(r);
  device_.log().Info("bot: " + ReportLine(r));
  if (onReport_) onReport_(reports_.back());
  // Tells StepLeaveLevel which of the two result panels holds the button to tap.
  wonLast_ = won;
  Enter(Phase::LeaveLevel, "the main menu from the result of " + targetName_);
}

void Bot::StepLeaveLevel() {
  // A load under way is the sign that the tap worked; until then the button is tapped again in
  // each step.
  if (device_.scenes().loading()) {
    Enter(Phase::WaitMenu, "the main menu after " + targetName_);
    return;
  }
  SceneObject* panel = (wonLast_ ? complete_ : incomplete_).get();
  Tap(Descendant(panel, "MainMenuButton"), (wonLast_ ? "LevelComplete" : "LevelInComplete") + std::string("/MainMenuButton"));
}

}  // namespace brakmoor
