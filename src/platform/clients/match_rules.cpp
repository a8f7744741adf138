/*
 * Turns the JSON text of a match-rules table into a MatchRules value and refuses a table with a
 * missing, unknown or out-of-range rule. The helpers of Reader each check one piece, store it
 * through an out parameter and answer a bool, so ReadMatchRules can chain them and stop at the
 * first failure, whose reason is left in the caller's error string. Checks that span several rules
 * come after the chain, once the values are filled in. The built-in table goes through the same
 * reader once per process, and a device falls back on it when it was given no table of its own.
 */
#include "platform/clients/match_rules.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/device.h"

namespace brakmoor {

// Handed on as a string_view without a length, so the generated text has to end in a zero byte.
extern const char kMatchRulesJson[];  // generated from assets/match-rules.json

namespace {

using nlohmann::json;

// Each reader sets *error and answers false at the first rule it cannot take.
struct Reader {
  std::string* error;

  // Answers false every time so that a check can end in `return Fail(...)`; a caller that wants no
  // reason may pass a null `error`.
  bool Fail(const std::string& why) {
    if (error) *error = why;
    return false;
  }
  // Catches misspelled or surplus keys only; a key that is absent passes here and is left to the
  // reader of that rule.
  bool OnlyKeys(const json& object, const std::string& where, std::initializer_list<const char*> keys) {
    for (const auto& [key, value] : object.items()) {
      bool known = false;
      for (const char* k : keys) known = known || key == k;
      if (!known) return Fail(where + ": unknown rule \"" + key + "\"");
    }
    return true;
  }
  // `out` points into the parsed document rather than to a copy, so it is good only as long as
  // that document lives.
  bool Object(const json& parent, const char* key, const std::string& where, const json*& out) {
    auto it = parent.find(key);
    if (it == parent.end() || !it->is_object()) return Fail(where + key + " is missing or not an object");
    out = &*it;
    return true;
  }
  bool Name(const json& parent, const char* key, std::string& out) {
    auto it = parent.find(key);
    if (it == parent.end() || !it->is_string() || it->get<std::string>().empty())
      return Fail(std::string(key) + " is missing or not a name");
    out = it->get<std::string>();
    return true;
  }
  // A finite number above 0.
  bool Positive(const json& parent, const char* key, const std::string& where, double& out) {
    auto it = parent.find(key);
    // The type is tested first because get() throws on a value of another kind. The upper bound is
    // that of float, even for a double, so the overload below can narrow the result without
    // overflow: 1e39 is refused.
    if (it == parent.end() || !it->is_number() || !std::isfinite(it->get<double>()) || it->get<double>() <= 0 ||
        it->get<double>() > std::numeric_limits<float>::max())
      return Fail(where + key + " is missing or not a number above 0");
    out = it->get<double>();
    return true;
  }
  bool Positive(const json& parent, const char* key, const std::string& where, float& out) {
    double d = 0;
    if (!Positive(parent, key, where, d)) return false;
    out = static_cast<float>(d);
    return true;
  }
  bool Count(const json& parent, const char* key, const std::string& where, std::int32_t& out) {
    auto it = parent.find(key);
    // The number must be written as an integer: 3 is taken, 3.0 is not. It is read as 64 bits so
    // that 2147483648 is seen to be too large instead of wrapping in the cast.
    if (it == parent.end() || !it->is_number_integer() || it->get<std::int64_t>() < 0 ||
        it->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max())
      return Fail(where + key + " is missing or not a whole number of 0 or more");
    out = static_cast<std::int32_t>(it->get<std::int64_t>());
    return true;
  }
  // A rifle's bullet and a knife deal the damage they carry; a grenade or a missile carries
  // a damage of its own in its call, which its blast does not deal.
  enum class Kind { Rifle, Knife, Blast };
  // The rifle's two headshot keys are let through here but not read, since `out` is a plain
  // WeaponRules; ReadMatchRules reads them afterwards.
  bool Weapon(const json& weapons, const char* name, Kind kind, WeaponRules& out) {
    const std::string where = std::string("weapons.") + name;
    const json* w = nullptr;
    if (!Object(weapons, name, "weapons.", w)) return false;
    const bool keysKnown =
        kind == Kind::Rifle   ? OnlyKeys(*w, where, {"judgedOn", "applied", "counted", "headshotMultiplier", "headshotCounted"})
        : kind == Kind::Knife ? OnlyKeys(*w, where, {"judgedOn", "applied", "counted"})
                              : OnlyKeys(*w, where, {"judgedOn", "applied", "counted", "carried"});
    if (!keysKnown) return false;
    const std::string judge = w->value("judgedOn", std::string());
    if (judge != "attacker" && judge != "victim") return Fail(where + ".judgedOn is not \"attacker\" or \"victim\"");
    out.judge = judge == "attacker" ? HitJudge::Attacker : HitJudge::Victim;
    if (!Positive(*w, "applied", where + ".", out.applied) || !Count(*w, "counted", where + ".", out.counted))
      return false;
    // For a rifle or knife this is final: applied 50 gives carried 50. For a blast the next line
    // replaces it with the table's own number, and a missing one fails the weapon.
    out.carried = out.applied;
    return kind != Kind::Blast || Positive(*w, "carried", where + ".", out.carried);
  }
};

}  // namespace

std::optional<MatchRules> ReadMatchRules(std::string_view text, std::string* error) {
  Reader r{error};
  const auto refuse = [&](const std::string& why) {
    r.Fail(why);
    return std::nullopt;
  };
  // With exceptions turned off, malformed text yields a discarded value, which is not an object
  // and so is refused by the next line.
  const json doc = json::parse(text, nullptr, false);
  if (!doc.is_object()) return refuse("not a JSON object");
  MatchRules rules;
  const json *claims = nullptr, *weapons = nullptr;
  // The order matters: `claims` and `weapons` are null until their Object call succeeds, and the
  // || chain stops before they are dereferenced if it fails.
  if (!r.OnlyKeys(doc, "the table", {"hitCall", "killCall", "hitClaims", "weapons"}) ||
      !r.Name(doc, "hitCall", rules.hitCall) || !r.Name(doc, "killCall", rules.killCall) ||
      !r.Object(doc, "hitClaims", "", claims) || !r.OnlyKeys(*claims, "hitClaims", {"perSecond", "burst"}) ||
      !r.Positive(*claims, "perSecond", "hitClaims.", rules.hitClaimsPerSecond) ||
      !r.Positive(*claims, "burst", "hitClaims.", rules.hitClaimBurst) || !r.Object(doc, "weapons", "", weapons) ||
      !r.OnlyKeys(*weapons, "weapons", {"rifle", "knife", "grenade", "bazooka"}) ||
      !r.Weapon(*weapons, "rifle", Reader::Kind::Rifle, rules.rifle) ||
      !r.Weapon(*weapons, "knife", Reader::Kind::Knife, rules.knife) ||
      !r.Weapon(*weapons, "grenade", Reader::Kind::Blast, rules.grenade) ||
      !r.Weapon(*weapons, "bazooka", Reader::Kind::Blast, rules.bazooka))
    return std::nullopt;
  if (rules.hitCall == rules.killCall) return refuse("hitCall and killCall are the same call");
  // Positive already refused 0 and below, but lets a fraction such as 0.5 through; a burst of
  // exactly 1 is accepted.
  if (rules.hitClaimBurst < 1) return refuse("hitClaims.burst is below one claim");
  // at() finds the key here, because the rifle was read from the same object in the chain above.
  const json& rifle = weapons->at("rifle");
  if (!r.Positive(rifle, "headshotMultiplier", "weapons.rifle.", rules.rifle.headshotMultiplier) ||
      !r.Count(rifle, "headshotCounted", "weapons.rifle.", rules.rifle.headshotCounted))
    return std::nullopt;
  // A bullet exists only on its shooter's device: nowhere else could judge it.
  if (rules.rifle.judge != HitJudge::Attacker)
    return refuse("weapons.rifle is judged on the attacker's device, where its bullets are");
  return rules;
}

const MatchRules& ShippedMatchRules() {
  // Initialised on the first call, even if several threads arrive together, and kept until the
  // program ends, so callers may hold the reference.
  static const MatchRules rules = [] {
    std::string error;
    auto read = ReadMatchRules(kMatchRulesJson, &error);
    // The table is compiled in and checked by the tests: a fault here is a fault of the build.
    if (!read) throw std::logic_error("the built-in match rules cannot be read: " + error);
    return *read;
  }();
  return rules;
}

const MatchRules& MatchRulesOf(const Device& device) {
  // A given table is returned by reference, not copied, so the result must not outlive it.
  const MatchRules* given = device.FindSubsystem<MatchRules>();
  return given ? *given : ShippedMatchRules();
}

}  // namespace brakmoor
