// Settings and sharing on the real start: volumes bounded by the master volume and handed to
// the mixer, every setting across a restart, the rate prompt and the share text.
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "menu/menu_fixture.h"
#include "menu/share_script.h"
#include "platform/audio/audio_playback.h"
#include "platform/audio/mixer.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/key_capture.h"
#include "scenes/clip_sounds.h"
#include "support/wav.h"
#include "platform/ui/toggle.h"

namespace brakmoor {
namespace {

// Settings are changed through the menu's controls and then compared in the places that hold them:
// the control, the stored preferences, the hub and the mixer. Restart ends the device and builds a
// new one on the same folder, so what is read afterwards must have come from disk. The sharing
// tests replace environment variables for their own duration, because the way a text is shared
// depends on the display and the tools found.
struct Settings : test::MenuFixture {
  // The game closed and started again on the same data folder.
  void Restart() {
    // The scope was made from the device and therefore has to go before it; the new pair is built
    // in the opposite order.
    t->scope.reset();
    t->device.reset();
    backend.reset();
    rooms.reset();
    DeviceOptions o;
    // The folder is what carries the preferences over; everything else about the device is new.
    o.dataDir = t->dir.path();
    o.fixedStep = 1.0f / 60;
    o.sceneLoadFrames = 3;
    t->device = std::make_unique<Device>(*t->catalog_, o);
    t->scope = std::make_unique<DeviceScope>(*t->device);
    ReachMenu();
  }
  Slider& SliderOf(const char* name) { return *Object(name).FindComponent<Slider>(); }
  float Mixed(const char* name) {
    // Starts at 1, a value no test expects, so a parameter that was not written cannot pass for a
    // real volume. The default of 1 for the stored value serves the same end.
    float v = 1;
    EXPECT_TRUE(device().Subsystem<Mixer>().ReadFloat(name, &v)) << name;
    return v;
  }
  // Each volume's slider, stored value and mixer parameter agree.
  void ExpectVolumes(float master, float music, float sfx) {
    const std::pair<const char*, float> volumes[] = {{"MasterVol", master}, {"MusicVol", music}, {"SFXVol", sfx}};
    for (const auto& [key, value] : volumes) {
      // Exact comparison works because whole numbers are passed along unchanged. The slider is
      // found by name: MusicVol belongs to MusicVolSlider.
      EXPECT_EQ(SliderOf((std::string(key) + "Slider").c_str()).value(), value) << key;
      EXPECT_EQ(device().prefs().ReadFloat(key, 1), value) << key;
      EXPECT_EQ(Mixed(key), value) << key;
    }
  }
};

TEST_F(Settings, TheMasterVolumeBoundsTheOthers) {
  ReachMenu();
  ExpectVolumes(-10, -10, -10);  // the defaults reach the mixer at start-up
  SliderOf("MasterVolSlider").SetValue(-20);
  SliderOf("MusicVolSlider").SetValue(-30);
  SliderOf("SFXVolSlider").SetValue(-70);
  ExpectVolumes(-20, -30, -70);

  SliderOf("MasterVolSlider").SetValue(-60);  // music follows it down, effects stay below
  ExpectVolumes(-60, -60, -70);
  SliderOf("MasterVolSlider").SetValue(-20);
  SliderOf("MusicVolSlider").SetValue(-10);  // master follows it up
  ExpectVolumes(-10, -10, -70);
  SliderOf("SFXVolSlider").SetValue(-5);
  ExpectVolumes(-5, -10, -5);
}

TEST_F(Settings, EverySettingSurvivesARestart) {
  ReachMenu();
  Tap("SettingTab");
  Tap("AudioTab");
  // Three different values with the master highest, so no slider moves another and a mix-up of the
  // stored keys shows.
  SliderOf("MasterVolSlider").SetValue(-15);
  SliderOf("MusicVolSlider").SetValue(-25);
  SliderOf("SFXVolSlider").SetValue(-35);
  Tap("ControlsTab");
  EXPECT_TRUE(Active("ControlsPage"));
  EXPECT_FALSE(Active("AudioPage"));
  Tap("NorthUp");
  Tap("VariableJoystick");
  EXPECT_TRUE(Hub()->MiniMapNorthUp);
  EXPECT_EQ(Hub()->JoystickMode, 2);
  Frames(1);

  Restart();
  ExpectVolumes(-15, -25, -35);
  EXPECT_EQ(Hub()->MasterVol, -15);
  EXPECT_TRUE(Hub()->MiniMapNorthUp);
  EXPECT_EQ(Hub()->JoystickMode, 2);
  EXPECT_TRUE(Object("NorthUp").FindComponent<Toggle>()->isOn());
  EXPECT_FALSE(Object("Rotating").FindComponent<Toggle>()->isOn());
  EXPECT_TRUE(Object("VariableJoystick").FindComponent<Toggle>()->isOn());
  EXPECT_FALSE(Object("FixedJoystick").FindComponent<Toggle>()->isOn());

  // The second round picks the other options. Stored values have to be overwritten, and default
  // values could not satisfy both rounds.
  Tap("SettingTab");
  Tap("ControlsTab");
  Tap("Rotating");
  Tap("FloatingJoystick");
  Frames(1);
  Restart();
  EXPECT_FALSE(Hub()->MiniMapNorthUp);
  EXPECT_EQ(Hub()->JoystickMode, 1);
  EXPECT_TRUE(Object("FloatingJoystick").FindComponent<Toggle>()->isOn());
}

// A key is changed by pressing it: the page listens, the new key is stored where the window's
// controls read it and is still there after a restart; a key another action has is refused
// and changes nothing, and Escape stops listening.
TEST_F(Settings, ARebindingSurvivesARestartAndAConflictingKeyIsRefused) {
  ReachMenu();
  Tap("SettingTab");
  Tap("KeysTab");
  EXPECT_EQ(Text("KnifeKeys"), "F");
  EXPECT_EQ(Text("MoveForwardKeys"), "W, UP");
  KeyCapture& capture = device().Subsystem<KeyCapture>();
  struct Case {
    const char* row;
    const char* pressed;
    const char* knife;    // the stored keys afterwards
    const char* grenade;
    const char* label;    // the row's label afterwards
    const char* message;
  };
  const Case cases[] = {
      {"KnifeKeys", "K", "K", "G", "K", "KNIFE: K"},
      {"GrenadeKeys", "k", "K", "G", "G", "K IS ALREADY USED BY KNIFE"},  // any case
      {"GrenadeKeys", "Mouse Left", "K", "G", "G", "MOUSE LEFT IS ALREADY USED BY FIRE"},
      {"GrenadeKeys", "Escape", "K", "G", "G", ""},
      {"GrenadeKeys", ",", "K", "G", "G", "THAT KEY CANNOT BE USED"},  // it would split the stored keys
      {"GrenadeKeys", "Mouse Right", "K", "Mouse Right", "MOUSE RIGHT", "GRENADE: MOUSE RIGHT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row) + " " + c.pressed);
    Tap(c.row);
    EXPECT_TRUE(capture.listening());
    EXPECT_EQ(Text(c.row), "PRESS A KEY");
    capture.Deliver(c.pressed);
    Frames(1);
    EXPECT_FALSE(capture.listening());
    EXPECT_EQ(device().prefs().ReadString("Controls.Knife", "F"), c.knife);
    EXPECT_EQ(device().prefs().ReadString("Controls.Grenade", "G"), c.grenade);
    EXPECT_EQ(Text(c.row), c.label);
    EXPECT_EQ(Text("KeysMessage"), c.message);
  }
  // Leaving the page while it listens gives the keys back to the game.
  Tap("KnifeKeys");
  Tap("SettingPanel/CloseButton");
  EXPECT_FALSE(capture.listening());

  Frames(1);
  Restart();
  EXPECT_EQ(device().prefs().ReadString("Controls.Knife"), "K");
  Tap("SettingTab");
  Tap("KeysTab");
  EXPECT_EQ(Text("KnifeKeys"), "K");
  EXPECT_EQ(Text("GrenadeKeys"), "MOUSE RIGHT");
  Tap("ResetKeysButton");
  EXPECT_EQ(Text("KnifeKeys"), "F");
  EXPECT_EQ(device().prefs().ReadString("Controls.Grenade"), "G");
}

// The display and mouse settings are stored as they are chosen and shown again after a
// restart; a first start stores none of them.
TEST_F(Settings, DisplayAndMouseSettingsAreStoredAtOnceAndShownAfterARestart) {
  ReachMenu();
  for (const char* key : {"WindowMode", "WindowSize", "Vsync", "FrameCap", "Shadows", "MouseSensitivity", "InvertLook"})
    EXPECT_FALSE(device().prefs().Has(key)) << key;
  Tap("SettingTab");
  Tap("DisplayTab");
  EXPECT_TRUE(Object("Windowed").FindComponent<Toggle>()->isOn());
  EXPECT_EQ(Text("WindowSize"), "1280x720");
  EXPECT_EQ(Text("FrameCap"), "NONE");
  EXPECT_TRUE(Object("Vsync").FindComponent<Toggle>()->isOn());
  Tap("Fullscreen");
  EXPECT_EQ(device().prefs().ReadString("WindowMode"), "Fullscreen");
  ASSERT_TRUE(Object("WindowSize").FindComponent<Dropdown>()->Choose(2));
  EXPECT_EQ(device().prefs().ReadString("WindowSize"), "1920x1080");
  ASSERT_TRUE(Object("FrameCap").FindComponent<Dropdown>()->Choose(2));
  EXPECT_EQ(device().prefs().ReadInt("FrameCap"), 60);
  Tap("Vsync");
  Tap("Shadows");
  EXPECT_EQ(device().prefs().ReadInt("Vsync", 1), 0);
  EXPECT_EQ(device().prefs().ReadInt("Shadows", 1), 0);
  Tap("ControlsTab");
  SliderOf("MouseSensitivity").SetValue(2.04f);
  EXPECT_FLOAT_EQ(device().prefs().ReadFloat("MouseSensitivity"), 2.0f);
  EXPECT_EQ(Text("MouseSensitivityValue"), "2.0");
  Tap("InvertLook");
  EXPECT_EQ(device().prefs().ReadInt("InvertLook"), 1);
  Frames(1);

  Restart();
  Tap("SettingTab");
  Tap("DisplayTab");
  EXPECT_TRUE(Object("Fullscreen").FindComponent<Toggle>()->isOn());
  EXPECT_FALSE(Object("Windowed").FindComponent<Toggle>()->isOn());
  EXPECT_EQ(Text("WindowSize"), "1920x1080");
  EXPECT_EQ(Text("FrameCap"), "60 FPS");
  EXPECT_FALSE(Object("Vsync").FindComponent<Toggle>()->isOn());
  EXPECT_FALSE(Object("Shadows").FindComponent<Toggle>()->isOn());
  Tap("ControlsTab");
  EXPECT_FLOAT_EQ(SliderOf("MouseSensitivity").value(), 2.0f);
  EXPECT_TRUE(Object("InvertLook").FindComponent<Toggle>()->isOn());
  Tap("DisplayTab");
  Tap("Windowed");
  EXPECT_EQ(device().prefs().ReadString("WindowMode"), "Windowed");
}

TEST_F(Settings, QuitAsksFirst) {
  ReachMenu();
  Tap("QuitButton");
  EXPECT_TRUE(Active("QuitPopUp"));
  Tap("QuitNoButton");
  EXPECT_FALSE(Active("QuitPopUp"));
  EXPECT_FALSE(device().quitRequested());
  Tap("QuitButton");
  Tap("QuitYesButton");
  EXPECT_TRUE(device().quitRequested());
}

// A first start's volumes make a level clearly heard without clipping: from a fresh profile
// through the menu into the first level, with the rifle firing, as a player would hear it.
TEST_F(Settings, AFreshProfilesLevelPeaksWellAboveSilenceAndBelowFullScale) {
  Wire();
  std::string error;
  auto wav = WavFileOutput::Create(t->dir.path() / "heard.wav", &error);
  ASSERT_TRUE(wav) << error;
  AudioPlayback playback(device(), std::move(wav), &GameClipSamples);
  device().Boot();
  playback.Prepare();
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) {
      Frames(1);
      playback.MixFrame();
    }
  };
  for (int i = 0; i < 120 && !MenuReady(); ++i) frames(1);
  ASSERT_TRUE(MenuReady());
  Tap("CampaignButton");
  Tap("Level1.1");
  for (int i = 0; i < 60 && device().scenes().activeSceneName() != "Level1.1"; ++i) frames(1);
  ASSERT_EQ(device().scenes().activeSceneName(), "Level1.1");
  frames(30);
  std::string why;
  ASSERT_TRUE(device().Subsystem<Input>().Press(Object("FireButton"), &why, 3)) << why;
  frames(120);
  device().Subsystem<Input>().PointerUp(3, {0, 0});
  frames(30);
  const test::Wav heard = test::ReadWav(t->dir.path() / "heard.wav");
  int peak = 0;
  for (std::int16_t x : heard.samples) peak = std::max(peak, std::abs(static_cast<int>(x)));
  const double dbfs = 20 * std::log10(std::max(peak, 1) / 32768.0);
  EXPECT_GT(dbfs, -15) << "peak " << dbfs << " dBFS over " << heard.frames() << " frames";
  EXPECT_LT(dbfs, -1);
}

TEST_F(Settings, TheRatePromptAsksAfterItsThreshold) {
  ReachMenu();
  struct Case {
    std::int32_t type, counter;
    bool shown;
  };
  // Type 0 asks above 25 and type 1 above 10, with the limit itself still silent. Types -1 and 2
  // do not ask even at 500.
  const Case cases[] = {{0, 25, false}, {0, 26, true},    {1, 10, false},
                        {1, 11, true},  {-1, 500, false}, {2, 500, false}};
  for (const Case& c : cases) {
    device().prefs().WriteInt("RateType", c.type);
    device().prefs().WriteInt("RateCounter", c.counter);
    // Hidden first, or a prompt left open by the row before would count as shown.
    Ui().RateAppDisplay->SetActive(false);
    Ui().RatePromptAtStartUp();
    EXPECT_EQ(Active("RateAppDisplay"), c.shown) << c.type << " " << c.counter;
  }
}

// The counter is raised by each game start; the buttons decide what it does next.
TEST_F(Settings, TheRateButtonsDecideWhenThePromptReturns) {
  ReachMenu();
  Hub()->RateUsLink = "https://example.org/rate";
  struct Case {
    const char* button;
    std::int32_t type, counter;  // afterwards
    bool opened;
  };
  // Later changes to type 1 and counts from 0, so the prompt returns at 11. Close changes nothing,
  // and 30 is still above the limit of type 0. Never and Rate both set -1, which ends the asking.
  const Case cases[] = {{"LaterButton", 1, 0, false},
                        {"CloseButton", 0, 30, false},
                        {"NeverButton", -1, 30, false},
                        {"RateButton", -1, 30, true}};
  for (const Case& c : cases) {
    device().prefs().WriteInt("RateType", 0);
    device().prefs().WriteInt("RateCounter", 30);
    Ui().RateAppPopUp();
    // The list of opened addresses grows over the rows, so only the difference made by this button
    // is checked.
    const std::size_t opened = device().app().openedUrls().size();
    Tap(std::string("RateAppDisplay/Box/") + c.button);
    EXPECT_FALSE(Active("RateAppDisplay")) << c.button;
    // The default of 9 matches no expected value, so a missing key fails the check.
    EXPECT_EQ(device().prefs().ReadInt("RateType", 9), c.type) << c.button;
    EXPECT_EQ(device().prefs().ReadInt("RateCounter", 9), c.counter) << c.button;
    EXPECT_EQ(device().app().openedUrls().size(), opened + (c.opened ? 1 : 0)) << c.button;
  }
  // Declined: the next start counts nothing and asks nothing.
  Frames(1);
  Restart();
  // The last row left type -1 and counter 30, and a start with that type must not raise the
  // counter.
  EXPECT_EQ(device().prefs().ReadInt("RateCounter", 9), 30);
  EXPECT_FALSE(Active("RateAppDisplay"));
}

TEST_F(Settings, TheFirstPromptComesAtTheTwentySixthStart) {
  ReachMenu();
  EXPECT_EQ(device().prefs().ReadInt("RateCounter"), 1);
  // The next two starts raise this to 25, which is not above the limit, and then to 26, which is.
  device().prefs().WriteInt("RateCounter", 24);  // 24 starts counted
  Frames(1);
  Restart();  // the 25th
  EXPECT_FALSE(Active("RateAppDisplay"));
  Restart();  // the 26th
  EXPECT_TRUE(Active("RateAppDisplay"));
}

TEST_F(Settings, LinksOpenOnlyWhenTheConfigurationHasThem) {
  ReachMenu();
  Hub()->FacebookLink = "https://example.org/page";
  // An empty link and an absent one both count as no link, so three taps open a single address.
  Hub()->PrivacyPolicyLink = "";
  Hub()->TermsConditionsLink.reset();
  Tap("SettingTab");
  Tap("AboutTab");
  for (const char* button : {"FacebookButton", "PrivacyPolicyButton", "TermsConditionsButton"}) Tap(button);
  EXPECT_EQ(device().app().openedUrls(), std::vector<std::string>{"https://example.org/page"});
}

// An environment variable set for one test and put back after it.
struct ScopedEnv {
  std::string name;
  // Empty when the variable was not set before, which is different from set to an empty text: the
  // destructor then removes it.
  std::optional<std::string> old;
  ScopedEnv(std::string n, const char* value) : name(std::move(n)) {
    // Copied before the change, since the pointer from getenv may not outlive a call to setenv.
    if (const char* v = std::getenv(name.c_str())) old = v;
    // A null value removes the variable for the duration of the test.
    if (value)
      ::setenv(name.c_str(), value, 1);
    else
      ::unsetenv(name.c_str());
  }
  ~ScopedEnv() {
    if (old)
      ::setenv(name.c_str(), old->c_str(), 1);
    else
      ::unsetenv(name.c_str());
  }
};

constexpr const char* kShareText =
    "Brakmoor\nOnline Single Player And Multiplayer Battle Arena\nGet the Brakmoor Game from the link below.\n\n"
    "https://example.org/get";

TEST_F(Settings, SharingOnADesktopWithAClipboardToolCopiesTheText) {
  ReachMenu();
  Hub()->UpdateLink = "https://example.org/get";
  // A stand-in clipboard tool that keeps what it is given.
  const auto bin = t->dir.path() / "bin";
  std::filesystem::create_directories(bin);
  const auto copied = t->dir.path() / "clipboard.txt";
  // The script writes its standard input to the file. The temporary stream is closed at the end of
  // this statement, so the script is complete before it is run.
  std::ofstream(bin / "xclip") << "#!/bin/sh\ncat > '" << copied.string() << "'\n";
  std::filesystem::permissions(bin / "xclip", std::filesystem::perms::owner_all);
  // The folder goes in front, so this xclip is found first, and the rest of the path stays for the
  // cat it calls.
  ScopedEnv path("PATH", (bin.string() + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "")).c_str());
  // The display only has to be named, as the script never connects to one.
  ScopedEnv display("DISPLAY", ":77");
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);

  Tap("SettingTab");
  Tap("AboutTab");
  Tap("ShareButton");
  std::stringstream text;
  // No frames run after the tap, so the tool must have finished by the time the tap returns.
  text << std::ifstream(copied).rdbuf();
  EXPECT_EQ(text.str(), kShareText);
  EXPECT_TRUE(device().log().Contains("Share: the text is on the clipboard (xclip)"));
}

TEST_F(Settings, SharingWithoutADisplayPrintsTheTextOncePerShare) {
  ReachMenu();
  Hub()->UpdateLink = "https://example.org/get";
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  Tap("SettingTab");
  Tap("AboutTab");
  ShareScript& share = *Object("ShareButton").FindComponent<ShareScript>();
  share.OnApplicationFocus(false);  // the share sheet has the focus

  testing::internal::CaptureStdout();
  share.ShareText();
  share.ShareText();  // while the first is under way: nothing
  Frames(2);
  // The share stays under way however many frames pass, until the focus is back.
  EXPECT_TRUE(share.isProcessing);
  share.OnApplicationFocus(true);
  Frames(2);
  EXPECT_FALSE(share.isProcessing);
  // Two calls but one copy of the text: the second call came while the first was still under way.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(kShareText) + "\n");
  EXPECT_TRUE(device().log().Contains("Share: no display; the text is printed"));
}

}  // namespace
}  // namespace brakmoor
