// The store: rifles paid in diamonds or gold, the ak101 upgrades and the ak102, consumables
// and characters; the purchase status labels; the repair of pending purchases at menu start.
// The menu never changes a currency or an owned flag itself: it hands the new value to the
// state hub, which sends it to the backend and takes the value read back.

#include <sstream>
#include <string>
#include <vector>

#include "menu/menu_internal.h"
#include "menu/menu_tables.h"
#include "menu/player_inventory_sfx.h"
#include "menu/player_inventory_ui.h"
#include "platform/clients/backend_client.h"
#include "platform/clients/purchase_client.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/preferences.h"
#include "state/game_manager.h"
#include "state/rifle_catalogue.h"
#include "state/statistic_families.h"

namespace brakmoor {
namespace {

constexpr int kGoldPacks = 5;
constexpr const char* kRedeemFunction = "RedeemGoldPack";
constexpr double kRedeemRetrySeconds = 2;

// A receipt the backend may still credit is sent again after a pause; one it refused (forged,
// expired, credited before, for no pack) is not.
bool Refused(BackendErrorCode code) {
  return code == BackendErrorCode::InvalidRequest || code == BackendErrorCode::InvalidCredentials ||
         code == BackendErrorCode::ExpiredCredentials || code == BackendErrorCode::ReusedCredentials;
}

// Receipts paid for but not yet answered by the backend, one a line, in the preferences store:
// a game closed before the credit sends them again at the next menu start.
constexpr const char* kPendingReceiptsKey = "PendingGoldReceipts";

std::vector<std::string> PendingReceipts(const Preferences& prefs) {
  std::vector<std::string> out;
  std::istringstream lines(prefs.ReadString(kPendingReceiptsKey));
  for (std::string line; std::getline(lines, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

void KeepPending(Preferences& prefs, const std::string& receipt, bool pending) {
  std::vector<std::string> all = PendingReceipts(prefs);
  std::erase(all, receipt);
  if (pending) all.push_back(receipt);
  std::string text;
  for (const std::string& r : all) text += r + "\n";
  if (text.empty())
    prefs.Erase(kPendingReceiptsKey);
  else
    prefs.WriteString(kPendingReceiptsKey, text);
}

// Hands a bought pack's receipt to the backend, which credits its gold once; the gold mirror
// then follows the statistics read. Owned by the hub, so leaving the menu loses nothing. The
// purchase cover shows only while the first attempt is answered; later attempts (after an
// error, or at a menu start) run behind the menu.
void RedeemReceipt(GameManager& hub, const std::string& receipt, bool covered) {
  BackendClient* backend = hub.device().FindSubsystem<BackendClient>();
  if (!backend) {
    hub.log().Error("No game backend: the bought gold pack is kept to be credited later");
    return;
  }
  if (covered) hub.purchasing = true;
  ServerFunctionCall request;
  request.functionName = kRedeemFunction;
  request.functionParameter = {{"receipt", receipt}};
  request.recordEvent = true;
  Ref<GameManager> owner(hub);
  backend->CallServerFunction(
      request,
      [owner, receipt, covered](const ServerFunctionResult& r) {
        if (!owner) return;
        KeepPending(owner->device().prefs(), receipt, false);
        LogMessageValue(owner->log(), r);
        if (covered) owner->purchasing = false;
        owner->GetStatistics();
      },
      [owner, receipt, covered](const BackendError& e) {
        if (!owner) return;
        owner->log().Error(e.report);
        if (covered) owner->purchasing = false;
        if (Refused(e.code)) {
          KeepPending(owner->device().prefs(), receipt, false);
          return;
        }
        owner->device().PostAfter(kRedeemRetrySeconds, [owner, receipt] {
          if (owner) RedeemReceipt(*owner, receipt, false);
        });
      },
      &hub);
}

}  // namespace

// ---- Gold packs, bought with money through the platform's purchase store

void PlayerInventoryUI::OnGoldPackClick(std::int32_t mount) {
  if (inventorySFX) inventorySFX->ButtonUI();
  GameManager* hub = GameManager::Instance();
  if (!hub || mount < 0 || mount >= kGoldPacks || hub->purchasing) return;
  auto* store = device().FindSubsystem<PurchaseClient>();
  if (!store) return log().Error("No purchase store");
  Ref<GameManager> owner(*hub);
  store->Purchase("GoldPack" + std::to_string(mount), "GOLD PACK " + std::to_string(mount + 1),
                  [owner](const PurchaseAnswer& a) {
                    if (!owner) return;
                    if (a.outcome == PurchaseAnswer::Outcome::Purchased) {
                      KeepPending(owner->device().prefs(), a.receipt, true);
                      return RedeemReceipt(*owner, a.receipt, true);
                    }
                    if (a.outcome == PurchaseAnswer::Outcome::Failed)
                      owner->log().Error("Purchase failed: " + a.error);
                  });
}

void PlayerInventoryUI::OnWeaponPurchaseButtonClick(std::int32_t mount) {
  if (inventorySFX) inventorySFX->ButtonUI();
  GameManager* hub = GameManager::Instance();
  if (!hub || mount < 1 || mount > 15) return;
  const std::int32_t gold = hub->GoldAmount;
  const std::int32_t diamonds = hub->DiamondAmount;
  hub->RefreshPriceData();  // the price charged is always the catalogue's
  const int weaponIndex = mount + 1;
  const RifleRow& rifle = *RifleRowOf(weaponIndex);
  const std::int32_t price = PriceOf(*hub, weaponIndex);
  if (rifle.currency == Currency::Diamonds) {
    if (diamonds - price < 0) return menu::Show(NotEnoughGold, true);
    hub->SetDiamondAmount(diamonds - price);
    hub->SendStatistic(rifle.stat, 1);
    return;
  }
  if (gold - price < 0) return menu::Show(NotEnoughGold, true);
  hub->purchaseIndex = rifle.purchaseIndex;
  hub->SetGoldAmount(gold - price);
}

void PlayerInventoryUI::OnWeaponUpgrade(std::int32_t no) {
  if (inventorySFX) inventorySFX->ButtonUI();
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  if (no == 1) {
    const std::int32_t left = hub->DiamondAmount - hub->ak102.ak102diamond;
    if (left < 0) return menu::Show(NotEnoughGold, true);
    hub->SetDiamondAmount(left);
    hub->Setak102(1);
  } else if (no == 0) {
    const std::int32_t left = hub->DiamondAmount - hub->ak101.ak101diamond;
    if (left < 0) return menu::Show(NotEnoughGold, true);
    if (hub->ak101.Level > 3) return;  // the top level: nothing more, nothing shown
    hub->SetDiamondAmount(left);
    hub->UpgradeAk101();  // the level is local, saved at once; only the diamonds go to the backend
    ak101stats();
  }
}

void PlayerInventoryUI::OnConsumableItemClick(std::int32_t mount) {
  if (inventorySFX) inventorySFX->ButtonUI();
  GameManager* hub = GameManager::Instance();
  if (!hub || mount < 0 || mount > 3) return;
  const menu::Consumable& item = menu::Consumables()[static_cast<std::size_t>(mount)];
  const std::int32_t left = hub->GoldAmount - hub->*item.price;
  if (left < 0) return menu::Show(NotEnoughGold, true);
  hub->purchaseIndex = PurchaseIndexOf(item.stat);
  hub->SetGoldAmount(left);
}

void PlayerInventoryUI::OnCharacterPurchaseButtonClick(std::int32_t mount) {
  if (inventorySFX) inventorySFX->ButtonUI();
  GameManager* hub = GameManager::Instance();
  const menu::Character* character = menu::CharacterOf(mount);
  if (!hub || !character) return;
  const std::int32_t left = hub->GoldAmount - hub->*character->price;
  if (left < 0) return menu::Show(NotEnoughGold, true);
  hub->purchaseIndex = PurchaseIndexOf(character->stat);
  const Ref<Label>* status[] = {&swatStatus, &gasMaskStatus, &swatGuyStatus};
  menu::Write(*status[mount - 1], character->waitingText);
  hub->SetGoldAmount(left);
}

// Swat and SwatGuy report on their counter labels, GasMask on its status label.
void PlayerInventoryUI::ProcessingPurchase() {
  const GameManager* hub = GameManager::Instance();
  if (!hub) return;
  struct Shown {
    const Ref<Label>* label;
    bool GameManager::*purchase;
    bool GameManager::*verify;
  };
  const Shown shown[] = {{&swat, &GameManager::swatPurchase, &GameManager::swatVerify},
                         {&swatGuy, &GameManager::swatGuyPurchase, &GameManager::swatGuyVerify},
                         {&gasMaskStatus, &GameManager::gasMaskPurchase, &GameManager::gasMaskVerify}};
  for (const Shown& s : shown) {
    if (hub->*s.verify)
      menu::Write(*s.label, "Purchased");
    else if (hub->*s.purchase)
      menu::Write(*s.label, "Purchasing");
  }
}

// A purchase whose item update never succeeded (the game closed, the backend refused) is
// sent again: an ownership until confirmed, a consumable with the count fixed when paid.
void PlayerInventoryUI::MakePurchaseValidate() {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  log().Info(std::string("Gold ") + (hub->goldPurchase ? "True" : "False") + " " +
             std::to_string(hub->goldVerifyAmount));
  if (hub->goldPurchase) hub->SetGoldAmount(hub->goldVerifyAmount);
  for (const std::string& receipt : PendingReceipts(device().prefs())) RedeemReceipt(*hub, receipt, false);
  for (const menu::Character* c : {menu::CharacterOf(1), menu::CharacterOf(3), menu::CharacterOf(2)})
    if (hub->*c->purchase && !(hub->*c->verify)) hub->SendStatistic(c->stat, 1);
  for (const menu::Consumable& c : menu::Consumables())
    if (hub->*c.purchase) hub->SendStatistic(c.stat, hub->*c.verifyAmount);
  for (const RifleRow& r : RifleRows()) {
    if (r.stat == Stat::Count) continue;
    const StatisticFamily& f = FamilyOf(r.stat);
    if (f.purchaseFlag && hub->*f.purchaseFlag && !(hub->*f.verifyFlag)) hub->SendStatistic(r.stat, 1);
  }
}

}  // namespace brakmoor
