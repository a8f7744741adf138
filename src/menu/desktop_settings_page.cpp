/*
 * Ties the settings controls to the stored desktop preferences in both directions. OnCreate adds
 * listeners that write each change to the preferences at once. Show reads the preferences back and
 * sets the controls quietly, so that filling in the page does not count as a change by the player.
 * The dropdowns report only an index, so their option lists and caps_ must stay in the order in
 * which Show built them.
 */
#include "menu/desktop_settings_page.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/desktop_settings.h"
#include "platform/device.h"
#include "platform/ui/dropdown.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "platform/ui/toggle.h"

namespace brakmoor {
namespace {

using S = DesktopSettings;

// A cap of 0 reads NONE, and 60 reads 60 FPS.
std::string CapCaption(int cap) { return cap == 0 ? "NONE" : std::to_string(cap) + " FPS"; }

std::string SensitivityCaption(float v) {
  char text[16];
  std::snprintf(text, sizeof text, "%.1f", static_cast<double>(v));
  return text;
}

}  // namespace

// Show compares these texts with WindowSizeText, so they must be written in the same form, or a
// stored size would be listed twice.
const std::vector<std::string>& DesktopSettingsPage::WindowSizes() {
  static const std::vector<std::string> sizes = {"1280x720", "1600x900", "1920x1080", "2560x1440"};
  return sizes;
}

const std::vector<int>& DesktopSettingsPage::FrameCaps() {
  static const std::vector<int> caps = {0, 30, 60, 120, 144, 240};
  return caps;
}

void DesktopSettingsPage::OnCreate() {
  // Each listener captures a copy of this handle and tests it before use, so a change that arrives
  // when it is empty does nothing.
  Ref<DesktopSettingsPage> self(*this);
  auto onToggle = [&](Ref<Toggle>& t, auto write) {
    if (!t) return;
    t->changeActions.Add([self, write](bool on) {
      if (self) write(self->device().prefs(), on);
    });
  };
  onToggle(InvertLook, [](Preferences& p, bool on) { p.WriteInt(S::kInvertLook, on ? 1 : 0); });
  // The window mode is written from the Fullscreen toggle alone; the Windowed toggle gets no
  // listener here.
  onToggle(Fullscreen, [](Preferences& p, bool on) { p.WriteString(S::kWindowMode, on ? "Fullscreen" : "Windowed"); });
  onToggle(Vsync, [](Preferences& p, bool on) { p.WriteInt(S::kVsync, on ? 1 : 0); });
  onToggle(Shadows, [](Preferences& p, bool on) { p.WriteInt(S::kShadows, on ? 1 : 0); });
  if (MouseSensitivity)
    MouseSensitivity->changeActions.Add([self](float v) {
      if (!self) return;
      // A slider value of 1.26 becomes 12.6, rounds to 13 and is stored as 1.3, so the stored
      // value and the caption agree.
      const float rounded = std::round(v * 10) / 10;  // in tenths, as shown
      self->device().prefs().WriteFloat(S::kMouseSensitivity, rounded);
      if (self->MouseSensitivityValue) self->MouseSensitivityValue->text = SensitivityCaption(rounded);
    });
  if (WindowSize)
    WindowSize->changeActions.Add([self](int i) {
      if (!self || !self->WindowSize) return;
      const auto& options = self->WindowSize->options;
      // The option's text is stored, not its index, so the choice stays valid if the list is
      // reordered.
      if (i >= 0 && i < static_cast<int>(options.size()))
        self->device().prefs().WriteString(S::kWindowSize, options[static_cast<std::size_t>(i)]);
    });
  if (FrameCap)
    FrameCap->changeActions.Add([self](int i) {
      // caps_ runs parallel to the dropdown's options and holds the numbers behind the captions.
      // The range check also covers a change that comes before Show has filled it.
      if (self && i >= 0 && i < static_cast<int>(self->caps_.size()))
        self->device().prefs().WriteInt(S::kFrameCap, self->caps_[static_cast<std::size_t>(i)]);
    });
}

// Read afresh each time the page is enabled, so the controls show the stored values.
void DesktopSettingsPage::OnEnabled() { Show(); }

void DesktopSettingsPage::Show() {
  const S s = S::Read(device().prefs());
  if (MouseSensitivity) {
    MouseSensitivity->minValue = S::kMinSensitivity;
    MouseSensitivity->maxValue = S::kMaxSensitivity;
    MouseSensitivity->SetValueQuietly(s.mouseSensitivity);
  }
  if (MouseSensitivityValue) MouseSensitivityValue->text = SensitivityCaption(s.mouseSensitivity);
  if (InvertLook) InvertLook->SetIsOnQuietly(s.invertLook);
  if (Windowed) Windowed->SetIsOnQuietly(!s.fullscreen);
  if (Fullscreen) Fullscreen->SetIsOnQuietly(s.fullscreen);
  if (Vsync) Vsync->SetIsOnQuietly(s.vsync);
  if (Shadows) Shadows->SetIsOnQuietly(s.shadows);
  if (WindowSize) {
    std::vector<std::string> sizes = WindowSizes();
    const std::string stored = WindowSizeText(s.width, s.height);
    // A stored size outside the list is added for this showing, so the dropdown can select it:
    // 1366x768 would become the fifth entry, index 4. The search below therefore finds a match
    // every time.
    if (std::find(sizes.begin(), sizes.end(), stored) == sizes.end()) sizes.push_back(stored);
    WindowSize->options = sizes;
    WindowSize->SetValueQuietly(static_cast<int>(std::find(sizes.begin(), sizes.end(), stored) - sizes.begin()));
  }
  if (FrameCap) {
    caps_ = FrameCaps();
    // A stored cap of 75 is likewise added at index 6 and captioned 75 FPS. Only this page's copy
    // grows, not the shared list.
    if (std::find(caps_.begin(), caps_.end(), s.frameCap) == caps_.end()) caps_.push_back(s.frameCap);
    FrameCap->options.clear();
    for (int cap : caps_) FrameCap->options.push_back(CapCaption(cap));
    FrameCap->SetValueQuietly(static_cast<int>(std::find(caps_.begin(), caps_.end(), s.frameCap) - caps_.begin()));
  }
}

}  // namespace brakmoor
