// The sound clips and character templates of combat, set on the state hub where it is built
// (the hub hands them to the player character, the enemies and the level managers).

#include <string>

#include "platform/audio/audio_clip.h"
#include "platform/device.h"
#include "scenes/enemy_templates.h"
#include "scenes/scenes.h"
#include "state/game_manager.h"

namespace brakmoor {

namespace {

// Gives the hub its character templates and clip names, and registers the length of each clip in
// the clip library of the hub's device. SetCombatAssets does both in one pass, because a hub field
// is given only a name and the length is found through the library. CombatClip is the way back
// from a name to a clip. So SetCombatAssets has to run before an object builder on that device
// asks for a clip, or the builder gets an empty one.
constexpr int kFootstepVariants = 4;

// Variants are numbered from 1, not 0: "Dirt_Fast" yields Dirt_Fast_1 to Dirt_Fast_4, all
// registered under the same length.
ClipSet Footsteps(ClipLibrary& clips, const std::string& ground, float length) {
  ClipSet set;
  for (int i = 1; i <= kFootstepVariants; ++i) {
    set.push_back(ground + "_" + std::to_string(i));
    // Registers the string just stored in the set, so the set and the library cannot differ in
    // spelling.
    clips.Add({set.back(), length});
  }
  return set;
}

}  // namespace

void SetCombatAssets(GameManager& hub) {
  hub.Player1 = kPlayerTemplates[0];
  hub.Player2 = kPlayerTemplates[1];
  hub.Player3 = kPlayerTemplates[2];
  hub.Player4 = kPlayerTemplates[3];
  hub.Enemy1 = kEnemyTemplates[0];
  hub.Enemy2 = kEnemyTemplates[1];
  hub.Enemy3 = kEnemyTemplates[2];
  hub.Enemy4 = kEnemyTemplates[3];
  hub.SurvEnemy1 = kSurvivalEnemyTemplates[0];
  hub.SurvEnemy2 = kSurvivalEnemyTemplates[1];
  hub.SurvEnemy3 = kSurvivalEnemyTemplates[2];
  hub.SurvEnemy4 = kSurvivalEnemyTemplates[3];

  ClipLibrary& clips = hub.device().Subsystem<ClipLibrary>();
  // One row ties a hub field to its clip name and length. The pointer leads into the hub itself,
  // so writing through it sets the field.
  struct Clip {
    ClipRef* field;
    const char* name;
    float length;
  };
  const Clip single[] = {
      {&hub.ClipOut, "ClipOut", 0.5f},
      {&hub.ClipIn, "ClipIn", 0.6f},
      {&hub.RifleState1, "RifleState1", 0.35f},
      {&hub.RifleState2, "RifleState2", 0.35f},
      {&hub.RifleState3, "RifleState3", 0.35f},
      {&hub.RifleState5, "RifleState5", 0.35f},
      {&hub.RifleState2Main, "RifleState2Main", 1.2f},
      {&hub.m16a1Sfx, "m16a1Sfx", 1.2f},
      {&hub.italianmachinegunSfx, "italianmachinegunSfx", 1.2f},
      {&hub.SmgSfx, "SmgSfx", 1.0f},
      {&hub.ImpactGrenade, "ImpactGrenade", 0.4f},
      {&hub.ThrowGrenade, "ThrowGrenade", 0.8f},
      {&hub.ExplosionGrenade, "ExplosionGrenade", 2.0f},
      {&hub.ThrowBazooka, "ThrowBazooka", 0.9f},
      {&hub.ExplosionBazooka, "ExplosionBazooka", 2.5f},
      {&hub.KnifeSfx, "KnifeSfx", 0.4f},
      {&hub.GamePlayBacgroundMusic, "GamePlayBacgroundMusic", 120.0f},
  };
  // Field and library entry come from the same row. A name is a lookup key, so its spelling has to
  // stay the same wherever the clip is asked for.
  for (const Clip& c : single) {
    *c.field = c.name;
    clips.Add({c.name, c.length});
  }
  hub.Concret_Fast = Footsteps(clips, "Concret_Fast", 0.25f);
  hub.Concret_Slow = Footsteps(clips, "Concret_Slow", 0.35f);
  hub.Dirt_Fast = Footsteps(clips, "Dirt_Fast", 0.25f);
  hub.Dirt_Slow = Footsteps(clips, "Dirt_Slow", 0.35f);
  hub.Grass_Fast = Footsteps(clips, "Grass_Fast", 0.25f);
  hub.Grass_Slow = Footsteps(clips, "Grass_Slow", 0.35f);
  // The sounds of hits and deaths, which the character and enemy templates take by name.
  for (const auto& [name, length] : {std::pair{kEnemyHitClip, 0.25f}, std::pair{kEnemyDeathClip, 1.0f},
                                     std::pair{kPlayerHitClip, 0.35f}, std::pair{kPlayerDeathClip, 1.3f},
                                     std::pair{kHitMarkerClip, 0.12f}, std::pair{kHeadshotMarkerClip, 0.2f},
                                     std::pair{kKillMarkerClip, 0.4f}})
    clips.Add({name, length});
}

// Returns a copy of the library's entry. A name that was never added gives a default AudioClip, so
// callers have no null to test.
AudioClip CombatClip(World& world, const char* name) {
  const AudioClip* clip = world.device().Subsystem<ClipLibrary>().Find(name);
  return clip ? *clip : AudioClip{};
}

}  // namespace brakmoor
