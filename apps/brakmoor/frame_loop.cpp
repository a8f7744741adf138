#include "frame_loop.h"

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/render/rendering.h"

namespace brakmoor::cli {
namespace {

// Draws the frame a device just ran: in the window where there is one (its one device), else
// to the device's own renderer, the null renderer of a headless run.
void Present(PlaySession& s, Device& device) {
  if (s.window)
    s.window->Present();
  else
    device.Subsystem<Rendering>().Present();
}

// A script's screenshot asked for just before it ended (`screenshot` then `quit`) is drawn
// now, then the one of --screenshot; the first that cannot be written is kept.
std::string FinishScreenshots(PlaySession& s, const PlayOptions& o) {
  Rendering& rendering = s.device().Subsystem<Rendering>();
  std::string why;
  if (s.window && !rendering.FinishScreenshots(&why)) return "a screenshot was not written: " + why;
  if (!o.window.screenshot.empty() && !rendering.Screenshot(o.window.screenshot, &why))
    return "cannot write the screenshot " + o.window.screenshot + ": " + why;
  return {};
}

}  // namespace

FramesRun RunFrames(PlaySession& s, const PlayOptions& o) {
  FramesRun run;
  Device& device = s.device();
  const bool bounded = o.frames || o.seconds || (!s.script && !o.bot && !s.played);
  const bool byGameTime = s.played && o.seconds && !o.frames;
  const long frames = o.frames ? *o.frames : static_cast<long>((o.seconds ? *o.seconds : 3.0) * o.fps + 0.5);
  run.started = std::chrono::steady_clock::now();
  for (Player& p : s.players) p.device->Boot();
  if (s.sound) s.sound->Prepare();
  long ran = 0;
  bool botFailed = false;
  bool replayDiffers = false;  // a replay stops at the first difference
  std::vector<Device*> stepped;
  const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(1.0 / o.fps));
  auto nextFrame = std::chrono::steady_clock::now();
  while ((!bounded || (byGameTime ? device.time().time < *o.seconds : ran < frames)) && !botFailed && !replayDiffers) {
    // Closing the window ends the run as a quit from the game does.
    if (s.window && !s.window->Poll()) {
      run.closed = true;
      break;
    }
    if (s.script && s.script->Step() != ScriptRunner::Status::Running) break;
    stepped.clear();
    for (Player& p : s.players) {
      if (p.device->quitRequested()) continue;
      if (p.bot && p.bot->Step() != Bot::Status::Running) {
        botFailed = botFailed || p.bot->status() == Bot::Status::Failed;
        if (!s.several) break;
        continue;
      }
      if (s.replay) s.replay->BeforeFrame(*p.device);
      p.device->RunFrame();
      stepped.push_back(p.device.get());
      if (s.recorder) s.recorder->EndFrame(*p.device);
      if (s.replay && !s.replay->AfterFrame(*p.device)) replayDiffers = true;
    }
    if (stepped.empty()) break;
    if (s.sound) s.sound->MixFrame();
    for (Device* d : stepped) Present(s, *d);
    ++ran;
    if (s.paced && !s.played) {  // fixed steps at the wall clock's pace; a late frame is caught up
      nextFrame = std::max(nextFrame + step, std::chrono::steady_clock::now() - 4 * step);
      std::this_thread::sleep_until(nextFrame);
    }
  }
  if (s.recorder) s.recorder->Finish(device);
  run.unwritten = FinishScreenshots(s, o);
  return run;
}

}  // namespace brakmoor::cli
