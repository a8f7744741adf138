#pragma once
// The menu's sounds: one clip at a time on the menu object's own sound source (a new sound
// cuts the one before), and the background music on a source of its own.

#include "multiplayer/menu_host.h"
#include "platform/audio/audio_clip.h"
#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class SoundSource;

class PlayerInventorySfx : public MenuSounds {
 public:
  Ref<SoundSource> UIAudioSource;          // looked up on the object when it is created
  Ref<SoundSource> BackgroundAudioSource;  // set in the scene
  AudioClip MainUISfx, InsideUISfx, ButtonUISfx, ErrorUISfx, CreateRoomSfx, SingleMultiPlayerModeSfx,
      InventoryBackgroundMusic;

  void MainUI() { PlayClip(MainUISfx); }
  void InsideUI() override { PlayClip(InsideUISfx); }
  void ButtonUI() { PlayClip(ButtonUISfx); }
  void ErrorUI() { PlayClip(ErrorUISfx); }
  void CreateRoomUI() override { PlayClip(CreateRoomSfx); }
  void SingleMultiPlayerMode() { PlayClip(SingleMultiPlayerModeSfx); }

  const CallTable* calls() const override;

 protected:
  void OnCreate() override;
  void OnStart() override;

 private:
  void PlayClip(const AudioClip& clip);
};

}  // namespace brakmoor
