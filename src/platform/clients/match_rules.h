#pragma once
// The rules of a match, which every member's device plays by and the room service checks the
// claimed hits against: for each weapon the health a hit takes from the victim (`applied`),
// what it adds to the attacker's damage figure (`counted`) and which device judges it; the
// calls that claim a hit and a kill; how many hits a device may claim a second. The game ships
// one table, assets/match-rules.json, compiled in; the room service takes its checks from the
// table in its limits, a device plays by the table it was given or else by the shipped one.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brakmoor {

class Device;

// The device that judges a weapon's hits and sends the hit call: the attacker's, against its
// own copy of the victim (a bullet exists only there), or the victim's, on its own avatar.
enum class HitJudge { Attacker, Victim };

struct WeaponRules {
  HitJudge judge = HitJudge::Attacker;
  float applied = 0;         // health the victim loses
  std::int32_t counted = 0;  // added to the attacker's damage figure
  // The damage the weapon's shot, throw or launch names in its call: a bullet and a knife
  // carry `applied` and deal what they carry; a grenade or a missile carries a number of its
  // own, and its blast deals `applied` whatever that was.
  float carried = 0;
};

struct RifleRules : WeaponRules {
  float headshotMultiplier = 1;  // a bullet in the head takes its damage times this
  std::int32_t headshotCounted = 0;
  float HeadshotDamage(float bullet) const { return bullet * headshotMultiplier; }
};

struct MatchRules {
  // The calls are named in the game's call tables, which are made once per process: the game
  // takes these two names from the shipped table.
  std::string hitCall;   // to the victim's owner: damage, hit kind, attacker
  std::string killCall;  // from the victim's device to the attacker, when the victim dies
  double hitClaimsPerSecond = 0;  // hits one device may claim from others, and its burst
  double hitClaimBurst = 0;
  RifleRules rifle;
  WeaponRules knife, grenade, bazooka;
};

// Reads a table; none, with the reason in `error`, when a rule is missing, unknown or out of
// range.
std::optional<MatchRules> ReadMatchRules(std::string_view json, std::string* error);
// The table the game ships with.
const MatchRules& ShippedMatchRules();
// The rules `device` plays by: the table provided to it (`Device::Provide<MatchRules>`), else
// the shipped one.
const MatchRules& MatchRulesOf(const Device& device);

}  // namespace brakmoor
