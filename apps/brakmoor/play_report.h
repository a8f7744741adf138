#pragma once
// What a run tells: a line per level or match the bot plays, as it is played, with the report
// file rewritten after each (a run stopped later still leaves what was played); at the end the
// reason the run failed, or one summary line per device, and the exit status.

#include <string>
#include <vector>

#include "bot/bot.h"
#include "frame_loop.h"
#include "play_options.h"
#include "play_session.h"

namespace brakmoor::cli {

class PlayReport {
 public:
  explicit PlayReport(const PlayOptions& o) : o_(o) {}
  PlayReport(const PlayReport&) = delete;
  PlayReport& operator=(const PlayReport&) = delete;

  // Prints and records the levels and matches of this bot (which must not outlive the report).
  void Follow(Bot& bot);
  // The exit status of the run that ended so, after its reason or its summary lines.
  int Finish(PlaySession& s, const FramesRun& run);

 private:
  template <class Reports>
  void Write(const Reports& reports);

  const PlayOptions& o_;
  std::vector<LevelReport> levels_;
  std::vector<MatchReport> matches_;  // of every device, as they end
  std::string error_;                 // the first report file that could not be written
};

}  // namespace brakmoor::cli
