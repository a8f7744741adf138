#pragma once
// Recording a run into a replay file and playing one back. The recorder keeps what the run
// starts from (the version, the seed, the frame rate, the options, the remote configuration,
// the data folder's files) and, frame by frame, the pointer events `Input` delivered, with a
// checksum of the game state every second of frames and at the end. A replay starts the same
// run headless on a scratch copy of those files, feeds the same events into the same frames
// and compares each checksum, naming the first frame and the part that differs.

#include <filesystem>
#include <memory>
#include <string>

#include "platform/device.h"
#include "replay_format.h"

namespace brakmoor::cli {

struct PlayOptions;

// The game state's checksum: every active object's place, the health of the player and the
// enemies, the weapons' ammunition and the consumables, the state hub's values.
replay::Checksum GameChecksum(Device& device);

class RunRecorder {
 public:
  // Writes the header to `file`; none, with `error` saying why, when it cannot.
  static std::unique_ptr<RunRecorder> Start(const std::string& file, const std::filesystem::path& dataDir,
                                            const PlayOptions& o, std::uint64_t seed, const std::string& remoteConfig,
                                            std::string* error);
  // Starts seeing the device's input; before its first frame.
  void Attach(Device& device);
  // After each frame of the device.
  void EndFrame(Device& device);
  // After the last frame.
  void Finish(Device& device);
  const replay::Writer& writer() const { return *writer_; }

 private:
  std::unique_ptr<replay::Writer> writer_;
  replay::FrameEncoder encoder_;
  std::vector<replay::InputEvent> delivered_;
  std::uint64_t frames_ = 0;
  std::uint16_t fps_ = 60;
  bool warned_ = false;
};

class RunReplay {
 public:
  explicit RunReplay(replay::Replay r) : replay_(std::move(r)) {}
  const replay::Replay& replay() const { return replay_; }
  // Queues the next frame's recorded inputs; before each frame.
  void BeforeFrame(Device& device);
  // Compares a checksum due after this frame; false at the first difference.
  bool AfterFrame(Device& device);
  // Compares the end state; false when it differs.
  bool Finish(Device& device);
  // The first difference, empty while there is none.
  const std::string& difference() const { return difference_; }

 private:
  bool Compare(const replay::Check& want, Device& device, const char* what);
  replay::Replay replay_;
  std::size_t frame_ = 0, check_ = 0;
  std::string difference_;
};

// `brakmoor --replay FILE`: plays the replay headless and says whether it matched; the exit
// status (0 matched, 1 a difference or a file that cannot be replayed).
int PlayReplay(const std::string& file, bool quiet);

}  // namespace brakmoor::cli
