// The profile and leaderboard panels: the profile page tabs, the four multiplayer
// leaderboards (requested together, filled and cleared by board, shown by tab), and a
// friend's statistics beside the friend list.

#include "menu/leaderboard.h"
#include "menu/menu_internal.h"
#include "menu/player_inventory_sfx.h"
#include "menu/player_inventory_ui.h"
#include "multiplayer/chat_controller.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/world.h"

namespace brakmoor {
namespace {

using P = PlayerInventoryUI;

// One board: its scene object, its rows' container, the rows on display and the backend
// statistic it ranks; in the order of the board tabs.
struct Board {
  // These are pointers to members of the menu, not objects, so one constant table serves whichever
  // menu is passed in: `ui.*board.rows` is that menu's own map.
  Ref<SceneObject> P::*board;
  Ref<SceneObject> P::*content;
  std::map<std::string, Ref<SceneObject>> P::*rows;
  const char* statistic;
};
// The order must match the enum below and the tabs in `_leaderboardItem`, because all three are
// joined by index alone.
constexpr Board kBoards[] = {
    {&P::killsLeaderboard, &P::KillsLeaderboardContent, &P::killsLeaderboardRows, "MultiplayerKills"},
    {&P::winsLeaderboard, &P::WinsLeaderboardContent, &P::winsLeaderboardRows, "MultiplayerWins"},
    {&P::headshotLeaderboard, &P::HeadshotsLeaderboardContent, &P::headshotLeaderboardRows, "MultiplayerHeadshot"},
    {&P::damageLeaderboard, &P::DamageLeaderboardContent, &P::damageLeaderboardRows, "MultiplayerDamage"},
};
enum { kKills, kWins, kHeadshots, kDamage };

// Asks for one statistic and remembers which board it is for. The answer goes back through the
// menu's OnGet... method for that board, and from there to Fill. If the menu is gone by then, the
// answer is dropped.
void Request(P& ui, int which, const std::string& statisticsName) {
  BackendClient* backend = ui.device().FindSubsystem<BackendClient>();
  if (!backend) return ui.log().Error("Leaderboard: no backend");
  Ref<P> self(ui);
  auto fill = [self, which](const LeaderboardResult& result) {
    if (!self) return;
    switch (which) {
      case kKills:
        return self->OnGetKillsLeadboard(result);
      case kWins:
        return self->OnGetWinsLeadboard(result);
      case kHeadshots:
        return self->OnGetHeadshotsLeadboard(result);
      default:
        return self->OnGetDamageLeadboard(result);
    }
  };
  backend->ReadLeaderboard(
      {statisticsName, 0, 20}, fill,
      [self](const BackendError& e) {
        if (self) self->OnError(e);
      },
      &ui);
}

// A board that came back empty says so (its child "EmptyHint", where the scene gives one).
void ShowEmptyHint(P& ui, int which, bool show) {
  // Does nothing when the board or its hint is absent, so a scene may leave the hint out.
  if (SceneObject* board = (ui.*kBoards[which].board).get())
    if (Transform* hint = board->transform().Find("EmptyHint")) hint->sceneObject().SetActive(show);
}

// Rows are kept by display name; a name met again on the same board (or an empty one) gets
// a key of its own, so every row on display is in the map and goes with the next clear.
std::string KeyFor(const std::map<std::string, Ref<SceneObject>>& rows, const std::string& name, int rank) {
  // If "Ann" stands at ranks 1 and 4, the keys are "Ann" and "Ann#4". The rank differs for each
  // entry of one result, so further namesakes get different suffixes.
  if (!rows.contains(name)) return name;
  return name + "#" + std::to_string(rank);
}

// Adds to the rows already there, so a board has to be cleared before it is filled afresh. Ranks
// are counted from 1 in the order of the result, not read from the entries.
void Fill(P& ui, int which, const LeaderboardResult& result) {
  const Board& board = kBoards[which];
  auto& rows = ui.*board.rows;
  int rank = 1;
  for (const LeaderboardEntry& entry : result.leaderboard) {
    SceneObject* row = ui.world().Spawn(ui.leaderboardRowTemplate);
    // An entry whose row could not be spawned is still logged, stored and counted, so the entries
    // after it keep their right rank.
    if (row) {
      if (SceneObject* content = (ui.*board.content).get()) {
        row->transform().SetParent(&content->transform(), false);
        menu::PlaceInList(*row, *content);
      }
      row->transform().SetLocalScale({1, 1, 1});
      if (auto* line = row->FindComponent<Leaderboard>())
        line->SetLeaderboard(std::to_string(rank), menu::ShownName(entry.displayName, entry.playerId),
                             std::to_string(entry.value));
    }
    ui.log().Info(entry.displayName + ": " + std::to_string(entry.value));
    // KeyFor looks at the map before the subscript adds the new entry, so a name does not clash
    // with itself. The stored Ref is null when the spawn failed, which Clear allows for.
    rows[KeyFor(rows, entry.displayName, rank)] = Ref<SceneObject>(row);
    ++rank;
  }
  // Goes by the map rather than the result: the hint shows only if no entry is on the board at
  // all.
  ShowEmptyHint(ui, which, rows.empty());
}

// Destroys the row objects first, since the map is what leads to them, and then forgets them. The
// hint is hidden as well: a cleared board is waiting for data, which is not the same as an empty
// answer.
void Clear(P& ui, int which) {
  auto& rows = ui.*kBoards[which].rows;
  for (auto& [name, row] : rows)
    if (row) ui.world().Destroy(*row);
  rows.clear();
  ShowEmptyHint(ui, which, false);
}

}  // namespace

void Leaderboard::SetLeaderboard(const std::string& rank, const std::string& name, const std::string& amount) {
  menu::Write(Rank, rank);
  menu::Write(Name, name);
  menu::Write(Amount, amount);
}

void PlayerInventoryUI::OnPlayerStatisticsTabClick(std::int32_t mount) {
  if (inventorySFX) inventorySFX->InsideUI();
  menu::Select(_playerStatisticsItem, mount, tabTextDown, tabTextUp);
}

void PlayerInventoryUI::OnPlayerProfileMultiplayerTabClick(std::int32_t) {}

// Sends four separate requests, whose answers may come in any order; each carries its board's
// index and so fills only that one. Nothing is cleared here, so ClearAllLeaderboards belongs
// before a repeated call.
void PlayerInventoryUI::RequestLeaderboards() {
  GetKillsLeaderboard(kBoards[kKills].statistic);
  GetWinsLeaderboard(kBoards[kWins].statistic);
  GetHeadshotsLeaderboard(kBoards[kHeadshots].statistic);
  GetDamageLeaderboard(kBoards[kDamage].statistic);
}

// In these four the method decides the board and the argument only the statistic asked for, so a
// different name would still land on this board.
void PlayerInventoryUI::GetKillsLeaderboard(std::string statisticsName) { Request(*this, kKills, statisticsName); }
void PlayerInventoryUI::GetWinsLeaderboard(std::string statisticsName) { Request(*this, kWins, statisticsName); }
void PlayerInventoryUI::GetHeadshotsLeaderboard(std::string statisticsName) {
  Request(*this, kHeadshots, statisticsName);
}
void PlayerInventoryUI::GetDamageLeaderboard(std::string statisticsName) { Request(*this, kDamage, statisticsName); }

void PlayerInventoryUI::OnGetKillsLeadboard(const LeaderboardResult& result) { Fill(*this, kKills, result); }
void PlayerInventoryUI::OnGetWinsLeadboard(const LeaderboardResult& result) { Fill(*this, kWins, result); }
void PlayerInventoryUI::OnGetHeadshotsLeadboard(const LeaderboardResult& result) { Fill(*this, kHeadshots, result); }
void PlayerInventoryUI::OnGetDamageLeadboard(const LeaderboardResult& result) { Fill(*this, kDamage, result); }

void PlayerInventoryUI::ClearKillsLeaderboard() { Clear(*this, kKills); }
void PlayerInventoryUI::ClearWinsLeaderboard() { Clear(*this, kWins); }
void PlayerInventoryUI::ClearHeadshotsLeaderboard() { Clear(*this, kHeadshots); }
void PlayerInventoryUI::ClearDamageLeaderboard() { Clear(*this, kDamage); }
void PlayerInventoryUI::ClearAllLeaderboards() {
  ClearKillsLeaderboard();
  ClearWinsLeaderboard();
  ClearHeadshotsLeaderboard();
  ClearDamageLeaderboard();
}

// Shows the given board and then restyles the tabs to match. Tab and board are paired by index,
// but the chosen one is recognised by its scene object's name, so the four boards need different
// names.
void PlayerInventoryUI::ActivateLeaderboardStats(SceneObject& board) {
  if (inventorySFX) inventorySFX->InsideUI();
  ActivateLeaderboardHeaderPanel(board.name());
  for (std::size_t i = 0; i < _leaderboardItem.size(); ++i) {
    // A tab beyond the four boards gets an empty Ref and is drawn unselected. The conditional
    // yields a temporary, which the const reference keeps alive for the rest of the loop body.
    const Ref<SceneObject>& own = i < std::size(kBoards) ? this->*kBoards[i].board : Ref<SceneObject>();
    const bool on = own && own->name() == board.name();
    if (const Ref<Image>& tab = _leaderboardItem[i].image) {
      tab->fillCenter = on;
      menu::Paint(menu::LabelAt(tab->sceneObject(), "Text"), on ? tabTextDown : tabTextUp);
    }
  }
}

// Switches all the boards, not just the chosen one, so at most the boards of that name stay
// visible; an unknown name hides all four.
void PlayerInventoryUI::ActivateLeaderboardHeaderPanel(const std::string& panelNameToBeActivated) {
  for (const Board& b : kBoards)
    if (const Ref<SceneObject>& board = this->*b.board) board->SetActive(board->name() == panelNameToBeActivated);
}

// Shows the labels, highlight and name at once, while the figures follow when the server function
// answers. A friend without a row under this name is simply not highlighted.
void PlayerInventoryUI::GetPlayerInformation(std::string playerId, std::string displayName) {
  menu::Show(playerStatsLabel, true);
  menu::Show(playerStatsText, true);
  if (chatController) {
    if (auto it = chatController->friendRows.find(displayName); it != chatController->friendRows.end() && it->second)
      menu::Paint(it->second->FindComponent<Image>(), buttonTabDown);
    menu::Write(chatController->DisplayName, displayName);
  }
  BackendClient* backend = device().FindSubsystem<BackendClient>();
  if (!backend) return log().Error("Friend statistics: no backend");
  ServerFunctionCall request;
  // The function name and the parameter's key are a contract with the server side and have to
  // change there and here together.
  request.functionName = "GetOtherPlayerStatistics";
  request.functionParameter = {{"otherPlayerID", playerId}};
  Ref<P> self(*this);
  backend->CallServerFunction(
      request,
      [self](const ServerFunctionResult& r) {
        if (self) self->MulDamageSuccess(r);
      },
      [self](const BackendError& e) {
        if (self) self->MulDamageError(e);
      },
      this);
}

// Fills all five statistics of the selected friend, not only the damage.
void PlayerInventoryUI::MulDamageSuccess(const ServerFunctionResult& result) {
  if (!chatController) return;
  const nlohmann::json empty = nlohmann::json::object();
  // A missing result, or one that is not an object, is read as an empty object, so the labels are
  // blanked instead of the lookup failing.
  const nlohmann::json& fields =
      result.functionResult && result.functionResult->is_object() ? *result.functionResult : empty;
  // Accepts numbers and strings alike: 12 and "12" both show as 12. Strings are taken out directly
  // because dump would keep their quotes; an absent or null field gives an empty text.
  auto text = [&](const char* field) -> std::string {
    auto it = fields.find(field);
    if (it == fields.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
  };
  ChatController& chat = *chatController;
  const std::pair<Ref<Label> ChatController::*, const char*> labels[] = {{&ChatController::Matches, "matches"},
                                                                         {&ChatController::Wins, "wins"},
                                                                         {&ChatController::Kills, "kills"},
                                                                         {&ChatController::Damage, "damage"},
                                                                         {&ChatController::Headshot, "headshot"}};
  for (const auto& [label, field] : labels) menu::Write(chat.*label, text(field));
}

// Only logs, so the labels keep the texts they had before the request.
void PlayerInventoryUI::MulDamageError(const BackendError& error) { log().Error(error.report); }

// The common failure handler of the friend list, add friend and leaderboard requests; rows already
// on display are left as they are.
void PlayerInventoryUI::OnError(const BackendError& error) { log().Error(error.report); }

}  // namespace brakmoor
