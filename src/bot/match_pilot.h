#pragma once
// Plays one match through the match avatar's own controls only, as a player would: it finds
// its own avatar (the one the room says belongs to this device), sees the other members'
// avatars that are not its teammates, turns the view onto the head of the nearest one it has
// a line to, holds the fire button while the shot would meet it, steps side to side while it
// fights, walks toward the opponents it cannot see, takes a medicine kit when hurt, and
// throws a grenade or a knife and launches a missile now and then. Called once before each frame of the match scene.

#include <cstdint>
#include <memory>

namespace brakmoor {

class Device;

class MatchPilot {
 public:
  struct Options {
    bool throwGrenades = true;
    bool throwKnives = true;
    bool launchMissiles = true;
    std::uint64_t seed = 1;  // the pilot's own choices (side steps, throw pauses)
  };

  MatchPilot(Device& device, Options options);
  ~MatchPilot();
  MatchPilot(const MatchPilot&) = delete;
  MatchPilot& operator=(const MatchPilot&) = delete;

  // One decision and its input for the coming frame. Does nothing (every finger lifted)
  // while the device's own avatar is not in the scene or its controls are hidden.
  void Step();

 private:
  struct State;
  struct View;
  struct Plan;

  // What the scene shows this frame; false (every finger lifted) when there is nothing to play.
  bool Perceive(View& view);
  // The opponent to keep or take, and the nearest one.
  void ChooseTarget(View& view);
  // A medicine kit when hurt; true when the tap took the frame.
  bool Heal(const View& view);
  // The walk, the aim and how far the coming frame's shot passes the target.
  Plan Decide(const View& view);
  // The hands, in this order: the look finger, a missile's launch, the fire button, the
  // throws, the joystick.
  void Look(const View& view, const Plan& plan);
  void LaunchMissile(const View& view, const Plan& plan);
  void PullTrigger(const View& view, const Plan& plan);
  void Throw(const View& view, const Plan& plan);
  void Walk(const View& view, const Plan& plan);

  Device& device_;
  Options options_;
  std::unique_ptr<State> state_;
};

}  // namespace brakmoor
