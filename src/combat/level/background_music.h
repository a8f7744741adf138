#pragma once
// The game-play background music on its object's audio source; the source decides the looping.

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class SoundSource;

class BackgroundMusic : public Component {
 public:
  Ref<SoundSource> audioSource;

 protected:
  void OnCreate() override;
  void OnStart() override;
};

}  // namespace brakmoor
