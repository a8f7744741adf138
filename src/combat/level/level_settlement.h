#pragma once
// The end of a Campaign or Survival level, the same sequence for both managers and both
// outcomes: time stops, the result panel shows, the owned consumables become the level's
// counters, and a won level's statistics are sent, its three missions judged, their flags saved,
// the next level unlocked and its diamonds sent.

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/handle.h"

namespace brakmoor {

class Device;
class SceneObject;
class Image;
class Label;

inline constexpr std::int32_t kMissionDiamonds = 200;        // paid for each achieved mission
inline constexpr float kHealthMission = 70;                  // health the second mission asks for
inline constexpr std::int32_t kSurvivalHeadshotMission = 2;  // mission 1 on every Survival level
inline constexpr float kSettleDelay = 2;                     // seconds from a death to its settlement

// Hides the character's own game-play interface.
void HideGamePlayUI(SceneObject* player);

// The panels a level's end shows: the result panels and, for a won level, the three mission
// logos and the label of the level's diamonds.
struct ResultPanels {
  Ref<SceneObject> complete, incomplete;
  std::array<Ref<Image>, 3> missionLogos;
  Ref<Label> diamonds;
};

// How a level ended: won or lost, in which mode, by which level name, with the player's health.
struct LevelOutcome {
  bool won = false;
  bool survival = false;
  std::string level;
  float health = 0;
};

// The end of a level, alike in both modes: game time stops, the outcome's result panel shows,
// the owned consumables become the level's counters (SetMedicineAmount(medicineInitialize) and
// the same for knives, grenades and missiles) and a won level sends the kill, headshot and
// mission statistics of its mode, each its mirror plus the level's tally (the missions grow by
// one). Then `stopPlay` stops whoever still acts, and a won level is paid: for a level name of
// the mode, missions 1 (the level's headshot target: the briefing's in Campaign, 2 in Survival),
// 2 (health at least 70) and 3 (always) each pay 200 diamonds into the level's tally, show their
// logo and set the level's flag; the flags are saved, then the next level of the mode (the first
// of the next chapter after a sixth level; nothing after the last) is unlocked and saved. Any
// other name writes the mode's line "unexpectd error occur" (Survival: with "!") instead. Then
// the diamonds label shows the level's diamonds and they are sent. Without a state hub only the
// time, the panel and the stop take place.
void SettleLevel(Device& device, const LevelOutcome& outcome, const ResultPanels& panels,
                 const std::function<void()>& stopPlay);

}  // namespace brakmoor
