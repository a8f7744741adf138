#pragma once
// One row of a leaderboard: rank, display name and the statistic's value.

#include <string>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class Label;

class Leaderboard : public Component {
 public:
  Ref<Label> Rank, Name, Amount;
  void SetLeaderboard(const std::string& rank, const std::string& name, const std::string& amount);
};

}  // namespace brakmoor
