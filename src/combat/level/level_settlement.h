#pragma once
// What the Campaign and the Survival manager do alike when a level ends: the owned
// consumables become the level's counters, the mode's statistics grow by the level's tallies,
// and a won level's three missions are judged, their flags saved and the next level unlocked.

#include <array>
#include <cstdint>
#include <string>

#include "platform/handle.h"

namespace brakmoor {

class GameManager;
class GameObject;
class Image;
class Label;
class Log;

inline constexpr std::int32_t kMissionDiamonds = 200;        // paid for each achieved mission
inline constexpr float kHealthMission = 70;                  // health the second mission asks for
inline constexpr std::int32_t kSurvivalHeadshotMission = 2;  // mission 1 on every Survival level
inline constexpr float kSettleDelay = 2;                     // seconds from a death to its settlement

// Shows a panel or an image's object, when set.
void Show(const Ref<GameObject>& object);
void Show(const Ref<Image>& image);

// Hides the character's own game-play interface.
void HideGamePlayUI(GameObject* player);

// SetMedicineAmount(medicineInitialize) and the same for knives, grenades and missiles.
void WriteLevelConsumables(GameManager& hub);

// The kill, headshot and mission statistics of the level's mode, each its mirror plus the
// level's tally (the missions grow by one), of Campaign or of Survival.
void SendLevelStatistics(GameManager& hub, bool survival);

// The end of a won level, after its sends: for a level name of the mode, missions 1 (the
// level's headshot target: the briefing's in Campaign, 2 in Survival), 2 (health at least 70)
// and 3 (always) each pay 200 diamonds into the level's tally, show their logo and set the
// level's flag; the flags are saved, then the next level of the mode (the first of the next
// chapter after a sixth level; nothing after the last) is unlocked and saved. Any other name
// writes the mode's line "unexpectd error occur" (Survival: with "!") instead. Then `silver`
// shows the level's diamonds and they are sent.
void PayWonLevel(GameManager& hub, Log& log, const std::string& level, bool survival, float health,
                 const std::array<Ref<Image>, 3>& logos, const Ref<Label>& silver);

}  // namespace brakmoor
