// The settings panel: its tabs, the three volumes through the device's mixer (the master
// volume bounds the other two), the minimap and joystick choices in the game-settings
// record, the outside links, and the rate prompt.

#include "menu/menu_internal.h"
#include "menu/player_inventory_sfx.h"
#include "menu/player_inventory_ui.h"
#include "multiplayer/constant_string.h"
#include "platform/audio/mixer.h"
#include "platform/device.h"
#include "platform/log.h"
#include "platform/ui/slider.h"
#include "state/game_manager.h"

namespace brakmoor {
namespace {

using P = PlayerInventoryUI;

// One volume: its slider, its preferences key and the mixer parameter of the same name.
struct Volume {
  Ref<Slider> P::*slider;
  const char* key;
};
constexpr Volume kMaster{&P::MasterVolSlider, ConstantString::MasterVol};
constexpr Volume kMusic{&P::MusicVolSlider, ConstantString::MusicVol};
constexpr Volume kSFX{&P::SFXVolSlider, ConstantString::SFXVol};

float ValueOf(const P& ui, const Volume& v) { return (ui.*v.slider) ? (ui.*v.slider)->value() : 0.0f; }

// Stores the slider's value and hands it to the mixer.
void Apply(P& ui, const Volume& v) {
  const float value = ValueOf(ui, v);
  ui.device().prefs().WriteFloat(v.key, value);
  ui.device().Subsystem<Mixer>().WriteFloat(v.key, value);
}

// Moves a slider without running its own handler, then stores and applies it.
void MoveTo(P& ui, const Volume& v, float value) {
  if (!(ui.*v.slider)) return;
  (ui.*v.slider)->SetValueQuietly(value);
  Apply(ui, v);
}

// Music or effects moved: the master follows it up.
void SetSubVolume(P& ui, const Volume& v) {
  Apply(ui, v);
  if (ValueOf(ui, v) > ValueOf(ui, kMaster)) MoveTo(ui, kMaster, ValueOf(ui, v));
}

// A link from the remote configuration: nothing when it is missing or empty.
void Open(P& ui, const std::optional<std::string>& link) {
  if (!link || link->empty()) return;
  ui.device().app().OpenLink(*link);
}

constexpr const char* kRateType = "RateType";
constexpr const char* kRateCounter = "RateCounter";

}  // namespace

void PlayerInventoryUI::OnSettingItemClick(std::int32_t mount) {
  if (inventorySFX) inventorySFX->InsideUI();
  menu::Select(_settingItem, mount, tabTextDown, tabTextUp);
}

void PlayerInventoryUI::SetMasterVol() {
  Apply(*this, kMaster);
  const float master = ValueOf(*this, kMaster);
  for (const Volume* v : {&kMusic, &kSFX})
    if (master < ValueOf(*this, *v)) MoveTo(*this, *v, master);
}
void PlayerInventoryUI::SetMusicVol() { SetSubVolume(*this, kMusic); }
void PlayerInventoryUI::SetSFXVol() { SetSubVolume(*this, kSFX); }

void PlayerInventoryUI::SetMiniMap(bool mount) {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  hub->MiniMapNorthUp = mount;
  hub->SaveGameSetting();
  hub->LoadGameSetting();
}

void PlayerInventoryUI::SetJoystick(std::int32_t mount) {
  GameManager* hub = GameManager::Instance();
  if (!hub) return;
  hub->JoystickMode = mount;
  hub->SaveGameSetting();
  hub->LoadGameSetting();
}

void PlayerInventoryUI::OpenFacebookLink() {
  if (GameManager* hub = GameManager::Instance()) Open(*this, hub->FacebookLink);
}
void PlayerInventoryUI::OpenPrivacyPolicy() {
  if (GameManager* hub = GameManager::Instance()) Open(*this, hub->PrivacyPolicyLink);
}
void PlayerInventoryUI::OpenTermsCondition() {
  if (GameManager* hub = GameManager::Instance()) Open(*this, hub->TermsConditionsLink);
}
void PlayerInventoryUI::RateThisGame() {
  if (GameManager* hub = GameManager::Instance()) Open(*this, hub->RateUsLink);
}

// At menu start-up: a player who never decided is asked after `rateCounter` counted starts,
// one who asked to be reminded after `remindCounter`; one who rated or declined never again.
void PlayerInventoryUI::RatePromptAtStartUp() {
  const Preferences& prefs = device().prefs();
  std::int32_t threshold = 0;
  switch (prefs.ReadInt(kRateType)) {
    case 0:
      threshold = rateCounter;
      break;
    case 1:
      threshold = remindCounter;
      break;
    default:
      return;
  }
  if (threshold < prefs.ReadInt(kRateCounter)) RateAppPopUp();
}

void PlayerInventoryUI::RateAppPopUp() { menu::Show(RateAppDisplay, true); }

void PlayerInventoryUI::RateApp(std::int32_t mount) {
  Preferences& prefs = device().prefs();
  switch (mount) {
    case 0:  // rate now
      prefs.WriteInt(kRateType, -1);
      RateThisGame();
      break;
    case 1:  // remind me later
      prefs.WriteInt(kRateType, 1);
      prefs.WriteInt(kRateCounter, 0);
      break;
    case 2:  // never
      prefs.WriteInt(kRateType, -1);
      break;
    default:  // close: asked again at the next start-up
      break;
  }
  menu::Show(RateAppDisplay, false);
}

}  // namespace brakmoor
