/*
 * Resolves the menu's clips from names held by the hub and plays them through one shared source.
 * OnCreate finds that source before OnStart fills the clips and starts the music; the sound
 * methods, also reachable by name through the call table, all pass through PlayClip.
 */
#include "menu/player_inventory_sfx.h"

#include "platform/audio/sound_source.h"
#include "platform/device.h"
#include "state/game_manager.h"

namespace brakmoor {
namespace {
// The hub names the clip; an empty name is no clip.
AudioClip ClipNamed(Device& device, const std::string& name) {
  return name.empty() ? AudioClip{} : device.Subsystem<ClipLibrary>().Get(name);
}
}  // namespace

const CallTable* PlayerInventorySfx::calls() const {
  using S = PlayerInventorySfx;
  // Built on the first call and shared by every instance, so the returned pointer stays valid.
  static const CallTable table({
      CallTable::Entry("MainUI", &S::MainUI),
      CallTable::Entry("InsideUI", &S::InsideUI),
      CallTable::Entry("ButtonUI", &S::ButtonUI),
      CallTable::Entry("ErrorUI", &S::ErrorUI),
      CallTable::Entry("CreateRoomUI", &S::CreateRoomUI),
      CallTable::Entry("SingleMultiPlayerMode", &S::SingleMultiPlayerMode),
  });
  return &table;
}

void PlayerInventorySfx::OnCreate() { UIAudioSource = Ref<SoundSource>(sceneObject().FindComponent<SoundSource>()); }

void PlayerInventorySfx::OnStart() {
  GameManager* hub = GameManager::Instance();
  // Without a hub the clips keep their default value and no music starts.
  if (!hub) return;
  Device& d = device();
  MainUISfx = ClipNamed(d, hub->MainUI_Select);
  InsideUISfx = ClipNamed(d, hub->InsideUI_Select);
  ButtonUISfx = ClipNamed(d, hub->ButtonUI);
  ErrorUISfx = ClipNamed(d, hub->UIError);
  CreateRoomSfx = ClipNamed(d, hub->CreateRoom_UI);
  SingleMultiPlayerModeSfx = ClipNamed(d, hub->SingleMultiPlayerMode);
  InventoryBackgroundMusic = ClipNamed(d, hub->InventoryBackgroundMusic);
  if (BackgroundAudioSource) {
    BackgroundAudioSource->clip = InventoryBackgroundMusic;
    BackgroundAudioSource->Play();
  }
}

void PlayerInventorySfx::PlayClip(const AudioClip& clip) {
  // An object without a sound source drops the sound quietly instead of failing.
  if (!UIAudioSource) return;
  UIAudioSource->clip = clip;
  UIAudioSource->Play();
}

}  // namespace brakmoor
