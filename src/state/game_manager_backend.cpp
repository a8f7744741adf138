// The state hub's statistic families: sends through server functions, read-backs into the
// mirrors, the full statistics read, and the gold payment protocol with its pending-purchase
// record. Backend values always win: a mirror only ever takes a value read back.

#include <string>

#include "platform/clients/backend_client.h"
#include "platform/device.h"
#include "state/game_manager.h"
#include "state/statistic_families.h"

namespace brakmoor {
namespace {

// Looks the client up anew for each request and logs one error when there is none, so callers must
// test the result before using it.
BackendClient* Backend(GameManager& hub) {
  auto* b = hub.device().FindSubsystem<BackendClient>();
  if (!b) hub.log().Error("No game backend");
  return b;
}


// Requests the player's statistics and copies only the entry whose name matches the family; a
// reply without that entry leaves the mirror as it was. The family is captured by reference and
// must outlive the reply.
void ReadBack(GameManager& hub, const StatisticFamily& f) {
  BackendClient* backend = Backend(hub);
  if (!backend) return;
  backend->ReadPlayerStatistics(
      [&hub, &f](const StatisticsResult& r) {
        hub.log().Info(std::string("Statistics read back: ") + f.statistic);
        for (const auto& s : r.statistics)
          if (s.statisticName == f.statistic) hub.*f.mirror = s.value;
      },
      [&hub](const BackendError& e) { hub.log().Error(e.report); }, &hub);
}

// The write comes first so that the load brings back the flags just set; loading first could
// replace them with the older ones on disk.
void SaveAndReloadPurchases(GameManager& hub) {
  hub.SavePurchaseData();
  hub.LoadPurchaseData();
}

void OnSent(GameManager& hub, const StatisticFamily& f, const ServerFunctionResult& r) {
  switch (f.kind) {
    case FamilyKind::Plain:
      ReadBack(hub, f);
      LogMessageValue(hub.log(), r);
      break;
    case FamilyKind::Consumable:
      // The item has arrived, so its pending state is cleared and saved. Clearing purchaseFlag
      // also keeps OnSendFailed from resending it.
      hub.purchasing = false;
      hub.*f.purchaseFlag = false;
      hub.*f.verifyFlag = false;
      hub.*f.verifyAmount = 0;
      SaveAndReloadPurchases(hub);
      ReadBack(hub, f);
      LogMessageValue(hub.log(), r);
      break;
    case FamilyKind::Ownership:
      hub.purchasing = false;
      hub.*f.verifyFlag = true;
      SaveAndReloadPurchases(hub);
      ReadBack(hub, f);
      LogMessageValue(hub.log(), r);
      break;
    case FamilyKind::Gold: {
      hub.purchasing = false;
      ReadBack(hub, f);
      LogMessageValue(hub.log(), r);
      // The payment is closed on disk before the item is handled; from here a failed item send
      // repeats only the item, not the gold.
      hub.goldPurchase = false;
      hub.goldVerifyAmount = 0;
      SaveAndReloadPurchases(hub);
      // The gold is paid: mark the item pending on disk, then send its own update.
      const StatisticFamily* item = FamilyForPurchaseIndex(hub.purchaseIndex);
      // purchaseIndex is read when the payment reply arrives, so it must still name the item being
      // bought. An index without a family ends here with only the gold settled.
      if (!item) break;
      hub.*item->purchaseFlag = true;
      std::int32_t amount = 1;
      // A consumable sends its new total, kept in verifyAmount for retries; other items send 1.
      if (item->kind == FamilyKind::Consumable) amount = hub.*item->verifyAmount = AddToStatistic(hub.*item->mirror, 1);
      SaveAndReloadPurchases(hub);
      if (item->stat == Stat::Swat) hub.log().Info(hub.swatPurchase ? "True" : "False");
      // This sets purchasing again, which was cleared when the gold reply arrived.
      hub.SendStatistic(item->stat, amount);
      break;
    }
  }
}

void OnSendFailed(GameManager& hub, const StatisticFamily& f, const BackendError& e) {
  switch (f.kind) {
    case FamilyKind::Plain:
      break;
    case FamilyKind::Consumable:
      hub.purchasing = false;
      // Repeats the stored total instead of adding again: with 5 stored, a retry sends 5, not 6.
      if (hub.*f.purchaseFlag) hub.SendStatistic(f.stat, hub.*f.verifyAmount);
      break;
    case FamilyKind::Ownership:
      hub.purchasing = false;
      // The unverified state is saved before the resend, which needs no stored amount because the
      // value is 1.
      hub.*f.verifyFlag = false;
      SaveAndReloadPurchases(hub);
      hub.SendStatistic(f.stat, 1);
      break;
    case FamilyKind::Gold:
      hub.purchasing = false;
      if (hub.goldPurchase) hub.SendStatistic(Stat::Gold, hub.goldVerifyAmount);
      break;
  }
  hub.log().Error(e.report);
}

}  // namespace

void GameManager::SendStatistic(Stat stat, std::int32_t amount) {
  const StatisticFamily& f = FamilyOf(stat);
  // Raised before the request and lowered by the reply handlers; plain statistics leave it alone.
  if (f.kind != FamilyKind::Plain) purchasing = true;
  BackendClient* backend = Backend(*this);
  if (!backend) return;
  ServerFunctionCall request;
  request.functionName = f.function;
  request.functionParameter = {{f.argument, amount}};
  request.recordEvent = true;
  backend->CallServerFunction(
      request, [this, &f](const ServerFunctionResult& r) { OnSent(*this, f, r); },
      [this, &f](const BackendError& e) { OnSendFailed(*this, f, e); }, this);
}

void GameManager::GetStatistics() {
  GettingData = true;
  BackendClient* backend = Backend(*this);
  if (!backend) return;
  backend->ReadPlayerStatistics(
      [this](const StatisticsResult& r) {
        log().Info("user get statistics");
        // Names that belong to no family are skipped, and mirrors missing from the reply keep
        // their values.
        for (const auto& s : r.statistics)
          if (const StatisticFamily* f = FamilyByStatistic(s.statisticName)) this->*f->mirror = s.value;
        GettingData = false;
      },
      // Retried at once, without limit: the menu waits for this read.
      [this](const BackendError&) { GetStatistics(); }, this);
}

}  // namespace brakmoor
