// Reading a table of match rules: what it leaves out or gets wrong is refused with the rule
// named, so a mistyped table never plays by half its rules.

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

#include "platform/clients/match_rules.h"
#include "platform/device.h"
#include "support/test_device.h"

namespace brakmoor::test {
namespace {

using nlohmann::json;

// A table like the shipped one, changed by each case.
json Table() {
  // Every call parses the text anew, so a case may change its copy without touching the next
  // one's. The rifle and the knife have no "carried" here; only the grenade and the bazooka give
  // one.
  return json::parse(R"({
    "hitCall": "Hurt", "killCall": "Credit",
    "hitClaims": {"perSecond": 5, "burst": 2},
    "weapons": {
      "rifle": {"judgedOn": "attacker", "applied": 12, "counted": 11, "headshotMultiplier": 3, "headshotCounted": 33},
      "knife": {"judgedOn": "victim", "applied": 25, "counted": 26},
      "grenade": {"judgedOn": "attacker", "carried": 7, "applied": 15, "counted": 16},
      "bazooka": {"judgedOn": "victim", "carried": 9, "applied": 35, "counted": 36}
    }})");
}

TEST(MatchRules, ATableReadsAsWrittenAndTheShippedOneReads) {
  std::string error;
  const auto rules = ReadMatchRules(Table().dump(), &error);
  // A fatal check, since the lines below dereference rules; on failure the reader's own reason is
  // printed.
  ASSERT_TRUE(rules) << error;
  EXPECT_EQ(rules->hitCall, "Hurt");
  EXPECT_EQ(rules->killCall, "Credit");
  EXPECT_EQ(rules->hitClaimsPerSecond, 5);
  EXPECT_EQ(rules->hitClaimBurst, 2);
  EXPECT_EQ(rules->rifle.judge, HitJudge::Attacker);
  // The rifle's carried number comes from its applied 12, and the head multiplier of 3 makes that
  // 36. The counted 33 on the next line is a separate entry of the table, not worked out from
  // this.
  EXPECT_EQ(rules->rifle.HeadshotDamage(rules->rifle.carried), 36);
  EXPECT_EQ(rules->rifle.headshotCounted, 33);
  // A bullet and a knife carry what they deal; a grenade and a missile carry their own number.
  struct Row {
    // A reference into rules, which outlives the rows, so the weapons are compared in place.
    const WeaponRules& w;
    HitJudge judge;
    float carried, applied;
    std::int32_t counted;
  } rows[] = {{rules->rifle, HitJudge::Attacker, 12, 12, 11},
              {rules->knife, HitJudge::Victim, 25, 25, 26},
              {rules->grenade, HitJudge::Attacker, 7, 15, 16},
              {rules->bazooka, HitJudge::Victim, 9, 35, 36}};
  for (const Row& r : rows) {
    // The applied number tells the rows apart in a failure message: 12, 25, 15 and 35 all differ.
    EXPECT_EQ(r.w.judge, r.judge) << r.applied;
    EXPECT_EQ(r.w.carried, r.carried) << r.applied;
    EXPECT_EQ(r.w.applied, r.applied);
    EXPECT_EQ(r.w.counted, r.counted) << r.applied;
  }

  EXPECT_NO_THROW(ShippedMatchRules()) << "the compiled-in table reads";

  // A device plays by the table it was given, else by the shipped one.
  TestDevice t;
  // Addresses are compared, not values: without a table of its own the device must hand out the
  // very object ShippedMatchRules returns. This has to come before Provide, which changes the
  // answer.
  EXPECT_EQ(&MatchRulesOf(*t.device), &ShippedMatchRules());
  t.device->Provide(std::make_shared<MatchRules>(*rules));
  EXPECT_EQ(MatchRulesOf(*t.device).knife.applied, 25);
}

TEST(MatchRules, AMissingUnknownOrOutOfRangeRuleIsRefusedByName) {
  // Each case makes one change to a good table, so a refusal can only come from that change. The
  // numeric cases sit just past a limit or far beyond it: 1LL << 32 is 4294967296, over the
  // 2147483647 an int32 holds, and 1e300 is over a float's largest, about 3.4e38.
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    const char* named;  // in the reason
  } cases[] = {
      {"no knife", [](json& t) { t["weapons"].erase("knife"); }, "weapons.knife"},
      {"a weapon no one has", [](json& t) { t["weapons"]["sword"] = t["weapons"]["knife"]; }, "sword"},
      {"a mistyped rule", [](json& t) { t["weapons"]["rifle"]["aplied"] = 1; }, "aplied"},
      {"a knife that carries its own number", [](json& t) { t["weapons"]["knife"]["carried"] = 5; }, "carried"},
      {"a blast without the number its call carries", [](json& t) { t["weapons"]["grenade"].erase("carried"); },
       "weapons.grenade.carried"},
      {"no damage", [](json& t) { t["weapons"]["knife"]["applied"] = 0; }, "weapons.knife.applied"},
      {"a damage in words", [](json& t) { t["weapons"]["knife"]["applied"] = "twenty"; }, "weapons.knife.applied"},
      {"a damage past a float", [](json& t) { t["weapons"]["bazooka"]["applied"] = 1e300; }, "weapons.bazooka.applied"},
      {"a part of a point counted", [](json& t) { t["weapons"]["rifle"]["counted"] = 2.5; }, "weapons.rifle.counted"},
      {"a count past 32 bits", [](json& t) { t["weapons"]["rifle"]["headshotCounted"] = 1LL << 32; },
       "weapons.rifle.headshotCounted"},
      {"a judge that is no device", [](json& t) { t["weapons"]["knife"]["judgedOn"] = "referee"; },
       "weapons.knife.judgedOn"},
      {"a rifle judged where its bullets are not", [](json& t) { t["weapons"]["rifle"]["judgedOn"] = "victim"; },
       "weapons.rifle"},
      {"no head multiplier", [](json& t) { t["weapons"]["rifle"].erase("headshotMultiplier"); }, "headshotMultiplier"},
      {"no claim rate", [](json& t) { t["hitClaims"].erase("perSecond"); }, "hitClaims.perSecond"},
      {"a burst below one claim", [](json& t) { t["hitClaims"]["burst"] = 0.5; }, "hitClaims.burst"},
      {"one call for hits and kills", [](json& t) { t["killCall"] = "Hurt"; }, "killCall"},
      {"no hit call", [](json& t) { t["hitCall"] = ""; }, "hitCall"},
  };
  for (const Case& c : cases) {
    // A fresh table for each case; a shared one would carry earlier changes along and hide which
    // of them was refused. It is turned back into text so that the reader's parsing is covered
    // too.
    json table = Table();
    c.change(table);
    std::string error;
    EXPECT_FALSE(ReadMatchRules(table.dump(), &error)) << c.what;
    // The name may stand anywhere in the reason, so the wording around it is free to change but
    // the rule's name is not.
    EXPECT_NE(error.find(c.named), std::string::npos) << c.what << ": " << error;
  }
  std::string error;
  // Text that breaks off in the middle of the JSON must come back as a refusal with a reason; an
  // exception escaping the reader would fail the test.
  EXPECT_FALSE(ReadMatchRules("{\"hitCall\": ", &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace brakmoor::test
