// Pictures of the world, looked at structurally: where the sky and the ground are, what covers
// what, tracers and shadows, the character where the camera sees it, and whole scenes drawn
// without a GL error.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "bot/launch.h"
#include "combat/arena_fixture.h"
#include "platform/camera.h"
#include "platform/primitive_mesh.h"
#include "platform/render/figure.h"
#include "platform/render/rendering.h"
#include "platform/world.h"
#include "support/test_device.h"
#include "window/gl_window.h"

namespace brakmoor {
namespace {

struct Rgb {
  int r, g, b;
  int brightness() const { return r + g + b; }
};

Rgb At(const Picture& p, int x, int y) {  // y from the top
  const std::uint8_t* px = p.rgba.data() + (static_cast<std::size_t>(y) * p.width + x) * 4;
  return {px[0], px[1], px[2]};
}

// Where a world point falls in the picture of `camera` (x, y from the top left).
Vector2 Project(const Camera& camera, const Picture& p, Vector3 world) {
  const Transform& t = camera.transform();
  const Matrix4 vp = Matrix4::Perspective(camera.fieldOfView, static_cast<float>(p.width) / p.height,
                                          camera.nearClipPlane, camera.farClipPlane) *
                     Matrix4::View(t.position(), t.rotation());
  const Vector3 ndc = vp.ToWorldPoint(world);
  return {(ndc.x + 1) / 2 * p.width, (1 - ndc.y) / 2 * p.height};
}

Picture Draw(Device& device) {
  Picture p;
  std::string why;
  EXPECT_TRUE(device.Subsystem<Rendering>().Capture(&p, &why)) << why;
  EXPECT_EQ(device.Subsystem<Rendering>().renderer().stats().errors, 0);
  return p;
}

// A plain yard: ground, a camera 1.6 m up at z = -10 looking along +Z.
struct Yard : ::testing::Test {
  test::TestDevice t;
  World& w = t.world();
  Camera* camera = nullptr;

  void SetUp() override {
    BRAKMOOR_NEED_WINDOW();
    test::GlWindow::Get().Attach(*t.device);
    SceneObject& ground = w.CreateObject("Ground");
    ground.transform().SetPosition({0, -0.5f, 0});
    ground.Attach<PrimitiveMesh>(MeshShape::Box, Vector3{60, 1, 60}, Color{0.45f, 0.35f, 0.22f, 1}).surface =
        MeshSurface::Dirt;
    SceneObject& eye = w.CreateObject("Eye");
    eye.transform().SetPosition({0, 1.6f, -10});
    camera = &eye.Attach<Camera>();
    t.Frames(1);
  }

  SceneObject& Box(const char* name, Vector3 at, Vector3 size, Color c) {
    SceneObject& o = w.CreateObject(name);
    o.transform().SetPosition(at);
    o.Attach<PrimitiveMesh>(MeshShape::Box, size, c);
    return o;
  }
  Rgb AtWorld(const Picture& p, Vector3 world) {
    const Vector2 at = Project(*camera, p, world);
    return At(p, static_cast<int>(at.x), static_cast<int>(at.y));
  }
};

TEST_F(Yard, SkyIsAboveTheHorizonAndGroundBelow) {
  const Picture p = Draw(*t.device);
  ASSERT_EQ(p.width, test::GlWindow::kWidth);
  // The camera looks level: the horizon runs through the middle of the picture.
  for (int y : {5, p.height * 2 / 5}) {
    const Rgb sky = At(p, p.width / 2, y);
    EXPECT_GT(sky.b, sky.r + 20) << "row " << y;
  }
  for (int y : {p.height * 3 / 5, p.height - 5}) {
    const Rgb ground = At(p, p.width / 2, y);
    EXPECT_GT(ground.r, ground.b) << "row " << y;
  }
}

TEST_F(Yard, WhatStandsInFrontIsSeenAndWhatIsBehindAWallIsNot) {
  Box("Enemy", {0, 1, 0}, {0.8f, 2, 0.8f}, {0.9f, 0.1f, 0.1f, 1});
  t.Frames(1);
  const Rgb seen = AtWorld(Draw(*t.device), {0, 1, 0});
  EXPECT_GT(seen.r, 2 * seen.g + 20);
  Box("Wall", {0, 1.5f, -5}, {6, 3, 0.5f}, {0.5f, 0.5f, 0.5f, 1});
  t.Frames(1);
  const Picture hidden = Draw(*t.device);
  for (int y = 0; y < hidden.height; ++y)
    for (int x = 0; x < hidden.width; ++x) {
      const Rgb c = At(hidden, x, y);
      ASSERT_FALSE(c.r > 2 * c.g + 20 && c.r > 2 * c.b + 20) << "red at " << x << "," << y;
    }
}

TEST_F(Yard, AShotDrawsATracer) {
  auto bright = [](const Picture& p) {
    int n = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        const Rgb c = At(p, x, y);
        n += c.r > 220 && c.g > 170 && c.b < 170;
      }
    return n;
  };
  EXPECT_EQ(bright(Draw(*t.device)), 0);
  SceneObject& bullet = w.CreateObject("PlayerBullet");
  bullet.transform().SetPosition({0.3f, 1.4f, 0});
  bullet.transform().SetRotation(Quaternion::Euler(0, 90, 0));  // flying across the view
  bullet.Attach<EffectLook>(EffectKind::Tracer, Color{1, 0.9f, 0.5f, 1}, 2.5f, 0.08f);
  t.Frames(6);  // grown to its length
  EXPECT_GT(bright(Draw(*t.device)), 15);  // a thin streak, bright for some 60 pixels
}

TEST_F(Yard, ShadowsDarkenTheGroundBesideABox) {
  Box("Crate", {0, 1, 0}, {1, 2, 1}, {0.6f, 0.6f, 0.6f, 1});
  t.Frames(1);
  Rendering& r = t.device->Subsystem<Rendering>();
  // The sun comes from the right and from behind the camera: the shadow falls to the left and back.
  const Vector3 shaded{-0.75f, 0, 0.4f}, open{3, 0, -2};
  const Picture lit = (r.SetShadows(false), Draw(*t.device));
  const Picture shadowed = (r.SetShadows(true), Draw(*t.device));
  EXPECT_LT(AtWorld(shadowed, shaded).brightness(), AtWorld(lit, shaded).brightness() * 4 / 5);
  EXPECT_NEAR(AtWorld(shadowed, open).brightness(), AtWorld(lit, open).brightness(), 12);
}

TEST(PictureOfThePlayer, TheCharacterCoversWhereItsBoundsProject) {
  BRAKMOOR_NEED_WINDOW();
  test::ArenaDevice a;
  test::GlWindow::Get().Attach(*a.t.device);
  const Camera& camera = *a.world().FindTagged("MainCamera")->FindComponent<Camera>();
  const Picture with = Draw(*a.t.device);
  const Vector3 chest = a.player->transform().position() + Vector3{0, 1.25f, 0};
  const Vector2 at = Project(camera, with, chest);
  ASSERT_GT(at.x, 0);
  ASSERT_LT(at.x, with.width);
  ASSERT_GT(at.y, 0);
  ASSERT_LT(at.y, with.height);
  a.player->FindComponent<Figure>()->SetEnabled(false);
  const Picture without = Draw(*a.t.device);
  const Rgb c1 = At(with, static_cast<int>(at.x), static_cast<int>(at.y));
  const Rgb c2 = At(without, static_cast<int>(at.x), static_cast<int>(at.y));
  EXPECT_GT(std::abs(c1.r - c2.r) + std::abs(c1.g - c2.g) + std::abs(c1.b - c2.b), 30);
}

// Whole scenes of the game, each drawn without a GL error and with what a player should see.
TEST(PictureOfScenes, EachSceneDrawsWithoutAnError) {
  BRAKMOOR_NEED_WINDOW();
  for (const char* level : {"Level1.1", "Level6.6", "Level3.2.1"}) {
    SCOPED_TRACE(level);
    test::TestDevice t(test::GameCatalog());
    test::LaunchFresh(t, level);
    test::GlWindow::Get().Attach(*t.device);
    const Picture p = Draw(*t.device);
    const RenderStats s = t.device->Subsystem<Rendering>().renderer().stats();
    EXPECT_EQ(s.errors, 0);
    EXPECT_EQ(s.views, 2);  // the follow camera and the minimap
    EXPECT_GT(s.meshItems, 40);
    EXPECT_LT(s.drawCalls, 20);  // batched: a draw per shape and pass, not per item
    // Sky at the top, something else lower down.
    EXPECT_GT(At(p, p.width / 2, 2).b, At(p, p.width / 2, 2).r);
  }
}

}  // namespace
}  // namespace brakmoor
