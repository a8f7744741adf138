/*
 * Gives numbered access to mission flags that are stored as separately named bools. Each accessor
 * turns its number into a position in a table of member pointers and returns a reference into the
 * struct, so callers can both read and set the flag. A number outside the table throws
 * std::out_of_range.
 */
#include "state/profile_types.h"

#include <stdexcept>

namespace brakmoor {
namespace {
// The flags of each struct are consecutive bool members of a standard-layout struct with
// no other members, so they can be reached by number through a table of member pointers.
template <class S, std::size_t N>
bool& FlagAt(S& s, const std::array<bool S::*, N>& table, int n) {
  // With 18 entries the valid numbers are 0 to 17.
  if (n < 0 || static_cast<std::size_t>(n) >= N) throw std::out_of_range("mission flag number");
  return s.*table[static_cast<std::size_t>(n)];
}
}  // namespace

bool& ChapterMissions::Flag(int level, int mission) {
  using C = ChapterMissions;
  static constexpr std::array<bool C::*, 18> kFlags = {
      &C::lev1Mission1, &C::lev1Mission2, &C::lev1Mission3, &C::lev2Mission1, &C::lev2Mission2, &C::lev2Mission3,
      &C::lev3Mission1, &C::lev3Mission2, &C::lev3Mission3, &C::lev4Mission1, &C::lev4Mission2, &C::lev4Mission3,
      &C::lev5Mission1, &C::lev5Mission2, &C::lev5Mission3, &C::lev6Mission1, &C::lev6Mission2, &C::lev6Mission3};
  // Needed because a wrong mission could still land on a valid flag: level 1, mission 4 would give
  // 3, which is lev2Mission1.
  if (mission < 1 || mission > 3) throw std::out_of_range("mission number");
  // Level 2, mission 3 gives 3 + 2 = 5, lev2Mission3. The level is checked through the result:
  // level 0 gives at most -1 and level 7 at least 18, and both throw.
  return FlagAt(*this, kFlags, (level - 1) * 3 + (mission - 1));
}

bool& CampaignMissions::Claimed(int n) {
  using C = CampaignMissions;
  // Numbers start at 0 and match the member names. Raise kCount together with the table: a missing
  // entry would be a null member pointer that the range check lets through.
  static constexpr std::array<bool C::*, kCount> kFlags = {
      &C::mission0Claimed,  &C::mission1Claimed,  &C::mission2Claimed,  &C::mission3Claimed,  &C::mission4Claimed,
      &C::mission5Claimed,  &C::mission6Claimed,  &C::mission7Claimed,  &C::mission8Claimed,  &C::mission9Claimed,
      &C::mission10Claimed, &C::mission11Claimed, &C::mission12Claimed, &C::mission13Claimed, &C::mission14Claimed,
      &C::mission15Claimed, &C::mission16Claimed, &C::mission17Claimed, &C::mission18Claimed};
  return FlagAt(*this, kFlags, n);
}

bool& SurvivalMissions::Claimed(int n) {
  using C = SurvivalMissions;
  // Fifteen entries, numbers 0 to 14.
  static constexpr std::array<bool C::*, kCount> kFlags = {
      &C::mission0Claimed,  &C::mission1Claimed,  &C::mission2Claimed,  &C::mission3Claimed,  &C::mission4Claimed,
      &C::mission5Claimed,  &C::mission6Claimed,  &C::mission7Claimed,  &C::mission8Claimed,  &C::mission9Claimed,
      &C::mission10Claimed, &C::mission11Claimed, &C::mission12Claimed, &C::mission13Claimed, &C::mission14Claimed};
  return FlagAt(*this, kFlags, n);
}

bool& MultiplayerMissions::Claimed(int n) {
  using C = MultiplayerMissions;
  // Sixteen entries, numbers 0 to 15.
  static constexpr std::array<bool C::*, kCount> kFlags = {
      &C::mission0Claimed,  &C::mission1Claimed,  &C::mission2Claimed,  &C::mission3Claimed,
      &C::mission4Claimed,  &C::mission5Claimed,  &C::mission6Claimed,  &C::mission7Claimed,
      &C::mission8Claimed,  &C::mission9Claimed,  &C::mission10Claimed, &C::mission11Claimed,
      &C::mission12Claimed, &C::mission13Claimed, &C::mission14Claimed, &C::mission15Claimed};
  return FlagAt(*this, kFlags, n);
}

}  // namespace brakmoor
