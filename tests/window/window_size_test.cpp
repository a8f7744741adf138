// The window at any size: after a resize the picture fills the new drawable with the right
// aspect and the camera's rays go through what it shows; the client opens at --window's size
// and fills the screen with --fullscreen.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/camera.h"
#include "platform/primitive_mesh.h"
#include "platform/render/rendering.h"
#include "platform/world.h"
#include "support/run_brakmoor.h"
#include "support/test_device.h"
#include "window/gl_window.h"

namespace brakmoor {
namespace {

// Resizes the shared window and waits (a bounded number of event rounds) for the display to
// say it did.
bool ResizeWindow(int width, int height) {
  GameWindow& w = *test::GlWindow::Get().window;
  SDL_SetWindowSize(w.sdl(), width, height);
  for (int i = 0; i < 400; ++i) {
    w.PollEvents(nullptr);
    if (w.drawableWidth() == width && w.drawableHeight() == height) return true;
    SDL_Delay(5);
  }
  return false;
}

bool IsColor(const Picture& p, int x, int y, int channel) {
  const std::uint8_t* px = p.rgba.data() + (static_cast<std::size_t>(y) * p.width + x) * 4;
  for (int c = 0; c < 3; ++c)
    if (c != channel && px[channel] < px[c] + 60) return false;
  return true;
}

struct Resized : ::testing::Test {
  void SetUp() override { BRAKMOOR_NEED_WINDOW(); }
  void TearDown() override {
    if (test::GlWindow::Get().window) {
      EXPECT_TRUE(ResizeWindow(test::GlWindow::kWidth, test::GlWindow::kHeight));
    }
  }
};

TEST_F(Resized, ThePictureFillsTheNewSizeAndTheCameraSeesWhatItShows) {
  struct Case {
    int width, height;
    bool cameraFirst;  // the camera is made before the resize, else after it
  };
  for (const Case c : {Case{480, 480, true}, Case{800, 300, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    test::TestDevice t;
    World& w = t.world();
    auto makeCamera = [&] {
      SceneObject& eye = w.CreateObject("Eye");
      eye.transform().SetPosition({0, 1.6f, -10});
      return &eye.Attach<Camera>();
    };
    Camera* camera = c.cameraFirst ? makeCamera() : nullptr;
    test::GlWindow::Get().Attach(*t.device);
    ASSERT_TRUE(ResizeWindow(c.width, c.height));
    GameWindow& window = *test::GlWindow::Get().window;
    t.device->Subsystem<Rendering>().SetDrawableSize(window.drawableWidth(), window.drawableHeight());
    if (!camera) camera = makeCamera();
    EXPECT_FLOAT_EQ(camera->aspect, static_cast<float>(c.width) / static_cast<float>(c.height));

    // A square panel straight ahead, and a red box where the camera's ray through a point
    // near the right edge of the view goes.
    SceneObject& panel = w.CreateObject("Panel");
    panel.transform().SetPosition({0, 1.6f, 0});
    panel.Attach<PrimitiveMesh>(MeshShape::Box, Vector3{2, 2, 0.1f}, Color{0.1f, 0.8f, 0.1f, 1});
    const Ray ray = camera->RayThroughViewport({0.85f, 0.5f, 0});
    SceneObject& mark = w.CreateObject("Mark");
    mark.transform().SetPosition(ray.origin + ray.direction * 10.0f);
    mark.Attach<PrimitiveMesh>(MeshShape::Box, Vector3{0.6f, 0.6f, 0.6f}, Color{0.9f, 0.1f, 0.1f, 1});
    t.Frames(1);

    Picture p;
    std::string why;
    ASSERT_TRUE(t.device->Subsystem<Rendering>().Capture(&p, &why)) << why;
    ASSERT_EQ(p.width, c.width);
    ASSERT_EQ(p.height, c.height);
    EXPECT_TRUE(IsColor(p, static_cast<int>(0.85f * static_cast<float>(c.width)), c.height / 2, 0));
    // The square stays square: as many green pixels across its middle as down it.
    int across = 0, down = 0;
    for (int x = 0; x < p.width; ++x) across += IsColor(p, x, p.height / 2, 1);
    for (int y = 0; y < p.height; ++y) down += IsColor(p, p.width / 2, y, 1);
    EXPECT_GT(down, 20);
    EXPECT_NEAR(across, down, 3);
  }
}

// The width and height of a PNG file, from its header.
std::pair<int, int> PngSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  unsigned char h[24] = {};
  if (!in.read(reinterpret_cast<char*>(h), sizeof h)) return {0, 0};
  auto be = [&](int at) { return (h[at] << 24) | (h[at + 1] << 16) | (h[at + 2] << 8) | h[at + 3]; };
  return {be(16), be(20)};
}

TEST(ClientWindow, OpensAtTheAskedSizeOrFillsTheScreen) {
  BRAKMOOR_NEED_WINDOW();
  SDL_DisplayMode screen{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &screen), 0) << SDL_GetError();
  struct Case {
    const char* options;
    int width, height;
  };
  const Case cases[] = {
      {"--window 800x600", 800, 600},
      {"--fullscreen", screen.w, screen.h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options);
    test::TempDir dir;
    const std::string shot = (dir.path() / "shot.png").string();
    const auto run = test::RunBrakmoor("-q --vsync off --frames 10 --data " + test::ShellQuote((dir.path() / "data").string()) +
                                       " " + c.options + " --screenshot " + test::ShellQuote(shot));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("running headless"), std::string::npos) << run.err;
    EXPECT_EQ(PngSize(shot), std::make_pair(c.width, c.height));
  }
}

// The preferences file of a data folder holding `values` (JSON of the store's value form).
void WritePreferences(const std::filesystem::path& data, const std::string& values) {
  std::filesystem::create_directories(data);
  std::ofstream(data / "preferences.json") << "{\"values\": {" << values << "}}";
}

std::string Preferences(const std::filesystem::path& data) {
  std::ifstream in(data / "preferences.json");
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The window opens as the stored settings say; an option on the command line wins for its
// run and leaves the stored setting as it was.
TEST(ClientWindow, TheStoredSettingsOpenTheWindowUnlessAnOptionSaysOtherwise) {
  BRAKMOOR_NEED_WINDOW();
  SDL_DisplayMode screen{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &screen), 0) << SDL_GetError();
  struct Case {
    const char* stored;
    const char* options;
    int width, height;
  };
  const Case cases[] = {
      {R"("WindowSize": {"string": "640x480"})", "", 640, 480},
      {R"("WindowSize": {"string": "640x480"})", "--window 800x600", 800, 600},
      {R"("WindowMode": {"string": "Fullscreen"}, "WindowSize": {"string": "640x480"})", "", screen.w, screen.h},
      {R"("WindowMode": {"string": "Fullscreen"})", "--window 800x600", 800, 600},
      {R"("WindowSize": {"string": "640x480"})", "--fullscreen", screen.w, screen.h},
      {R"("WindowSize": {"string": "huge"})", "", 1280, 720},  // unusable: the default
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.stored) + " " + c.options);
    test::TempDir dir;
    const auto data = dir.path() / "data";
    WritePreferences(data, c.stored);
    const std::string shot = (dir.path() / "shot.png").string();
    const auto run = test::RunBrakmoor("-q --vsync off --frames 10 --data " + test::ShellQuote(data.string()) + " " +
                                       c.options + " --screenshot " + test::ShellQuote(shot));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(PngSize(shot), std::make_pair(c.width, c.height));
    const std::string stored = Preferences(data);
    EXPECT_EQ(stored.find("Vsync"), std::string::npos) << "--vsync off is not stored";
    EXPECT_EQ(run.err.find("ALSA"), std::string::npos) << "a missing sound device is one log line: " << run.err;
    if (std::string(c.stored).find("640x480") != std::string::npos) {
      EXPECT_NE(stored.find("640x480"), std::string::npos) << stored;
    }
  }
}

// A setting chosen in the menu changes the window at once.
TEST(ClientWindow, FullscreenChosenInTheMenuFillsTheScreenAtOnce) {
  BRAKMOOR_NEED_WINDOW();
  SDL_DisplayMode screen{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &screen), 0) << SDL_GetError();
  test::TempDir dir;
  const auto data = dir.path() / "data";
  WritePreferences(data, R"("WindowSize": {"string": "640x480"})");
  const std::string before = (dir.path() / "before.png").string(), after = (dir.path() / "after.png").string();
  const auto script = dir.path() / "fullscreen.script";
  std::ofstream(script) << "wait-scene MainMenu 20\nwait 1\nclick SettingTab\nclick DisplayTab\nscreenshot " << before
                        << "\nwait 0.5\ntoggle Fullscreen on\nwait 1\nscreenshot " << after << "\nwait 0.5\nquit\n";
  const auto run = test::RunBrakmoor("-q --vsync off --data " + test::ShellQuote(data.string()) + " --script " +
                                     test::ShellQuote(script.string()));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(PngSize(before), std::make_pair(640, 480));
  EXPECT_EQ(PngSize(after), std::make_pair(screen.w, screen.h));
  EXPECT_NE(Preferences(data).find("Fullscreen"), std::string::npos);
}

// A person's run steps with the measured frame time, so `--seconds` must count game time, not
// frames at the nominal rate (at 250 drawn frames a second, 60 of them are a quarter second).
TEST(ClientWindow, ALengthInSecondsIsGameTimeWhenFramesFollowTheClock) {
  BRAKMOOR_NEED_WINDOW();
  test::TempDir dir;
  const auto run = test::RunBrakmoor("--vsync off --window 320x240 --seconds 1 --data " +
                                     test::ShellQuote((dir.path() / "data").string()));
  ASSERT_EQ(run.status, 0) << run.err;
  const std::size_t at = run.out.find(" s of game time");
  ASSERT_NE(at, std::string::npos) << run.out;
  const double played = std::stod(run.out.substr(run.out.rfind('(', at) + 1));
  EXPECT_GE(played, 1.0) << run.out;
  EXPECT_LT(played, 1.5) << run.out;
}

// A script's screenshot is written before the run ends, even when `quit` comes on the next
// line; one that cannot be written fails the run.
TEST(ClientWindow, EveryScreenshotAScriptAsksForIsWrittenOrTheRunFails) {
  BRAKMOOR_NEED_WINDOW();
  struct Case {
    const char* what;
    const char* file;  // under the test's folder
    const char* after;  // the script's next lines
    bool written;
  };
  const Case cases[] = {
      {"quit at once", "shot.png", "quit\n", true},
      {"a frame later", "shot.png", "wait 0.1\nquit\n", true},
      {"into a missing folder", "no-such-folder/shot.png", "quit\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir dir;
    const std::string shot = (dir.path() / c.file).string();
    const auto script = dir.path() / "shot.script";
    std::ofstream(script) << "wait 0.2\nscreenshot " << shot << "\n" << c.after;
    const auto run = test::RunBrakmoor("-q --vsync off --window 320x240 --data " +
                                       test::ShellQuote((dir.path() / "data").string()) + " --script " +
                                       test::ShellQuote(script.string()));
    EXPECT_EQ(run.status, c.written ? 0 : 1) << run.err;
    EXPECT_EQ(PngSize(shot), c.written ? std::make_pair(320, 240) : std::make_pair(0, 0));
    if (!c.written) {
      EXPECT_NE(run.err.find("a screenshot was not written: " + shot), std::string::npos) << run.err;
    }
  }
}

}  // namespace
}  // namespace brakmoor
