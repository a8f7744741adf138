#pragma once
// Plays a single-player level through the game-play interface only, as a player would: it
// reads the scene to see (where the enemies stand, its own health, the counts on the
// buttons) and acts only by dragging the look field, holding joysticks and pressing buttons.
// Called once before each frame while a level is being played. Each step perceives (what the
// scene shows), decides (target, kit, walk, aim, fire, throws) and acts (its hands: by default
// fingers on the on-screen controls).

#include <cstdint>
#include <memory>

namespace brakmoor {

class Device;
class PilotHands;

class LevelPilot {
 public:
  struct Options {
    bool throwGrenades = true;  // now and then, at groups of enemies
    bool throwKnives = true;    // now and then, at a near enemy
    std::uint64_t seed = 1;     // the pilot's own choices (throw pauses, side steps)
  };

  explicit LevelPilot(Device& device);
  LevelPilot(Device& device, Options options);
  // Plays with other hands than fingers on the screen.
  LevelPilot(Device& device, Options options, std::unique_ptr<PilotHands> hands);
  ~LevelPilot();
  LevelPilot(const LevelPilot&) = delete;
  LevelPilot& operator=(const LevelPilot&) = delete;

  // One decision and its input for the coming frame. Does nothing when no player character
  // is in the scene or its game-play interface is hidden.
  void Step();

 private:
  struct State;
  struct View;
  struct Plan;

  // What the scene shows this frame; false when there is nothing to play.
  bool Perceive(View& view);
  // The target to keep or take, and the hits taken.
  void ChooseTarget(View& view);
  // A medicine kit when health is low; true when the tap took the frame.
  bool Heal(const View& view);
  // The walk, the aim, the trigger and the throws for the coming frame.
  Plan Decide(const View& view);
  // The hands: look, fire button, throw taps, walk.
  void Act(const View& view, const Plan& plan);

  Device& device_;
  Options options_;
  std::unique_ptr<PilotHands> hands_;
  std::unique_ptr<State> state_;
};

}  // namespace brakmoor
