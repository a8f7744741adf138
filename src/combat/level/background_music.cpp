#include "combat/level/background_music.h"

#include "platform/audio/sound_source.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "state/game_manager.h"

namespace brakmoor {

void BackgroundMusic::OnCreate() { audioSource = sceneObject().FindComponent<SoundSource>(); }

void BackgroundMusic::OnStart() {
  GameManager* hub = GameManager::Instance();
  if (!hub || !audioSource) return;
  // The hub names the clip; an empty name is no clip.
  audioSource->clip = hub->GamePlayBacgroundMusic.empty()
                          ? AudioClip{}
                          : device().Subsystem<ClipLibrary>().Get(hub->GamePlayBacgroundMusic);
  audioSource->Play();
}

}  // namespace brakmoor
