/*
 * Attaches ready-made sets of components to an object the caller has already created: a rigid
 * body, a sound source, or the meshes, effects and volumes of one kind of projectile. The
 * functions keep no state; a body or sound source comes back by reference so the caller can adjust
 * it further. BlastLook ends by calling EffectSound, so a blast needs no second source.
 */
#include "scenes/projectile_looks.h"

#include "platform/audio/sound_source.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_body.h"
#include "platform/primitive_mesh.h"
#include "platform/render/figure.h"
#include "platform/scene_object.h"

namespace brakmoor {

PhysicsBody& ProjectileBody(SceneObject& o, float mass, bool gravity, bool freezeRotation) {
  auto& b = o.Attach<PhysicsBody>();
  b.mass = mass;
  b.useGravity = gravity;
  b.freezeRotation = freezeRotation;
  return b;
}

SoundSource& EffectSound(SceneObject& o) {
  auto& s = o.Attach<SoundSource>();
  s.mixerGroup = "SFX";
  s.spatialBlend = 1;
  return s;
}

void BulletLook(SceneObject& o, Color slug, Color tracer) {
  o.Attach<PrimitiveMesh>(MeshShape::Box, Vector3{0.03f, 0.03f, 0.2f}, slug).surface = MeshSurface::Glow;
  o.Attach<EffectLook>(EffectKind::Tracer, tracer, 1.4f, 0.08f);
}

void KnifeLook(SceneObject& o, Color blade) {
  o.Attach<PrimitiveMesh>(MeshShape::Box, Vector3{0.3f, 0.02f, 0.05f}, blade);
}

void GrenadeLook(SceneObject& o, Color shell) {
  o.Attach<PrimitiveMesh>(MeshShape::Sphere, Vector3{0.16f, 0.16f, 0.16f}, shell);
}

void MissileLook(SceneObject& o, Color shell) {
  o.Attach<PrimitiveMesh>(MeshShape::Box, Vector3{0.16f, 0.16f, 0.6f}, shell);
  o.Attach<EffectLook>(EffectKind::Trail, Color{0.8f, 0.8f, 0.78f, 0.6f}, 2.5f, 0.2f);
  // The radius is half the mesh's 0.16 width and 0.6 its full length, so resize both together.
  o.Attach<CapsuleVolume>(0.08f, 0.6f, Vector3{}, Axis::Z);
}

SoundSource& BlastLook(SceneObject& o, float radius, Color flash) {
  // A radius of 3 gives a flash size of 6, the full width of the trigger sphere below.
  o.Attach<EffectLook>(EffectKind::Flash, flash, 2 * radius, 0.45f);
  o.Attach<EffectLook>(EffectKind::Sparks, Color{1, 0.85f, 0.4f, 1}, radius, 0.6f);
  o.Attach<SphereVolume>(radius).isTrigger = true;
  return EffectSound(o);
}

}  // namespace brakmoor
