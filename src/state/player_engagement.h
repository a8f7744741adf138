#pragma once
// Engagement counters: seven backend statistics counting how players move through screens
// and modes. Each send takes the counter's mirror plus 1 or plus 10; the result is read back
// into the state hub's mirror. Send errors are dropped silently.

#include <cstdint>

#include "platform/clients/backend_client.h"
#include "platform/component.h"

namespace brakmoor {

class GameManager;

class PlayerEngagement : public Component {
 public:
  static PlayerEngagement* Instance();

  void SetSingleMultiPlayer(std::int32_t value);
  void SetPlayerInventory(std::int32_t value);
  void SetGameModes(std::int32_t value);
  void SetCampaignSurvival(std::int32_t value);
  void SetStoreWeapon(std::int32_t value);
  void SetCampSurvClicked(std::int32_t value);
  void SetInsideCampSurv(std::int32_t value);

  enum class Counter { SingleMultiPlayer, PlayerInventory, GameModes, CampaignSurvival, StoreWeapon, CampSurvClicked,
                       InsideCampSurv };
  void Send(Counter counter, std::int32_t value);

  // Copies the seven counters found in a statistics read into the hub's mirrors.
  static void ReadCounters(GameManager& hub, const StatisticsResult& result);

 protected:
  void OnCreate() override;
};

}  // namespace brakmoor
