/*
 * Collects what the followed bots report while the run goes on and turns its outcome into an exit
 * status. The callbacks that Follow installs store each result, print it and hand the whole list
 * to Write. Finish then tests the reasons for failure in a fixed order, returns at the first one
 * it prints, and gives the summary lines only when it finds none. A report file that cannot be
 * written does not stop the run: error_ holds the message until Finish.
 */
#include "play_report.h"

#include <cstdio>

#include "commands.h"

namespace brakmoor::cli {

// Does nothing without a report path or once error_ is set, so the first failure is the one told
// at the end. WriteReport leaves the cause in error_, which is then wrapped with the path.
template <class Reports>
void PlayReport::Write(const Reports& reports) {
  if (!o_.report.empty() && error_.empty() && !WriteReport(o_.report, reports, &error_))
    error_ = "cannot write the report " + o_.report + ": " + error_;
}

// Bots that follow the same report add to the same two lists, so with several devices the file
// holds the results of them all, in the order they end.
void PlayReport::Follow(Bot& bot) {
  bot.OnLevelReport([this](const LevelReport& r) {
    levels_.push_back(r);
    std::printf("%s\n", ReportLine(r).c_str());
    std::fflush(stdout);
    Write(levels_);
  });
  bot.OnMatchReport([this](const MatchReport& r) {
    matches_.push_back(r);
    std::printf("%s\n", ReportLine(r).c_str());
    std::fflush(stdout);
    Write(matches_);
  });
}

int PlayReport::Finish(PlaySession& s, const FramesRun& run) {
  if (!run.unwritten.empty()) {
    std::fprintf(stderr, "brakmoor: %s\n", run.unwritten.c_str());
    return kExitFailed;
  }
  const ScriptRunner* script = s.script.get();
  if (script && script->status() == ScriptRunner::Status::Failed) {
    std::fprintf(stderr, "brakmoor: %s\n", script->error().c_str());
    return kExitFailed;
  }
  // A script still running is a failure unless its device asked to quit or the run was closed.
  if (script && script->status() == ScriptRunner::Status::Running && !s.device().quitRequested() && !run.closed) {
    std::fprintf(stderr, "brakmoor: the run ended before the script did\n");
    return kExitFailed;
  }
  for (std::size_t i = 0; i < s.players.size(); ++i)
    if (const Bot* bot = s.players[i].bot.get(); bot && bot->status() == Bot::Status::Failed) {
      // With several devices the bot at index 1 is called "bot-2", the name of its device and data
      // folder.
      const std::string who = s.several ? "bot-" + std::to_string(i + 1) + ": " : "";
      std::fprintf(stderr, "brakmoor: %s%s\n", who.c_str(), bot->error().c_str());
      return kExitFailed;
    }
  const bool multiplayer = o_.multiplayer();
  for (const Player& p : s.players)
    if (p.bot && p.bot->status() == Bot::Status::Running && !run.closed) {
      const std::size_t played = multiplayer ? p.bot->matchReports().size() : p.bot->reports().size();
      std::fprintf(stderr, "brakmoor: the run ended before the bot did (%zu of %d %s played)\n", played,
                   multiplayer ? o_.botMatches : o_.botLevels, multiplayer ? "matches" : "levels");
      return kExitFailed;
    }
  // Written once more here, so a bot run closed before its first level or match ended still gets a
  // report, with an empty list.
  if (o_.bot) {
    if (multiplayer)
      Write(matches_);
    else
      Write(levels_);
  }
  if (!error_.empty()) {
    std::fprintf(stderr, "brakmoor: %s\n", error_.c_str());
    return kExitFailed;
  }
  for (const Player& p : s.players)
    if (const auto& unsaved = p.device->app().unsavedFiles(); !unsaved.empty()) {
      std::fprintf(stderr, "brakmoor: progress not saved: %zu file(s) could not be written, first %s\n", unsaved.size(),
                   unsaved.begin()->c_str());
      return kExitFailed;
    }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - run.started).count();
  for (Player& p : s.players) {
    Device& d = *p.device;
    std::size_t errors = 0;
    for (const auto& l : d.log().lines()) errors += l.level == LogLevel::Error;
    std::printf("brakmoor %s: ran %ld frames (%.2f s of game time at %d fps) in %.3f s; scene \"%s\", %zu objects, %zu log lines (%zu errors); data in %s\n",
                Application::BuildVersion().c_str(), static_cast<long>(d.time().frameCount), d.time().time, o_.fps, wall,
                d.scenes().activeSceneName().c_str(), d.world().objectCount(), d.log().lines().size(), errors,
                d.app().dataFolderPath().c_str());
  }
  std::fflush(stdout);  // before the teardown: a reader of a pipe sees the end of the run at once
  return kExitOk;
}

}  // namespace brakmoor::cli
