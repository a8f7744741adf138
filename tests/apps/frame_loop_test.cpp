// A headless run as the client makes it (its session, its frames, its report): every frame it
// runs is presented to the null renderer through the scene and interface writers, so what the
// writers would get wrong shows in headless runs too.

#include <gtest/gtest.h>

#include <vector>

#include "brakmoor/commands.h"
#include "brakmoor/frame_loop.h"
#include "brakmoor/play_report.h"
#include "brakmoor/play_session.h"
#include "platform/render/rendering.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

TEST(FrameLoop, AHeadlessBotRunPresentsEveryFrameWithTheSceneAndTheInterface) {
  test::TempDir dir;
  cli::PlayOptions o;
  o.dataDir = (dir.path() / "data").string();
  o.headless = true;
  o.quiet = true;
  o.bot = true;
  o.botLevels = 1;
  cli::PlayReport report(o);
  int status = -1;
  const auto session = cli::StartSession(o, report, &status);
  ASSERT_TRUE(session) << status;
  Device& device = session->device();
  Rendering& rendering = device.Subsystem<Rendering>();
  // Last in the order: sees each frame as the scene and interface writers left it.
  struct Drawn {
    std::int64_t frame;
    std::size_t meshes, quads;
  };
  std::vector<Drawn> drawn;
  rendering.AddWriter(Rendering::kOverlayOrder + 1000, [&](Device&, Frame& f) {
    drawn.push_back({device.time().frameCount, f.meshes.size(), f.overlay.quads.size()});
  });

  const cli::FramesRun run = cli::RunFrames(*session, o);
  ASSERT_EQ(report.Finish(*session, run), cli::kExitOk);
  ASSERT_EQ(session->players.front().bot->reports().size(), 1u);

  const std::int64_t frames = device.time().frameCount;
  ASSERT_EQ(drawn.size(), static_cast<std::size_t>(frames)) << "one presented frame per frame run";
  std::size_t withMeshes = 0, withQuads = 0;
  for (std::size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].frame, static_cast<std::int64_t>(i + 1)) << "presented after its own frame";
    withMeshes += drawn[i].meshes > 0;
    withQuads += drawn[i].quads > 0;
  }
  EXPECT_GT(withMeshes, drawn.size() / 2) << "the world was written";
  EXPECT_GT(withQuads, drawn.size() / 2) << "the interface was written";
  EXPECT_GT(rendering.renderer().stats().textureBytes, 0u) << "the interface's images reached the renderer";
  EXPECT_FALSE(rendering.drawsPictures()) << "a headless run still takes no pictures";
  for (const auto& line : device.log().lines()) EXPECT_NE(line.level, LogLevel::Error) << line.text;
}

}  // namespace
}  // namespace brakmoor
