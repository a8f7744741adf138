#pragma once
// The shared chapter-1 scenes hold the managers of all six levels; when created, this keeps
// the manager object of the launched level, activated, and destroys the others.

#include <cstdint>
#include <vector>

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class SceneObject;

struct CampaignManagerItems {
  Ref<SceneObject> CampaignManager;
};
struct campaignManagerItems {
  std::vector<CampaignManagerItems> Item;
};
struct SurivalManagerItems {
  Ref<SceneObject> SurvivalManager;
};
struct surivalManagerItems {
  std::vector<SurivalManagerItems> Item;
};

class LevelManager : public Component {
 public:
  campaignManagerItems _campaignManagerItems;
  surivalManagerItems _surivalManagerItems;
  std::int32_t campaignLevel = -1;
  std::int32_t survivalLevel = -1;

 protected:
  void OnCreate() override;
};

// Present in the level scenes; does nothing.
class LevelInfoScript : public Component {};

}  // namespace brakmoor
