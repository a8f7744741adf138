// Drawing changes nothing in the game: a level played by the pilot with the same seed and step
// ends the same whether every frame is drawn in the window or none is.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "bot/launch.h"
#include "bot/level_pilot.h"
#include "combat/enemies/enemy_health.h"
#include "combat/player/player_health.h"
#include "platform/render/rendering.h"
#include "platform/world.h"
#include "support/test_device.h"
#include "window/gl_window.h"

namespace brakmoor {
namespace {

// What the game is after `frames` frames of Level1.1: the player, every enemy, the log.
std::string PlayLevel(bool drawn, int frames) {
  test::TestDevice t(test::GameCatalog());
  test::LaunchFresh(t, "Level1.1");
  if (drawn) test::GlWindow::Get().Attach(*t.device);
  LevelPilot pilot(*t.device, {.seed = 3});
  Rendering& rendering = t.device->Subsystem<Rendering>();
  for (int i = 0; i < frames; ++i) {
    pilot.Step();
    t.device->RunFrame();
    if (drawn) rendering.Present();
  }
  std::ostringstream out;
  out.precision(9);
  if (SceneObject* p = t.world().FindTagged("Player")) {
    const Vector3 at = p->transform().position();
    out << "player " << at.x << " " << at.y << " " << at.z << " health " << p->FindComponent<PlayerHealth>()->health
        << "\n";
  }
  for (EnemyHealth* e : t.world().FindAllInWorld<EnemyHealth>(true)) {
    const Vector3 at = e->transform().position();
    out << "enemy " << at.x << " " << at.y << " " << at.z << " health " << e->Health << "\n";
  }
  const std::string folder = t.dir.path().string();  // each run has a data folder of its own
  for (LogLine l : t.log().lines()) {
    if (const auto at = l.text.find(folder); at != std::string::npos) l.text.replace(at, folder.size(), "DATA");
    out << l.text << "\n";
  }
  return out.str();
}

TEST(SameGame, DrawnAndHeadlessRunsPlayTheSameLevel) {
  BRAKMOOR_NEED_WINDOW();
  constexpr int kFrames = 480;
  const std::string headless = PlayLevel(false, kFrames);
  const std::string drawn = PlayLevel(true, kFrames);
  EXPECT_NE(headless.find("enemy"), std::string::npos);
  EXPECT_EQ(drawn, headless);
}

}  // namespace
}  // namespace brakmoor
