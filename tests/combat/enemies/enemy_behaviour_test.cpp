// The Campaign enemy in a small arena, frame by frame at 60 frames per second with a fixed
// seed: sight range, pauses and bursts, special attacks, the walk between its posts, and
// the aim at a crouched player.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "combat/enemies/enemy_animation.h"
#include "combat/enemies/enemy_movement.h"
#include "combat/enemies/enemy_weapon_manager.h"
#include "combat/enemy_fixture.h"
#include "combat/player/player_movement.h"
#include "platform/animation/animation_controller.h"
#include "platform/audio/sound_source.h"
#include "platform/navigation/nav_agent.h"
#include "scenes/enemy_templates.h"

namespace brakmoor {
namespace {

// Length of one frame, the slack the checks below give to events that a test can only notice once
// a whole frame has run.
constexpr float kFrame = 1.0f / 60.0f;
// Shots per second. It is a float so that 1 / kFireRate gives the 0.25 s between shots instead of
// an integer division giving 0.
constexpr float kFireRate = 4;

// The player stands at the origin and one enemy `distance` along z. The constructor leaves the
// fight already running, and the tests then step it with RunUntil and read the enemy's state,
// animator and sounds.
struct Arena : test::Range {
  explicit Arena(Enemy kind, float distance) {
    // All four kinds get the same strength before any of them is made, so the expected timings
    // hold whichever kind a test asks for.
    for (EnemyStrength* s : {&hub->enemy1State, &hub->enemy2State, &hub->enemy3State, &hub->enemy4State})
      *s = {.damage = 3, .fireRate = kFireRate};
    // Navigation is built while the floor is the only obstacle and before the enemy exists, which
    // needs it to walk.
    EXPECT_TRUE(BuildNavigation());
    player = &Make(kPlayerTemplates[0], {0, 0, 0});
    // The enumerator is used as an index, so the order of Enemy must match that of
    // kEnemyTemplates. The yaw of 90 degrees puts the enemy side-on to the player, so facing the
    // player later proves that it turned.
    enemy = &Make(kEnemyTemplates[static_cast<int>(kind)], {0, 0, distance}, Quaternion::Euler(0, 90, 0));
    movement = enemy->FindComponent<EnemyMovement>();
    animator = enemy->FindComponent<AnimationController>();
    // This frame runs the start steps and is enough for an enemy in range to enter Attack, which
    // the 44-unit test expects straight after construction.
    Frames(1);
  }
  std::string State() const { return animator->CurrentStateName(0); }
  // Game times of the enemy's rifle sounds (one per shot).
  std::vector<double> Shots() const {
    std::vector<double> out;
    // rfind from position 0 matches only at the start of the name, so it acts as a prefix test.
    for (const PlayedSound& p : enemy->FindComponent<SoundSource>()->history())
      if (p.clip.rfind("RifleState", 0) == 0) out.push_back(p.time);
    return out;
  }
  // Runs until `done` holds or `seconds` pass; false on time-out.
  template <class F>
  bool RunUntil(F done, double seconds) {
    const double until = now() + seconds;
    // `done` runs before the first frame and then once after each one, so the tests also use it to
    // record what happens on the way. It is asked before the clock, so a condition met on the last
    // frame still counts.
    while (!done()) {
      if (now() > until) return false;
      Frames(1);
    }
    return true;
  }

  SceneObject* player = nullptr;
  SceneObject* enemy = nullptr;
  EnemyMovement* movement = nullptr;
  AnimationController* animator = nullptr;
};

// Shot times split into bursts where the gap is longer than a second.
std::vector<std::vector<double>> Bursts(const std::vector<double>& shots) {
  std::vector<std::vector<double>> out;
  for (double t : shots) {
    // The emptiness test must come first, as back() needs an element. Shots at 5.0, 5.25 and 10.0
    // give {5.0, 5.25} and {10.0}.
    if (out.empty() || t - out.back().back() > 1) out.emplace_back();
    out.back().push_back(t);
  }
  return out;
}

TEST(EnemyMovement, AnEnemyFiftyUnitsAwayNeverFires) {
  Arena a(Enemy::enemy1, 50);
  // Twenty seconds is far longer than the longest first pause of 8 s, so an enemy that had seen
  // the player would have fired by now.
  a.Seconds(20);
  EXPECT_EQ(a.movement->enemyState, EnemyState::Idle);
  EXPECT_TRUE(a.Shots().empty());
}

TEST(EnemyMovement, Enemy1At44TurnsPausesFiresTwoBurstsThenWalks) {
  Arena a(Enemy::enemy1, 44);
  const double seen = a.now();
  EXPECT_EQ(a.movement->enemyState, EnemyState::Attack);
  const Vector3 toPlayer = (a.player->transform().position() - a.enemy->transform().position()).normalized();
  // A dot product of unit vectors above 0.999 means less than about 2.6 degrees off; the side-on
  // starting pose would give 0.
  EXPECT_GT(Dot(a.enemy->transform().forward(), toPlayer), 0.999f) << "turned to the player";

  double burstOver = 0;
  ASSERT_TRUE(a.RunUntil(
      [&] {
        // Zero in burstOver means not seen yet, so only the first frame with no bursts left is
        // kept.
        if (a.movement->attackCount1 < 1 && burstOver == 0) burstOver = a.now();
        return a.movement->enemyState == EnemyState::Walking;
      },
      40));
  EXPECT_NEAR(a.now() - burstOver, kFrame, 1e-3) << "enemy1 walks in the frame after its last burst";
  const auto bursts = Bursts(a.Shots());
  ASSERT_EQ(bursts.size(), 2u);
  const double firstPause = bursts[0].front() - seen;
  EXPECT_GE(firstPause, 4 - kFrame);
  EXPECT_LE(firstPause, 8 + kFrame);
  for (const auto& burst : bursts) {
    // At 0.25 s between shots, 5 s of fire hold 20 or 21 shots, the first and last 4.75 or 5 s
    // apart.
    EXPECT_NEAR(burst.back() - burst.front(), 5, 1 / kFireRate + kFrame) << "5 s of fire";
    EXPECT_NEAR(static_cast<double>(burst.size()), 5 * kFireRate, 1.5) << "at the fire rate";
  }
  // This gap starts at the last shot, which may come up to 1 / kFireRate before the burst ends, so
  // only the upper bound is widened by that much.
  const double secondPause = bursts[1].front() - bursts[0].back();
  EXPECT_GE(secondPause, 4);
  EXPECT_LE(secondPause, 8 + 1 / kFireRate + kFrame);
  EXPECT_TRUE(a.enemy->FindComponent<NavAgent>()->hasPath());
}

TEST(EnemyMovement, Enemy3ThrowsAtTheEndOfItsBurstsThenFourSecondsLaterThenWalksFourSecondsAfter) {
  Arena a(Enemy::enemy3, 30);
  double burstsOver = 0;
  std::vector<double> throws;
  std::string last = a.State();
  int grenades = 0;
  bool flying = false;
  ASSERT_TRUE(a.RunUntil(
      [&] {
        if (burstsOver == 0 && a.movement->enemyState == EnemyState::ConsumableAttack) burstsOver = a.now();
        // Only the change into the throwing state counts, as the state itself lasts many frames;
        // `last` must therefore be updated after this comparison.
        if (a.State() != last && a.State() == "Throw Grenade Enemy") throws.push_back(a.now());
        last = a.State();
        const bool now = a.Count(kEnemyGrenadeTemplate) > 0;
        // A grenade is counted when one appears after a frame without any, so two in the air
        // together would count as one.
        grenades += now && !flying;
        flying = now;
        return a.movement->enemyState == EnemyState::Walking;
      },
      60));
  const double walked = a.now();
  ASSERT_EQ(throws.size(), 2u);
  // The trigger is set and taken in the frame the special attack begins.
  EXPECT_NEAR(throws[0], burstsOver, 1e-6);
  EXPECT_NEAR(throws[1] - throws[0], 4, kFrame + 1e-3);
  EXPECT_NEAR(walked - throws[1], 4, kFrame + 1e-3);
  EXPECT_EQ(grenades, 2) << "each throw's grenade left the hand";
}

TEST(EnemyMovement, EachSpecialWeaponLeavesTheHand) {
  struct Case {
    Enemy kind;
    const char* made;
  };
  // enemy1 is left out because it goes straight from its last burst to walking.
  for (const Case c : {Case{Enemy::enemy2, kEnemyKnifeTemplate}, Case{Enemy::enemy3, kEnemyGrenadeTemplate},
                       Case{Enemy::enemy4, kEnemyMissileTemplate}}) {
    SCOPED_TRACE(c.made);
    Arena a(c.kind, 30);
    ASSERT_TRUE(a.RunUntil([&] { return a.movement->enemyState == EnemyState::ConsumableAttack; }, 40));
    ASSERT_TRUE(a.RunUntil([&] { return a.Count(c.made) > 0; }, 2));
    if (c.kind == Enemy::enemy4) {
      SceneObject* missile = a.world().Find(kEnemyMissileTemplate);
      // Read before the next frame, while the enemy still has its pose from the launch: 20 forward
      // and 1 down.
      const Vector3 expected = a.enemy->transform().forward() * 20 - a.enemy->transform().up();
      a.Frames(1);
      const Vector3 v = missile->FindComponent<PhysicsBody>()->velocity();
      EXPECT_NEAR(Distance(v, expected), 0, 0.5f);
      EXPECT_TRUE(a.movement->enemyWeaponManager->consumable->activeFlag()) << "the bazooka in hand";
      EXPECT_FALSE(a.movement->enemyWeaponManager->weapon->activeFlag());
    }
  }
}

TEST(EnemyMovement, WalksToOneRandomPointAndBackAttackingOnEachArrival) {
  Arena a(Enemy::enemy1, 30);
  const Vector3 start = a.enemy->transform().position();
  ASSERT_TRUE(a.RunUntil([&] { return a.movement->enemyState == EnemyState::Walking; }, 40));
  ASSERT_TRUE(a.RunUntil([&] { return a.movement->enemyState == EnemyState::Attack; }, 15)) << "arrived";
  const Vector3 point = a.movement->randomPosition;
  EXPECT_LE(Distance(point, start), 20.0f);
  // The attack starts on arrival, so the enemy gets another second to come to rest before its
  // position is measured.
  a.Seconds(1);
  EXPECT_LT(Distance(a.enemy->transform().position(), point), 0.2f);
  ASSERT_TRUE(a.RunUntil([&] { return a.movement->enemyState == EnemyState::Walking; }, 40));
  ASSERT_TRUE(a.RunUntil([&] { return a.movement->enemyState == EnemyState::Attack; }, 15));
  a.Seconds(1);
  EXPECT_LT(Distance(a.enemy->transform().position(), start), 0.2f) << "back at its spawn point";
  // Exact equality is meant here: the point must be the same one, not a new one drawn nearby.
  EXPECT_EQ(a.movement->randomPosition, point) << "one random point per life";
}

TEST(EnemyMovement, AimsDownOnlyAtACrouchedPlayerByDistance) {
  struct Case {
    float distance;
    bool crouched;
    bool aims;
    float angle;
  };
  // Each crouched row samples one distance, and the angle flattens from -10 at 1.5 units to -0.5
  // at 35. The angle of the standing row is not read.
  const Case cases[] = {{10, false, false, 0}, {1.5f, true, true, -10}, {4, true, true, -5},    {8, true, true, -3},
                        {10, true, true, -2},  {20, true, true, -1},    {35, true, true, -0.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.distance) + (c.crouched ? " crouched" : " standing"));
    Arena a(Enemy::enemy2, c.distance);
    a.player->FindComponent<PlayerMovement>()->Crouch = c.crouched;
    bool aimed = false;
    ASSERT_TRUE(a.RunUntil(
        [&] {
          // Collected over the whole run, so that even a brief aim at a standing player before the
          // burst is caught.
          if (a.animator->ReadBool("Aiming")) aimed = true;
          return a.State() == "Firing Rifle" && a.movement->attacking;
        },
        10));
    a.Frames(1);
    EXPECT_EQ(a.animator->ReadBool("Aiming"), c.aims);
    if (c.aims) {
      EXPECT_FLOAT_EQ(a.animator->ReadFloat("AimAngle"), c.angle);
    } else {
      EXPECT_FALSE(aimed) << "never aims at a standing player";
    }
  }
}

}  // namespace
}  // namespace brakmoor
