/*
 * Keeps one hub registered with the device and makes it reachable through Instance, so state
 * survives scene changes. OnCreate registers the hub before OnStart fills in its starting values.
 * The chapter accessors map a chapter number to the matching member, so callers can loop over
 * chapters.
 */
#include "state/game_manager.h"

#include <array>
#include <stdexcept>

#include "platform/device.h"

namespace brakmoor {

// Gives null while no hub is registered, so callers test the result.
GameManager* GameManager::Instance() { return Device::Current().instances().Get<GameManager>(); }

void GameManager::OnCreate() { MakeInstance(); }

// The first hub ever created wins; a later copy (from loading the first scene again)
// destroys its own object.
void GameManager::MakeInstance() {
  Instances& instances = device().instances();
  if (!instances.Get<GameManager>()) {
    instances.Set(this);
  } else {
    world().Destroy(sceneObject());
  }
  world().KeepAcrossLoads(sceneObject());
}

void GameManager::OnStart() {
  purchaseIndex = 0;
  GettingData = true;
  equippedWeapon.assign(3, 0);
  // Locks everything at the start: each of the six chapters gets six false flags for campaign and
  // six for survival.
  for (int c = 1; c <= 6; ++c) {
    CampaignUnlocks(c).assign(6, false);
    SurvivalUnlocks(c).assign(6, false);
  }
}

void GameManager::OnFrame() {
  // One line per frame, from the live hub only (a copy is on its way out).
  GameManager* live = Instance();
  if (live == this && live->GettingData) log().Info("Getting Data: True");
}

namespace {
template <class T, std::size_t N>
T& Pick(const std::array<T*, N>& items, int chapter) {
  // Chapters count from 1, so chapter 1 picks index 0 and chapter 6 picks index 5, while 0 or 7
  // throws.
  if (chapter < 1 || chapter > static_cast<int>(N)) throw std::out_of_range("chapter number");
  // The array is a temporary, but it holds pointers to the hub's members, so the returned
  // reference stays valid as long as the hub does and writes through it change the hub.
  return *items[static_cast<std::size_t>(chapter - 1)];
}
}  // namespace

std::vector<bool>& GameManager::CampaignUnlocks(int chapter) {
  return Pick(std::array{&Campchap1, &Campchap2, &Campchap3, &Campchap4, &Campchap5, &Campchap6}, chapter);
}
std::vector<bool>& GameManager::SurvivalUnlocks(int chapter) {
  return Pick(std::array{&Survchap1, &Survchap2, &Survchap3, &Survchap4, &Survchap5, &Survchap6}, chapter);
}
ChapterMissions& GameManager::CampaignChapterMissions(int chapter) {
  return Pick(std::array{&campChap1Mission, &campChap2Mission, &campChap3Mission, &campChap4Mission,
                         &campChap5Mission, &campChap6Mission},
              chapter);
}
ChapterMissions& GameManager::SurvivalChapterMissions(int chapter) {
  return Pick(std::array{&survChap1Mission, &survChap2Mission, &survChap3Mission, &survChap4Mission,
                         &survChap5Mission, &survChap6Mission},
              chapter);
}

}  // namespace brakmoor
