#pragma once
// The parts that the player's, the enemies' and the match's projectile templates share: their
// physics bodies and sound sources and how bullets, knives, grenades, missiles and blasts look.
// Each template adds its own volumes and its behaviour component.

#include "platform/math.h"

namespace brakmoor {

class PhysicsBody;
class SceneObject;
class SoundSource;

PhysicsBody& ProjectileBody(SceneObject& o, float mass, bool gravity, bool freezeRotation = false);
// A spatial source on the sound-effects group.
SoundSource& EffectSound(SceneObject& o);

// A glowing slug with a tracer.
void BulletLook(SceneObject& o, Color slug, Color tracer);
// A thin blade.
void KnifeLook(SceneObject& o, Color blade);
// A small ball.
void GrenadeLook(SceneObject& o, Color shell);
// A rocket with a smoke trail and its capsule volume along its length.
void MissileLook(SceneObject& o, Color shell);
// A flash that grows to the blast's reach and fades, sparks flying out, the trigger volume of
// the reach and the blast's sound source.
SoundSource& BlastLook(SceneObject& o, float radius, Color flash);

}  // namespace brakmoor
