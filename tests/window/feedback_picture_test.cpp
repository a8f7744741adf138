// The aiming and hit feedback as the window draws it in a level: the crosshair on an enemy,
// the hit marker where the shot landed, and the red edge toward an enemy that hits back.
// BRAKMOOR_TEST_SHOTS=FOLDER keeps the pictures (level-hit.png, level-hurt.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "bot/launch.h"
#include "combat/enemies/enemy_health.h"
#include "combat/player/camera_script.h"
#include "combat/player/crosshair.h"
#include "combat/player/hit_marker.h"
#include "combat/player/hurt_indicator.h"
#include "combat/player/player_health.h"
#include "combat/weapons/player_attack.h"
#include "platform/render/rendering.h"
#include "platform/text/fonts.h"
#include "platform/ui/interface_writer.h"
#include "platform/ui/ui_rect.h"
#include "platform/world.h"
#include "scenes/sprite_art.h"
#include "support/test_device.h"
#include "window/gl_window.h"

namespace brakmoor {
namespace {

// Runs the aiming and hit feedback in a live Level1.1 and checks it by counting coloured pixels in
// captured pictures. Each test brings the level to a moment by stepping frames, captures it
// through Draw, then measures small regions placed from the current aim, the screen edges or a
// widget's rectangle. The tests share the device, the interface writer and the player that SetUp
// prepares. Keep only saves a screenshot and decides nothing about the result.
struct FeedbackPicture : ::testing::Test {
  std::unique_ptr<InterfaceWriter> writer;
  std::unique_ptr<test::TestDevice> t;
  SceneObject* player = nullptr;

  void SetUp() override {
    BRAKMOOR_NEED_WINDOW();
    t = std::make_unique<test::TestDevice>(test::GameCatalog());
    test::LaunchFresh(*t, "Level1.1");
    test::GlWindow::Get().Attach(*t->device);
    std::string error;
    auto fonts = Fonts::Open(Fonts::kDefaultFolder, &error);
    ASSERT_TRUE(fonts) << error;
    writer = std::make_unique<InterfaceWriter>(std::move(fonts), &GameSpriteArt);
    writer->Install(*t->device);
    player = t->world().FindTagged("Player");
    // A fatal failure here keeps the test body from running, so the tests use player without a
    // null check.
    ASSERT_NE(player, nullptr);
  }
  void TearDown() override {
    // The device goes first, while the writer installed in it still exists. After a skipped SetUp
    // both pointers are null and the resets do nothing.
    t.reset();
    writer.reset();
  }

  Crosshair& crosshair() { return *player->FindComponentBelow<Crosshair>(); }
  Picture Draw() {
    Rendering& r = t->device->Subsystem<Rendering>();
    Picture p;
    std::string why;
    EXPECT_TRUE(r.Capture(&p, &why)) << why;
    EXPECT_EQ(r.renderer().stats().errors, 0);
    return p;
  }
  void Keep(const char* name) {
    const char* folder = std::getenv("BRAKMOOR_TEST_SHOTS");
    if (!folder) return;
    std::string why;
    EXPECT_TRUE(t->device->Subsystem<Rendering>().Screenshot(std::string(folder) + "/" + name, &why)) << why;
  }
  // Turns the player (and its camera) until its shot would meet the nearest enemy's body.
  bool AimAtNearestEnemy() {
    EnemyHealth* nearest = nullptr;
    float best = 1e9f;
    for (EnemyHealth* e : t->world().FindAllInWorld<EnemyHealth>()) {
      const float d = (e->transform().position() - player->transform().position()).magnitude();
      if (!e->enemyDied && d < best) best = d, nearest = e;
    }
    if (!nearest) return false;
    auto& camera = *player->FindComponentBelow<CameraScript>();
    // The enemy may move and the aim is read anew on each pass, so the correction is repeated, one
    // frame at a time, for at most 40 frames.
    for (int i = 0; i < 40 && !crosshair().aim().onTarget; ++i) {
      const Vector3 to = nearest->transform().position() + Vector3{0, 1.1f, 0} - player->transform().position();
      // Yaw is measured from +z toward +x, in degrees: an offset of x = 1, z = 1 gives 45.
      player->transform().SetRotation(Quaternion::Euler(0, std::atan2(to.x, to.z) * 57.2958f, 0));
      const Vector3 aim = crosshair().aim().point;
      const float miss = aim.y - (nearest->transform().position().y + 1.1f);
      // The yaw is set outright, but the pitch closes in by half the height error, at most 1 a
      // frame: a shot passing 0.6 too high adds 0.3, one 3 too high adds 1.
      camera.rotationY += std::clamp(miss * 0.5f, -1.0f, 1.0f);
      t->Frames(1);
    }
    return crosshair().aim().onTarget;
  }
  // Pixels of the marker's colours in a square of `half` pixels about `centre` (from the top).
  static int Marked(const Picture& p, Vector2 centre, int half, bool white) {
    int n = 0;
    for (int y = static_cast<int>(centre.y) - half; y <= static_cast<int>(centre.y) + half; ++y)
      for (int x = static_cast<int>(centre.x) - half; x <= static_cast<int>(centre.x) + half; ++x) {
        if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
        const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(y) * p.width + x) * 4];
        // Red must exceed 150 and 2.5 times both other channels: (200, 70, 70) counts, as 2.5 * 70
        // = 175, while (200, 90, 90) does not, as 2.5 * 90 = 225.
        n += white ? px[0] > 235 && px[1] > 235 && px[2] > 235
                   : px[0] > 150 && px[0] > 2.5 * px[1] && px[0] > 2.5 * px[2];
      }
    return n;
  }
};

TEST_F(FeedbackPicture, AHitOnAnEnemyShowsItsMarkerAtTheRedCrosshair) {
  ASSERT_TRUE(AimAtNearestEnemy());
  const Vector2 v = crosshair().aim().viewport;
  Picture p = Draw();
  // The viewport's y runs up from the bottom and the picture's rows run down from the top. In a
  // 640x360 picture, (0.5, 0.6) becomes pixel (320, 144).
  const Vector2 at{v.x * p.width, (1 - v.y) * p.height};
  const int half = p.height / 40;
  EXPECT_GT(Marked(p, at, half, false), 8) << "the crosshair is red on the enemy";
  // White pixels already there before the shot, so that bright scenery behind the crosshair is not
  // taken for the marker's ticks.
  const int before = Marked(p, at, half * 2, true);

  PlayerAttack& attack = *player->FindComponent<PlayerAttack>();
  HitMarker& marker = *player->FindComponentBelow<HitMarker>();
  attack.BulletPressedDown();
  // Fire stays held until any of the three marker counts rises. Re-aiming steps frames of its own,
  // so the wait can outlast 180 frames.
  for (int i = 0; i < 180 && marker.raised[0] + marker.raised[1] + marker.raised[2] == 0; ++i) {
    if (!crosshair().aim().onTarget) AimAtNearestEnemy();
    t->Frames(1);
  }
  attack.BulletPressedUp();
  ASSERT_GT(marker.raised[0] + marker.raised[1] + marker.raised[2], 0) << "no shot hit";
  p = Draw();
  Keep("level-hit.png");
  const Vector2 now = crosshair().aim().viewport;
  EXPECT_GT(Marked(p, {now.x * p.width, (1 - now.y) * p.height}, half * 2, true), before + 10)
      << "the ticks about the crosshair";

  // The kill: its own marker, and the body lies where it fell.
  EnemyHealth* enemy = nullptr;
  // Takes the enemy with the least health left; on a tie the first one found stays.
  for (EnemyHealth* e : t->world().FindAllInWorld<EnemyHealth>(true))
    if (!enemy || e->Health < enemy->Health) enemy = e;
  ASSERT_NE(enemy, nullptr);
  enemy->TakeDamage(1000, "non-headshot");
  // Exactly one kill is expected, so the burst above must not have killed anyone already.
  EXPECT_EQ(marker.raised[2], 1);
  t->Frames(3);
  Draw();
  Keep("level-kill.png");
  t->Frames(90);
  Draw();
  Keep("level-enemy-down.png");
}

TEST_F(FeedbackPicture, AnEnemyHittingThePlayerReddensTheEdgeTowardIt) {
  ASSERT_TRUE(AimAtNearestEnemy());
  // Turned away: the enemy is behind.
  player->transform().SetRotation(player->transform().rotation() * Quaternion::Euler(0, 180, 0));
  PlayerHealth& health = *player->FindComponent<PlayerHealth>();
  HurtIndicator& hurt = *player->FindComponentBelow<HurtIndicator>(true);
  const float full = health.health;
  // Stops at the first loss of health, so the picture is taken while the hit is still recent.
  for (int i = 0; i < 60 * 40 && health.health == full; ++i) t->Frames(1);
  ASSERT_LT(health.health, full) << "the enemies never hit";
  t->Frames(2);
  const Picture p = Draw();
  Keep("level-hurt.png");
  EXPECT_GT(hurt.HitStrength(HurtIndicator::Bottom), 0.5f);
  // Both squares are 11x11 pixels, 121 in all, close to the edge. Comparing bottom with top shows
  // that the red points toward the enemy and does not simply tint the whole screen.
  const int bottom = Marked(p, {p.width / 2.0f, p.height - 6.0f}, 5, false);
  const int top = Marked(p, {p.width / 2.0f, 6.0f}, 5, false);
  EXPECT_GT(bottom, 30) << "the bottom edge is red";
  EXPECT_LT(top, bottom / 4);
}

TEST_F(FeedbackPicture, TheReloadAndTheLowHealthWarningAreDrawn) {
  // (Pictures of each moment for a person to look at, with a look at what must show.)
  auto brightIn = [&](const Picture& p, const char* path) {
    ScreenRect r;
    SceneObject& o = player->transform().Find(path)->sceneObject();
    EXPECT_TRUE(ScreenRectOf(o, &r)) << path;
    // The widget's rectangle is scaled from canvas units to picture pixels. Its y runs upward,
    // hence the flipped row below.
    const float k = CanvasOf(o)->pixelScale();
    int n = 0;
    for (int y = static_cast<int>(r.yMin * k); y < static_cast<int>(r.yMax * k); ++y)
      for (int x = static_cast<int>(r.xMin * k); x < static_cast<int>(r.xMax * k); ++x) {
        const std::uint8_t* px = &p.rgba[(static_cast<std::size_t>(p.height - 1 - y) * p.width + x) * 4];
        n += px[0] > 235;  // the white and the light red lines
      }
    return n;
  };
  PlayerAttack& attack = *player->FindComponent<PlayerAttack>();
  attack.BulletPressedDown();
  for (int i = 0; i < 600 && !attack.isReloading; ++i) t->Frames(1);
  ASSERT_TRUE(attack.isReloading);
  t->Frames(60);
  Picture p = Draw();
  Keep("level-reload.png");
  EXPECT_GT(brightIn(p, "GamePlay UI/Reloading"), 40);

  PlayerHealth& health = *player->FindComponent<PlayerHealth>();
  // Leaves 20 health whatever the enemies have already taken: with 90 left it deals 70.
  health.TakeDamage(health.health - 20);
  t->Frames(2);
  p = Draw();
  Keep("level-low-health.png");
  EXPECT_GT(brightIn(p, "HurtUI/LowHealth"), 40);

  // More than the 20 left, so this hit is the fatal one; the frames after it let the death screen
  // develop before the picture.
  health.TakeDamage(50);
  for (int i = 0; i < 75; ++i) t->Frames(1);
  Draw();
  Keep("level-death.png");
}

}  // namespace
}  // namespace brakmoor
