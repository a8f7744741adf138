#pragma once
// The frames of a run: the devices booted, then each frame the window's events, the script's
// and the bots' steps, every running device's frame, the sound mixed and the frames presented
// (in the window, or headless to each device's null renderer through the same writers), the
// pace kept; at the end the screenshots still to be drawn.
//
// A script or the bot runs until it ends unless a length is given, a person until the window
// closes; otherwise 3 s of game time. With wall-clock frames a frame is not 1/fps of game
// time, so a length in seconds is counted in game time there rather than turned into frames.

#include <chrono>
#include <string>

#include "play_options.h"
#include "play_session.h"

namespace brakmoor::cli {

struct FramesRun {
  std::chrono::steady_clock::time_point started;  // the wall clock as the devices booted
  bool closed = false;                            // the window was closed
  std::string unwritten;                          // a screenshot that could not be written, and why
};

FramesRun RunFrames(PlaySession& s, const PlayOptions& o);

}  // namespace brakmoor::cli
