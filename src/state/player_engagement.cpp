/*
 * Sends engagement counts to the game backend and brings the stored values back into the state
 * hub. The named setters all pass through one send routine, which finds the server function,
 * argument, statistic and hub mirror in a shared table. A successful call starts a statistics
 * read, and only that read changes the mirror. The component keeps no counts of its own, so its
 * replies need the hub rather than the component.
 */
#include "state/player_engagement.h"

#include <array>
#include <string>

#include "platform/clients/backend_client.h"
#include "platform/device.h"
#include "state/game_manager.h"

namespace brakmoor {

namespace {

// The member pointer lets one routine write a different hub field for each counter.
struct CounterInfo {
  PlayerEngagement::Counter counter;
  const char* function;
  const char* argument;
  const char* statistic;
  std::int32_t GameManager::*mirror;
};

using C = PlayerEngagement::Counter;
using G = GameManager;
// Rows must stay in the order of the Counter enum, because Send uses the enum value as the index:
// StoreWeapon is 4 and must be the fifth row. ReadCounters searches by name instead.
const std::array<CounterInfo, 7> kCounters = {{
    {C::SingleMultiPlayer, "UpdateSingleMultiPlayer", "playerCounting", "VISITSingleMultiPlayer", &G::VisitSingleMultiPlayer},
    {C::PlayerInventory, "UpdatePlayerInventory", "inventory", "VISITPlayerInventory", &G::VisitInventory},
    {C::GameModes, "UpdateGameModes", "modes", "VISITGameModes", &G::VisitGameModes},
    {C::CampaignSurvival, "UpdateCampaignSurvival", "campsurv", "VISITCampaignSurvival", &G::VisitCampSurv},
    {C::StoreWeapon, "UpdateStoreWeapon", "storewep", "VISITStoreWeapon", &G::VisitStoreWep},
    {C::CampSurvClicked, "UpdateCampaignSurvivalClicked", "clicked", "VISITCampaignSurvivalClicked",
     &G::VisitCampSurvClicked},
    {C::InsideCampSurv, "UpdateInsideCampaignSurvival", "inside", "VISITInsideCampaignSurvival", &G::VisitInsideCampSurv},
}};
}  // namespace

PlayerEngagement* PlayerEngagement::Instance() { return Device::Current().instances().Get<PlayerEngagement>(); }

// A second live instance removes itself (the component, not its object).
void PlayerEngagement::OnCreate() {
  if (!device().instances().Claim(this)) world().Destroy(*this);
}

// Statistics that match no row are ignored, and a counter missing from the result keeps its
// mirror's value.
void PlayerEngagement::ReadCounters(GameManager& hub, const StatisticsResult& result) {
  for (const auto& s : result.statistics)
    for (const auto& c : kCounters)
      if (s.statisticName == c.statistic) hub.*c.mirror = s.value;
}

// The value is sent as given, not added to the mirror here: to count one visit on a mirror of 7,
// the caller passes 8.
void PlayerEngagement::SetSingleMultiPlayer(std::int32_t v) { Send(C::SingleMultiPlayer, v); }
void PlayerEngagement::SetPlayerInventory(std::int32_t v) { Send(C::PlayerInventory, v); }
void PlayerEngagement::SetGameModes(std::int32_t v) { Send(C::GameModes, v); }
void PlayerEngagement::SetCampaignSurvival(std::int32_t v) { Send(C::CampaignSurvival, v); }
void PlayerEngagement::SetStoreWeapon(std::int32_t v) { Send(C::StoreWeapon, v); }
void PlayerEngagement::SetCampSurvClicked(std::int32_t v) { Send(C::CampSurvClicked, v); }
void PlayerEngagement::SetInsideCampSurv(std::int32_t v) { Send(C::InsideCampSurv, v); }

void PlayerEngagement::Send(Counter counter, std::int32_t value) {
  const CounterInfo& info = kCounters[static_cast<std::size_t>(counter)];
  // Without a backend the count is dropped and the mirror stays unchanged.
  auto* backend = device().FindSubsystem<BackendClient>();
  if (!backend) return;
  ServerFunctionCall request;
  request.functionName = info.function;
  request.functionParameter = {{info.argument, value}};
  request.recordEvent = true;
  // The read-back and the log outlive this component: they work on the hub.
  Device* device = &this->device();
  backend->CallServerFunction(
      request,
      [device, backend, &info](const ServerFunctionResult& r) {
        // The hub is looked up again when the reply arrives, since it may have gone in the
        // meantime; without one, neither the read nor the log takes place.
        GameManager* hub = device->instances().Get<GameManager>();
        if (!hub) return;
        backend->ReadPlayerStatistics(
            [hub, &info](const StatisticsResult& stats) {
              for (const auto& s : stats.statistics)
                if (s.statisticName == info.statistic) hub->*info.mirror = s.value;
            },
            [hub](const BackendError& e) { hub->log().Error(e.report); }, hub);
        // Logs the server function's reply without waiting for the read requested above.
        LogMessageValue(hub->log(), r);
      },
      [](const BackendError&) {}, device->instances().Get<GameManager>());
}

}  // namespace brakmoor
