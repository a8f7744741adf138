// Start-up as a new player meets it, on a fresh data folder each time: the version check, the
// guest sign-in (a new account), the statistics read and the menu load, to the first frame of
// the "MainMenu" scene (goal: at most 300 ms from the process's start).
//
// BM_ProcessStartToMenu starts the game's executable, headless, with a script that quits on
// the menu's first frame, and stops the clock when the game's closing summary line arrives
// (printed right after that frame, before the game tears down). BM_BootToMenu does the same
// inside this process, from the catalog of scenes to the menu's first frame, without the
// program's loading and the dynamic linking.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene_loader.h"
#include "platform/world.h"
#include "scenes/scenes.h"
#include "support/embedded_game.h"

extern char** environ;

namespace brakmoor {
namespace {

using Clock = std::chrono::steady_clock;

// Starts `argv`, reads its standard output until a line that begins with `summary`, and
// gives the seconds from just before the start to that line (and the line); the process is
// then waited for. Empty seconds when it could not start or ended without the line.
struct RunResult {
  double seconds = -1;
  std::string line;
  int status = -1;
};
RunResult RunUntilLine(const std::vector<std::string>& argv, const std::string& summary) {
  RunResult r;
  int out[2];
  if (::pipe(out) != 0) return r;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const auto start = Clock::now();
  const int spawned = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    return r;
  }
  std::string pending;
  std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t n = ::read(out[0], buffer.data(), buffer.size());
    if (n <= 0) break;
    pending.append(buffer.data(), static_cast<std::size_t>(n));
    std::size_t from = 0, eol;
    bool found = false;
    while ((eol = pending.find('\n', from)) != std::string::npos) {
      if (pending.compare(from, summary.size(), summary) == 0) {
        r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
        r.line = pending.substr(from, eol - from);
        found = true;
        break;
      }
      from = eol + 1;
    }
    if (found) break;
    pending.erase(0, from);
  }
  while (::read(out[0], buffer.data(), buffer.size()) > 0) {
  }
  ::close(out[0]);
  ::waitpid(pid, &r.status, 0);
  return r;
}

void BM_ProcessStartToMenu(benchmark::State& state) {
  test::TempDir scratch;
  const std::string script = (scratch.path() / "to-menu.script").string();
  std::ofstream(script) << "wait-scene MainMenu 10\nquit\n";
  int run = 0;
  double slowest = 0;
  for (auto _ : state) {
    const std::string data = (scratch.path() / ("data" + std::to_string(run++))).string();  // made by the game
    const RunResult r =
        RunUntilLine({BRAKMOOR_GAME_PATH, "--headless", "-q", "--data", data, "--script", script}, "brakmoor ");
    if (r.seconds < 0) return state.SkipWithError("the game did not print its summary");
    if (r.line.find("scene \"MainMenu\"") == std::string::npos)
      return state.SkipWithError(("the game did not reach the menu: " + r.line).c_str());
    if (!WIFEXITED(r.status) || WEXITSTATUS(r.status) != 0) return state.SkipWithError("the game failed");
    state.SetIterationTime(r.seconds);
    if (r.seconds > slowest) slowest = r.seconds;
  }
  state.counters["slowest_ms"] = slowest * 1e3;
}
BENCHMARK(BM_ProcessStartToMenu)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_BootToMenu(benchmark::State& state) {
  long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto dir = std::make_unique<test::TempDir>();  // a new player's empty folder
    state.ResumeTiming();
    {
      Catalog catalog;
      RegisterScenes(catalog);
      test::EmbeddedGame game(catalog, dir->path());
      if (!game.services) return state.SkipWithError(game.error.c_str());
      Device& device = game.device;
      device.Boot();
      frames = 0;
      while (device.scenes().activeSceneName() != "MainMenu" && frames < 600) {
        device.RunFrame();
        ++frames;
      }
      if (device.scenes().activeSceneName() != "MainMenu") return state.SkipWithError("the menu did not load");
      device.RunFrame();    // the menu's first frame
      state.PauseTiming();  // the teardown is not part of the start
    }
    dir.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = static_cast<double>(frames + 1);
}
BENCHMARK(BM_BootToMenu)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace brakmoor
