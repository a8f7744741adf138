/*
 * Carries a member through the match from full health to the results. Hits arrive as remote calls
 * in TakeDamage, while OnFrame watches for a win; both ways end in OnPlayerDied, which switches
 * the controls off, writes the figures and schedules LeaveRoom. The counters live in the game hub
 * and may still grow during that delay, so the totals from the match's end are kept in sent_ and
 * LeaveRoom sends the sums again if a counter has moved. Three flags keep the steps from
 * repeating: assigned, winAssigned and leaving_.
 */
#include "multiplayer/match/multi_player_health.h"

#include <algorithm>
#include <optional>

#include "combat/player/hit_marker.h"
#include "combat/player/hurt_indicator.h"
#include "multiplayer/constant_string.h"
#include "multiplayer/match/multi_player_animation.h"
#include "multiplayer/match/multi_player_movement.h"
#include "multiplayer/match/room_members.h"
#include "multiplayer/player_room_manager.h"
#include "platform/clients/match_rules.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "platform/sequence.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "platform/world.h"
#include "state/game_manager.h"
#include "state/statistic_families.h"

namespace brakmoor {
namespace {

RoomClient* Rooms() { return Device::Current().FindSubsystem<RoomClient>(); }

void Show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

// Never ends by itself. A second without a hub is simply not counted.
Sequence CountPlayingSeconds() {
  for (;;) {
    co_await WaitSeconds(1);
    if (GameManager* hub = GameManager::Instance()) hub->PlayingSec = AddToStatistic(hub->PlayingSec, 1);
  }
}

}  // namespace

// The hit and kill names come from the match rules, and TakeDamage sends the kill under that same
// name. OnWin, LeaveRoom, DeactivateBloodScreen and HideStatus are listed because CallLater is
// given them by name; renaming one means changing both places.
const CallTable* MultiPlayerHealth::calls() const {
  using H = MultiPlayerHealth;
  static const CallTable table({
      CallTable::Entry(ShippedMatchRules().hitCall, &H::TakeDamage),
      CallTable::Entry(ShippedMatchRules().killCall, &H::CountKill),
      CallTable::Entry("PlayerInGameStatus", &H::PlayerInGameStatus),
      CallTable::Entry("OnHealthHealing", &H::OnHealthHealing),
      CallTable::Entry("OnWin", &H::OnWin),
      CallTable::Entry("LeaveRoom", &H::LeaveRoom),
      CallTable::Entry("DeactivateBloodScreen", &H::DeactivateBloodScreen),
      CallTable::Entry("HideStatus", &H::HideStatus),
  });
  return &table;
}

bool MultiPlayerHealth::Owned() const { return OwnedHere(sceneObject()); }

void MultiPlayerHealth::OnEnabled() {
  if (RoomClient* client = Rooms()) client->Subscribe(*this, *this);
}

void MultiPlayerHealth::OnDisabled() {
  if (RoomClient* client = Rooms()) client->Unsubscribe(*this);
}

// Code 0 is the event TakeDamage sends with the lowered ranking count. It is only logged here.
void MultiPlayerHealth::OnRoomEvent(const RoomEvent& event) {
  if (event.code != 0 || event.content.empty()) return;
  log().Info("OnEvent " + std::to_string(event.content[0]));
}

void MultiPlayerHealth::OnStart() {
  ShowBar();
  if (PlayerRoomManager* manager = PlayerRoomManager::Instance(); manager && !PlayerStatusText)
    PlayerStatusText = manager->PlayerStatusText;
  // Everything below belongs to the local member: the hub's figures, the loading screen and the
  // clock must not be touched by the other avatars' copies.
  if (!Owned()) return;
  GameManager* hub = GameManager::Instance();
  PlayerRoomManager* manager = PlayerRoomManager::Instance();
  if (hub && manager) hub->rankInTheScene = manager->RankingPlayer;
  if (manager) {
    LoadingScreen = manager->LoadingScreen;
    slider = manager->slider;
  }
  Show(LoadingScreen, false);
  // Cleared before the counting starts, so the seconds of an earlier match are not carried over.
  if (hub) hub->PlayingSec = 0;
  StartSequence(CountPlayingSeconds());
  if (RoomClient* client = Rooms(); client && client->ThisRoom()) {
    // These stay empty without a room. WinHolds and OnWin compare playerMode, and an empty one
    // matches none of the modes.
    TeamName = StringProperty(client->LocalMemberProperties(), ConstantString::TeamKey);
    Map = StringProperty(client->ThisRoom()->properties, ConstantString::CustomRoomModeKey);
    playerMode = StringProperty(client->ThisRoom()->properties, ConstantString::PlayerModeKey);
  }
}

void MultiPlayerHealth::ShowBar() {
  // Health may fall below zero on the last hit, hence the clamp: 30 left fills 0.3 of the bar, -10
  // fills none.
  if (healthBar) healthBar->fillAmount = std::clamp(health / kFullHealth, 0.0f, 1.0f);
  // The warning is the member's own: the other avatars' health reaches here by their streams.
  if (hurtIndicator && Owned()) hurtIndicator->ShowHealth(health);
}

namespace {

// Where the member `owner`'s avatar stands in this world, if it is here.
std::optional<Vector3> AvatarPosition(World& world, std::int32_t owner) {
  // The point is raised 1.2 above the avatar's own position. A member whose avatar is gone gives
  // no value, and the hurt indicator is still told of the hit.
  for (const MultiPlayerHealth* avatar : world.FindAllInWorld<MultiPlayerHealth>())
    if (OwnerOf(avatar->sceneObject()) == owner) return avatar->transform().position() + Vector3{0, 1.2f, 0};
  return std::nullopt;
}

}  // namespace

// Default rooms and SOLO rooms: the member is the last one in the room. Team rooms: at most
// one opponent is left.
bool MultiPlayerHealth::WinHolds() const {
  RoomClient* client = Rooms();
  const JoinedRoom* room = client ? client->ThisRoom() : nullptr;
  if (!room) return false;
  const bool defaultRoom = room->properties.contains(ConstantString::DefaultRoomProperty);
  const bool customRoom = room->properties.contains(ConstantString::CustomRoomModeKey);
  if (defaultRoom || (customRoom && playerMode == ConstantString::Solo)) return room->members.size() < 2;
  if (!customRoom || (playerMode != ConstantString::Duo && playerMode != ConstantString::Squad)) return false;
  // Members without a team are not counted. If the local TeamName is empty, every member that has
  // a team counts as an opponent.
  std::size_t opponents = 0;
  for (const RoomMember& m : room->members) {
    const auto team = StringProperty(m.properties, ConstantString::TeamKey);
    if (team && team != TeamName) ++opponents;
  }
  return opponents <= 1;
}

// The condition stays true frame after frame, so the pending test is what keeps OnWin from being
// scheduled again on each of them.
void MultiPlayerHealth::OnFrame() {
  ShowBar();
  if (!Owned() || playerDied || winAssigned || IsCallPending("OnWin")) return;
  if (!WinHolds()) return;
  log().Info("You Win");
  CallLater("OnWin", kWinDelay);
}

// The state is tested again because the member may have died during the delay. The flag and the
// rank must be set before OnPlayerDied, since WriteMatchResult reads both to add the win and the
// rank.
void MultiPlayerHealth::OnWin() {
  RoomClient* client = Rooms();
  const JoinedRoom* room = client ? client->ThisRoom() : nullptr;
  GameManager* hub = GameManager::Instance();
  if (!room || !hub || winAssigned || playerDied) return;
  const bool defaultRoom = room->properties.contains(ConstantString::DefaultRoomProperty);
  const bool anyMode = playerMode == ConstantString::Solo || playerMode == ConstantString::Duo ||
                       playerMode == ConstantString::Squad;
  if (!defaultRoom && !(room->properties.contains(ConstantString::CustomRoomModeKey) && anyMode)) return;
  winAssigned = true;
  hub->rankInTheScene = 1;
  OnPlayerDied();  // the win goes out with the match's figures, just before them
}

// The number in info is the attacker's member number: it finds the attacker's avatar, addresses
// the kill call and names the killer in the notice. Health of exactly 0 is a death: from 100, hits
// of 35 leave 65, then 30, then -5, and the third one kills.
void MultiPlayerHealth::TakeDamage(float damage, std::string, std::int32_t info) {
  // A dead avatar takes no more hits: each death is one kill and one place lost.
  if (playerDied || winAssigned) return;
  ActivateBloodScreen(true);
  CallLater("DeactivateBloodScreen", kBloodSeconds);
  if (hurtIndicator) hurtIndicator->Hurt(AvatarPosition(world(), info));
  health -= damage;
  ShowBar();
  if (health > 0) return;
  RoomClient* client = Rooms();
  if (client) {
    client->RemoteCall(sceneObject(), ShippedMatchRules().killCall, CallTarget::OneMember, {}, info);
    client->RemoteCall(sceneObject(), "PlayerInGameStatus", CallTarget::AllMembers,
                       {MemberName(info) + " Killed To " + LocalMemberName()});
  }
  playerDied = true;
  if (playerAnimation) playerAnimation->Death();
  OnPlayerDied();
  GameManager* hub = GameManager::Instance();
  PlayerRoomManager* manager = PlayerRoomManager::Instance();
  if (!hub || !manager) return;
  hub->rankInTheScene = manager->RankingPlayer;
  // With a count of 5 the hub's rank is 5 and the event carries 4. The test keeps the count from
  // going below 0.
  if (manager->RankingPlayer > 0) --manager->RankingPlayer;
  if (client)
    client->SendRoomEvent(0, {manager->RankingPlayer}, EventAudience::AllMembers, EventKeeping::KeptInRoomCache,
                          false);
  log().Info("HealthMethod " + std::to_string(manager->RankingPlayer));
}

// Runs on the killer's device, to which alone TakeDamage addresses it. A kill that arrives after
// the member's own death but before it leaves still counts, and LeaveRoom sends it; after that the
// counters must stand still.
void MultiPlayerHealth::CountKill() {
  if (LocalFiguresFinal()) return;
  if (GameManager* hub = GameManager::Instance()) hub->MulKillsInTheScene = AddToStatistic(hub->MulKillsInTheScene, 1);
  HitMarker::RaiseIn(world(), HitKind::Kill);
}

void MultiPlayerHealth::PlayerInGameStatus(std::string status) {
  if (!PlayerStatusText) return;
  // The match's own notice is hidden by the match, after its time even if this avatar has gone.
  if (PlayerRoomManager* manager = PlayerRoomManager::Instance(); manager && manager->PlayerStatusText == PlayerStatusText) {
    manager->ShowStatus(std::move(status), kStatusSeconds);
    return;
  }
  PlayerStatusText->sceneObject().SetActive(true);
  PlayerStatusText->text = std::move(status);
  // The earlier hide is dropped so that a new notice gets its full time: one shown 4 s after
  // another goes at 9 s, not at 5 s.
  CancelCallLater("HideStatus");
  CallLater("HideStatus", kStatusSeconds);
}

void MultiPlayerHealth::HideStatus() {
  if (PlayerStatusText) PlayerStatusText->sceneObject().SetActive(false);
}

// The member's match ends here: its controls go, its figures are sent at once (a connection
// lost in the next seconds loses none of them) and it leaves 3 s later.
void MultiPlayerHealth::OnPlayerDied() {
  if (!Owned()) return;
  if (!assigned) {
    assigned = true;
    Show(gamePlayUI, false);
    // The four parts are held as plain components, so one loop serves them; unset ones are
    // skipped.
    for (const Ref<Component>* part : {&playerMovement, &playerAttack, &playerUI, &weaponManager})
      if (Component* c = part->get()) c->SetEnabled(false);
    WriteMatchResult();
  }
  // This stands outside the assigned test, so it may be scheduled more than once; leaving_ lets
  // only the first LeaveRoom act.
  CallLater("LeaveRoom", kLeaveDelay);
}

void MultiPlayerHealth::WriteMatchResult() {
  GameManager* hub = GameManager::Instance();
  if (sent_ || !hub) return;
  // The totals must be copied before any setter below changes them, because SendCounts always adds
  // to these copies. Having a value also marks the result as written, so a second call does
  // nothing.
  Sent& s = sent_.emplace();
  s.kills = hub->MulKillsInTheScene;
  s.damage = hub->damageInTheScene;
  s.headshots = hub->MulHeadshotInTheScene;
  s.totalKills = hub->MulKills;
  s.totalDamage = hub->MulDamage;
  s.totalHeadshots = hub->MulHeadshots;
  s.diamonds = hub->DiamondAmount;
  if (winAssigned) hub->SetMulWins(AddToStatistic(hub->MulWins, 1));
  hub->SetMulRank(AddToStatistic(hub->MulRank, hub->rankInTheScene));
  hub->SetMulMatches(AddToStatistic(hub->MulMatches, 1));
  SendCounts(*hub);
  // What is left of the match's supplies becomes the stored amount; medicineInitialize, for one,
  // drops by one with each heal.
  hub->SetMedicineAmount(hub->medicineInitialize);
  hub->SetKnifeAmount(hub->knifeInitialize);
  hub->SetGrenadeAmount(hub->grenadeInitialize);
  hub->SetBazookaAmount(hub->bazookaInitialize);
}

// The counted figures and their diamonds, from the totals as they stood when the match ended
// for this member: sent then, and sent again if a kill or a hit was credited in the seconds
// before it left (a trade of shots, a call still on its way).
void MultiPlayerHealth::SendCounts(GameManager& hub) {
  // Needs sent_ to be set. Adding to the kept totals makes a repeat harmless: with 40 kills before
  // the match and 3 in it the total is 43, and one late kill makes it 44, where adding to the
  // current total would give 47.
  const Sent& s = *sent_;
  hub.SetMulDamage(AddToStatistic(s.totalDamage, hub.damageInTheScene));
  hub.SetMulHeadshot(AddToStatistic(s.totalHeadshots, hub.MulHeadshotInTheScene));
  hub.SetMulKills(AddToStatistic(s.totalKills, hub.MulKillsInTheScene));
  hub.SetDiamondAmount(AddToStatistic(s.diamonds, Reward(hub)));
}

std::int64_t MultiPlayerHealth::Reward(const GameManager& hub) {
  // Three kills, 250 damage and one headshot earn 2 * 254 = 508. The first term is widened so that
  // the sum is done in 64 bits.
  return 2 * (std::int64_t{hub.MulKillsInTheScene} + hub.damageInTheScene + hub.MulHeadshotInTheScene);
}

// Asks the local member's own avatar, whichever avatar received the call. Without a local avatar
// the answer is false and counting goes on.
bool MultiPlayerHealth::LocalFiguresFinal() {
  const MultiPlayerMovement* own = MultiPlayerMovement::LocalPlayerInstance();
  const MultiPlayerHealth* health = own ? own->sceneObject().FindComponent<MultiPlayerHealth>() : nullptr;
  return health && health->leaving_;
}

void MultiPlayerHealth::LeaveRoom() {
  if (leaving_) return;
  leaving_ = true;
  GameManager* hub = GameManager::Instance();
  // Any of the three counters differing from its copy means a late credit, and the sums go out
  // again before the room is left.
  if (hub && sent_ &&
      (hub->MulKillsInTheScene != sent_->kills || hub->damageInTheScene != sent_->damage ||
       hub->MulHeadshotInTheScene != sent_->headshots))
    SendCounts(*hub);
  if (PlayerRoomManager* manager = PlayerRoomManager::Instance()) manager->LeaveRoomForResults();
}

void MultiPlayerHealth::OnHealthHealing() {
  GameManager* hub = GameManager::Instance();
  if (!hub || hub->medicineInitialize <= 0) return;
  // A heal from 20 gives 90, and one from 60 stops at 100. At 75 or more no kit is spent.
  if (health < kHealBelow) {
    health = std::min(kFullHealth, health + healingAmount);
    --hub->medicineInitialize;
    if (HealthText) HealthText->text = std::to_string(hub->medicineInitialize);
  } else {
    log().Info("Health is greater than 75");
  }
  ShowBar();
}

void MultiPlayerHealth::ActivateBloodScreen(bool activate) {
  Show(BloodScreen1, activate);
  Show(BloodScreen2, activate);
}

void MultiPlayerHealth::DeactivateBloodScreen() { ActivateBloodScreen(false); }

}  // namespace brakmoor
