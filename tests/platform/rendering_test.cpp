// The game side of drawing: what the scene writer describes, and the hand-over to a renderer.
#include <gtest/gtest.h>

#include "platform/camera.h"
#include "platform/primitive_mesh.h"
#include "platform/render/matrix.h"
#include "platform/render/rendering.h"
#include "platform/world.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

// The device is declared first because the two references below are initialised from it, and
// members are built in the order they are declared.
struct RenderingFixture : ::testing::Test {
  test::TestDevice t;
  World& w = t.world();
  Rendering& rendering = t.device->Subsystem<Rendering>();

  // "at" is a world position, and the parent is set before it is applied. The object is returned
  // so that a test can go on to move, hide or disable it.
  SceneObject& Mesh(const char* name, MeshShape shape, Vector3 at, Vector3 size, SceneObject* parent = nullptr) {
    SceneObject& o = w.CreateObject(name, parent);
    o.transform().SetPosition(at);
    o.Attach<PrimitiveMesh>(shape, size, Color{0.5f, 0.5f, 0.5f, 1});
    return o;
  }
};

TEST_F(RenderingFixture, SceneWriterDescribesWhatIsShownWhereItStands) {
  SceneObject& parent = w.CreateObject("Parent");
  parent.transform().SetPosition({10, 0, 0});
  parent.transform().SetLocalScale({2, 2, 2});
  // The local position replaces the world position passed to Mesh. With the parent at x = 10 and
  // scale 2, local (0, 1, 0) lands at world (10, 2, 0).
  Mesh("Box", MeshShape::Box, {0, 1, 0}, {1, 2, 3}, &parent).transform().SetLocalPosition({0, 1, 0});
  // Two separate ways of not being drawn: an inactive object here, a disabled component on the
  // next line. Neither may add to the mesh count.
  Mesh("Hidden", MeshShape::Sphere, {}, Vector3::one()).SetActive(false);
  Mesh("Disabled", MeshShape::Sphere, {}, Vector3::one()).FindComponent<PrimitiveMesh>()->SetEnabled(false);
  Mesh("Capsule", MeshShape::Capsule, {0, 0, 5}, {1, 3, 1});
  SceneObject& eye = w.CreateObject("Eye");
  eye.Attach<Camera>().depth = 2;
  SceneObject& map = w.CreateObject("Map");
  Camera& mapCamera = map.Attach<Camera>();
  // The lower depth draws first, so this camera comes out as cameras[0] although it was created
  // second.
  mapCamera.depth = -1;
  mapCamera.targetTexture = "MiniMap";
  t.Frames(1);
  rendering.Present();

  const Frame& f = rendering.lastFrame();
  // The box, and the capsule as a cylinder between two spheres (its ends stay round).
  ASSERT_EQ(f.meshes.size(), 4u);
  const MeshItem& box = f.meshes[0];
  EXPECT_EQ(box.shape, MeshShape::Box);
  const Vector3 centre = box.model.ToWorldPoint({0, 0, 0});
  EXPECT_NEAR(centre.x, 10, 1e-4);
  EXPECT_NEAR(centre.y, 2, 1e-4);  // the local offset, scaled by the parent
  // The corner lies half a size from the centre, doubled by the parent: 0.5 * 1 * 2 = 1 in x and
  // 0.5 * 3 * 2 = 3 in z.
  const Vector3 corner = box.model.ToWorldPoint({0.5f, 0.5f, 0.5f});
  EXPECT_NEAR(corner.x - centre.x, 1, 1e-4);
  EXPECT_NEAR(corner.z - centre.z, 3, 1e-4);
  EXPECT_EQ(f.meshes[1].shape, MeshShape::Cylinder);
  // The capsule is 3 tall and 1 wide, so its round ends have radius 0.5 and their centres lie 1.5
  // - 0.5 = 1 above and below the middle.
  EXPECT_NEAR(f.meshes[2].model.ToWorldPoint({0, 0, 0}).y, 1, 1e-4);
  EXPECT_NEAR(f.meshes[3].model.ToWorldPoint({0, 0, 0}).y, -1, 1e-4);

  // Views in draw order; the minimap's renders into a named image of its own.
  ASSERT_EQ(f.cameras.size(), 2u);
  EXPECT_EQ(f.cameras[0].target, rendering.ImageNamed("MiniMap"));
  // Target 0 stands for a camera without a named image.
  EXPECT_EQ(f.cameras[1].target, 0u);
  ASSERT_EQ(f.targets.size(), 1u);
  EXPECT_EQ(f.targets[0].id, f.cameras[0].target);
  EXPECT_EQ(rendering.renderer().stats().meshItems, 4);
}

TEST_F(RenderingFixture, ImagesReachTheRendererOnceAndAreCountedUntilReleased) {
  const ImageId atlas = rendering.NewImage();
  EXPECT_NE(atlas, rendering.ImageNamed("Logo"));
  // A name keeps its id, so asking twice gives the same image and not a second one.
  EXPECT_EQ(rendering.ImageNamed("Logo"), rendering.ImageNamed("Logo"));
  rendering.Upload({atlas, PixelFormat::Alpha8, 64, 32, 0, 0, 64, 32, std::vector<std::uint8_t>(64 * 32)});
  rendering.Upload({rendering.ImageNamed("Logo"), PixelFormat::Rgba8, 8, 8, 0, 0, 8, 8, std::vector<std::uint8_t>(256)});
  rendering.Present();
  EXPECT_EQ(rendering.lastFrame().uploads.size(), 2u);
  // One byte a pixel for Alpha8 and four for Rgba8: 2048 + 256 = 2304 bytes.
  EXPECT_EQ(rendering.renderer().stats().textureBytes, 64u * 32 + 8 * 8 * 4);
  rendering.Release(atlas);
  rendering.Present();
  // Uploads belong to one frame only; the second Present must not send them again.
  EXPECT_TRUE(rendering.lastFrame().uploads.empty());
  EXPECT_EQ(rendering.renderer().stats().textureBytes, 8u * 8 * 4);
}

TEST_F(RenderingFixture, WritersRunInOrderAfterTheScene) {
  std::vector<int> seen;
  // Added in reverse on purpose: the order number decides who runs first, not the order of the
  // AddWriter calls.
  rendering.AddWriter(Rendering::kOverlayOrder + 1, [&](Device&, Frame&) { seen.push_back(2); });
  rendering.AddWriter(Rendering::kOverlayOrder, [&](Device&, Frame& f) {
    seen.push_back(1);
    f.overlay.quads.push_back({});
  });
  rendering.Present();
  EXPECT_EQ(seen, (std::vector<int>{1, 2}));
  EXPECT_EQ(rendering.renderer().stats().overlayQuads, 1);
}

TEST_F(RenderingFixture, HeadlessRunsTakeNoPictures) {
  std::string why;
  EXPECT_FALSE(rendering.RequestScreenshot((t.dir.path() / "a.png").string(), &why));
  EXPECT_EQ(why, "nothing is drawn in a headless run");
  EXPECT_FALSE(rendering.Screenshot((t.dir.path() / "a.png").string(), &why));
  // Both calls were given this path, so one check covers them both.
  EXPECT_FALSE(std::filesystem::exists(t.dir.path() / "a.png"));
}

// What a renderer may leave out of a pass: only a box that no part of could be drawn. A camera
// at the origin looks along +Z (60 degrees, 16:9, near 0.3, far 100); the sun's orthographic
// view reaches 10 m each side between 1 and 50 m.
TEST(ClipVolume, OnlyBoxesWhollyBeyondOneFaceAreOutside) {
  const Matrix4 camera = Matrix4::Perspective(60, 16.0f / 9, 0.3f, 100) * Matrix4::View({0, 0, 0}, Quaternion{});
  const Matrix4 sun = Matrix4::Orthographic(10, 10, 1, 50) * Matrix4::View({0, 0, 0}, Quaternion{});
  struct Case {
    const char* what;
    const Matrix4& view;
    Vector3 at, size;
    bool outside;
  };
  const Case cases[] = {
      {"in front", camera, {0, 0, 10}, {1, 1, 1}, false},
      {"behind the eye", camera, {0, 0, -5}, {1, 1, 1}, true},
      {"past the far plane", camera, {0, 0, 120}, {1, 1, 1}, true},
      {"reaching back over the far plane", camera, {0, 0, 100}, {1, 1, 3}, false},
      {"nearer than the near plane", camera, {0, 0, 0.1f}, {0.1f, 0.1f, 0.1f}, true},
      {"off to the left", camera, {-30, 0, 10}, {1, 1, 1}, true},
      {"its edge just in view", camera, {-10.5f, 0, 10}, {2, 1, 1}, false},
      {"the ground round the eye", camera, {0, -1, 0}, {200, 0.2f, 200}, false},
      {"below the view", camera, {0, -30, 10}, {1, 1, 1}, true},
      {"in the sun's reach", sun, {9, 0, 25}, {1, 1, 1}, false},
      {"beside the sun's reach", sun, {12, 0, 25}, {1, 1, 1}, true},
      {"beyond the sun's far plane", sun, {0, 0, 60}, {4, 4, 4}, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(OutsideClipVolume(c.view * Matrix4::Compose(c.at, Quaternion{}, c.size)), c.outside) << c.what;
  // A turned box is judged by its corners: a tall post left of the view is outside; laid down
  // across the view's edge, it reaches in.
  EXPECT_TRUE(OutsideClipVolume(camera * Matrix4::Compose({-16, 0, 8}, Quaternion{}, {1, 30, 1})));
  EXPECT_FALSE(OutsideClipVolume(camera * Matrix4::Compose({-16, 0, 8}, Quaternion::Euler(0, 0, 90), {1, 30, 1})));
}

}  // namespace
}  // namespace brakmoor
