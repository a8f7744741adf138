// The player character's animation controller: locomotion (idle, walk, sprint, crouched),
// the two firing states that stop walking, and the reload, throw, bazooka, weapon change
// and death states with the events that show the hand models, play the one-shot sounds and
// release knives and grenades. A match avatar throws from its own code, so its graph has no
// release events (nothing on it would answer them).

#include <string>
#include <vector>

#include "platform/animation/animation_graph.h"
#include "scenes/player_character.h"

namespace brakmoor {

namespace {

using Cond = AnimationCondition;

// This list and kOneShots name states by the strings used in Describe, so a state renamed there
// must be renamed here too.
const std::vector<std::string> kLocomotion = {"Idle", "Walk", "Sprint", "Crouch Idle", "Crouch Walk"};
// States that play once and return to standing or crouching.
const std::vector<std::string> kOneShots = {"Bullet Fire",  "Crouch_Fire", "Reload",      "KnifeThrow",
                                            "GrenadeThrow", "BazookaFire", "ChangeWeapon"};

// Builds the single layer: states, then transitions, then the event filter that `releases`
// controls. The transitions come to 77: 1 to Death, 7 x 7 from the ready states, 7 x 2 out of the
// one-shots and 13 between locomotion states.
AnimationGraphDesc Describe(bool releases) {
  AnimationGraphDesc d;
  d.parameters = {
      AnimationParameter::Float("Vertical"),       AnimationParameter::Float("Horizontal"),
      AnimationParameter::Bool("Movement"),        AnimationParameter::Bool("Crouch"),
      AnimationParameter::Bool("Sprint"),          AnimationParameter::Bool("Aiming"),
      AnimationParameter::Float("AimAngle"),       AnimationParameter::Trigger("BulletFire"),
      AnimationParameter::Trigger("Reload"),       AnimationParameter::Trigger("KnifeThrow"),
      AnimationParameter::Trigger("GrenadeThrow"), AnimationParameter::Trigger("BazookaFire"),
      AnimationParameter::Trigger("ChangeWeapon"), AnimationParameter::Trigger("Death"),
  };
  AnimationLayer base;
  base.name = "Base Layer";
  base.defaultState = "Idle";
  // Event times are seconds into the state and have to lie within its duration, as ClipIn at 1.8
  // of 2.5 does. At its release moment a throw lists the sound, the release and the hiding of the
  // hand model, in that order.
  base.states = {
      {.name = "Idle", .duration = 1, .loop = true},
      {.name = "Walk", .duration = 0.8f, .loop = true},
      {.name = "Sprint", .duration = 0.6f, .loop = true},
      {.name = "Crouch Idle", .duration = 1, .loop = true},
      {.name = "Crouch Walk", .duration = 1, .loop = true},
      {.name = "Bullet Fire", .duration = kFireStateSeconds},
      {.name = "Crouch_Fire", .duration = kFireStateSeconds},
      {.name = "Reload",
       .duration = 2.5f,
       .events = {{.time = 0.4f, .operation = "ClipOut"}, {.time = 1.8f, .operation = "ClipIn"}}},
      {.name = "KnifeThrow",
       .duration = 1.75f,
       .events = {{.time = 0.1f, .operation = "KnifeOn"},
                  {.time = kKnifeReleaseSeconds, .operation = "PlayKnifeSfx"},
                  {.time = kKnifeReleaseSeconds, .operation = "ReleaseKnife"},
                  {.time = kKnifeReleaseSeconds, .operation = "KnifeOff"}}},
      {.name = "GrenadeThrow",
       .duration = 2.5f,
       .events = {{.time = 0.2f, .operation = "GrenadeOn"},
                  {.time = 0.8f, .operation = "PlayImpactGrenade"},
                  {.time = kGrenadeReleaseSeconds, .operation = "PlayThrowGrenade"},
                  {.time = kGrenadeReleaseSeconds, .operation = "ReleaseGrenade"},
                  {.time = kGrenadeReleaseSeconds, .operation = "GrenadeOff"}}},
      {.name = "BazookaFire", .duration = 0.8f, .events = {{.time = 0, .operation = "PlayThrowBazooka"}}},
      {.name = "ChangeWeapon", .duration = 0.5f},
      {.name = "Death", .duration = 2},
  };

  auto& t = base.transitions;
  // No transition names Death as its source, so a character that enters it has no way back to
  // standing.
  t.push_back({.from = std::string(kAnyState), .to = "Death", .conditions = {Cond::Triggered("Death")}});
  std::vector<std::string> ready = kLocomotion;
  // The firing states count as ready, so a new shot, a reload or a throw can cut a shot short.
  // Reload, the throws, BazookaFire and ChangeWeapon are left out, so of the triggers only Death
  // interrupts them.
  ready.insert(ready.end(), {"Bullet Fire", "Crouch_Fire"});
  for (const std::string& s : ready) {
    t.push_back(
        {.from = s, .to = "Crouch_Fire", .conditions = {Cond::Triggered("BulletFire"), Cond::IsTrue("Crouch")}});
    t.push_back(
        {.from = s, .to = "Bullet Fire", .conditions = {Cond::Triggered("BulletFire"), Cond::IsFalse("Crouch")}});
    t.push_back({.from = s, .to = "Reload", .conditions = {Cond::Triggered("Reload")}});
    t.push_back({.from = s, .to = "KnifeThrow", .conditions = {Cond::Triggered("KnifeThrow")}});
    t.push_back({.from = s, .to = "GrenadeThrow", .conditions = {Cond::Triggered("GrenadeThrow")}});
    t.push_back({.from = s, .to = "BazookaFire", .conditions = {Cond::Triggered("BazookaFire")}});
    t.push_back({.from = s, .to = "ChangeWeapon", .conditions = {Cond::Triggered("ChangeWeapon")}});
  }
  for (const std::string& s : kOneShots) {
    // exitTime 1.0 waits for the end of the state: 0.2 seconds for a shot, 2.5 for a reload. While
    // crouched both exits qualify, since the second has no condition, so the crouched one has to
    // come first.
    t.push_back({.from = s, .to = "Crouch Idle", .conditions = {Cond::IsTrue("Crouch")}, .exitTime = 1.0f});
    t.push_back({.from = s, .to = "Idle", .exitTime = 1.0f});
  }
  const auto go = [&t](const char* from, const char* to, std::vector<AnimationCondition> c) {
    t.push_back({.from = from, .to = to, .conditions = std::move(c)});
  };
  go("Idle", "Crouch Idle", {Cond::IsTrue("Crouch")});
  // With Movement and Sprint both true, this transition and the next both qualify; the narrower
  // one is listed first so that Idle goes straight to Sprint.
  go("Idle", "Sprint", {Cond::IsTrue("Movement"), Cond::IsTrue("Sprint")});
  go("Idle", "Walk", {Cond::IsTrue("Movement")});
  go("Walk", "Crouch Walk", {Cond::IsTrue("Crouch")});
  go("Walk", "Idle", {Cond::IsFalse("Movement")});
  go("Walk", "Sprint", {Cond::IsTrue("Sprint")});
  go("Sprint", "Crouch Walk", {Cond::IsTrue("Crouch")});
  go("Sprint", "Idle", {Cond::IsFalse("Movement")});
  go("Sprint", "Walk", {Cond::IsFalse("Sprint")});
  go("Crouch Idle", "Idle", {Cond::IsFalse("Crouch")});
  go("Crouch Idle", "Crouch Walk", {Cond::IsTrue("Movement")});
  // The crouched states have no link to Sprint: standing up on the move with Sprint true leads to
  // Walk first and from there to Sprint.
  go("Crouch Walk", "Walk", {Cond::IsFalse("Crouch")});
  go("Crouch Walk", "Crouch Idle", {Cond::IsFalse("Movement")});
  // The sound and hand-model events keep their times; just the two releases go. This has to happen
  // before base is moved into the layers.
  if (!releases)
    for (AnimationState& s : base.states)
      std::erase_if(s.events, [](const AnimationEvent& e) {
        return e.operation == "ReleaseKnife" || e.operation == "ReleaseGrenade";
      });
  d.layers.push_back(std::move(base));
  return d;
}

}  // namespace

// Built once, on the first call, then shared: each caller gets a pointer to the same constant
// graph, so nothing particular to one character can be kept in it.
std::shared_ptr<const AnimationGraph> PlayerAnimationGraph() {
  static const std::shared_ptr<const AnimationGraph> graph = AnimationGraph::Make(Describe(true));
  return graph;
}

std::shared_ptr<const AnimationGraph> MatchAvatarAnimationGraph() {
  static const std::shared_ptr<const AnimationGraph> graph = AnimationGraph::Make(Describe(false));
  return graph;
}

}  // namespace brakmoor
