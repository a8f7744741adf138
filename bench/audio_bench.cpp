// Mixing 32 playing sources (shots, explosions, footsteps placed around the listener, and the
// music) into 10 ms of stereo sound, as a frame of the game does.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_playback.h"
#include "platform/audio/sound_source.h"
#include "platform/scene_object.h"
#include "scenes/clip_sounds.h"
#include "support/test_device.h"

namespace brakmoor {
namespace {

void BM_MixThirtyTwoSources(benchmark::State& state) {
  test::TestDevice t(Catalog{}, 0.01f);
  ClipLibrary& clips = t.device->Subsystem<ClipLibrary>();
  const AudioClip kinds[] = {{"RifleState2Main", 1.2f}, {"ExplosionBazooka", 2.5f}, {"Concret_Fast_1", 0.25f},
                             {"SmgSfx", 1.0f}};
  for (const AudioClip& c : kinds) clips.Add(c);
  t.world().CreateObject("Ear").Attach<AudioListener>();
  AudioPlayback playback(*t.device, std::make_unique<NullAudioOutput>(), &GameClipSamples);
  playback.Prepare();
  // These 31 sources and the music make up the 32 voices. Source i lies i units from the origin at
  // 0.2 * i radians, so source 10 is 10 units out at 2 radians and distances and directions vary.
  for (int i = 0; i < 31; ++i) {
    SceneObject& o = t.world().CreateObject("Source" + std::to_string(i));
    const float angle = static_cast<float>(i) * 0.2f;
    o.transform().SetPosition({std::cos(angle) * static_cast<float>(i), 0, std::sin(angle) * static_cast<float>(i)});
    auto& s = o.Attach<SoundSource>();
    s.mixerGroup = "SFX";
    s.spatialBlend = 1;
    // Without looping, the 0.25 s clip would be over after 25 mixes of 10 ms and later iterations
    // would time fewer voices.
    s.loop = true;
    s.clip = kinds[i % 4];
    s.Play();
  }
  clips.Add({"GamePlayBacgroundMusic", 120});
  auto& music = t.world().CreateObject("Music").Attach<SoundSource>();
  music.mixerGroup = "Music";
  music.loop = true;
  music.clip = {"GamePlayBacgroundMusic", 120};
  music.Play();
  playback.Prepare();
  t.Frames(1);
  for (auto _ : state) playback.Mix(0.01);
  // Checked once, outside the timed loop: a run with sources missing would look faster than a full
  // mix, so it is reported as an error.
  if (playback.voiceCount() != 32) state.SkipWithError("not 32 sounds playing");
  state.SetLabel("per 10 ms of sound");
}
BENCHMARK(BM_MixThirtyTwoSources)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace brakmoor
