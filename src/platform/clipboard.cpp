/*
 * Copies text by trying a fixed list of clipboard tools until one accepts it. A tool is tried only
 * if its display variable is set and its program is on PATH; Feed then starts it, pipes the text
 * in and judges the outcome by its exit status. Any failure moves on to the next tool.
 */
#include "platform/clipboard.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>
#include <vector>

extern char** environ;

namespace brakmoor {
namespace {

// A variable that is set but empty counts as unset.
bool Set(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

bool OnSearchPath(std::string_view tool) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string_view rest(path);
  while (!rest.empty()) {
    const auto colon = rest.find(':');
    const std::string_view dir = rest.substr(0, colon);
    // Empty entries are skipped, so "/usr/bin::/bin" checks just the two named directories and not
    // the current one.
    if (!dir.empty()) {
      const std::filesystem::path candidate = std::filesystem::path(dir) / tool;
      if (::access(candidate.c_str(), X_OK) == 0) return true;
    }
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

// Runs the tool with `text` on its standard input. True when it exited with 0, or is still
// running after a second (some tools stay to serve the selection).
bool Feed(const std::vector<const char*>& argv, const std::string& text) {
  int fds[2];
  if (::pipe(fds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  // The child must not hold the write end of its own input pipe, or it would never see end of
  // file.
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (spawned != 0) {
    ::close(fds[1]);
    return false;
  }
  // A pipe may take only part of the text per write, so the loop continues with the remainder. If
  // writing stops early, the exit status still decides the result.
  std::string_view rest(text);
  while (!rest.empty()) {
    const ssize_t n = ::write(fds[1], rest.data(), rest.size());
    if (n <= 0) break;
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
  ::close(fds[1]);
  // Polls without blocking, 100 times 10 ms, so a tool that stays alive holds the caller for about
  // a second at most.
  for (int i = 0; i < 100; ++i) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace

std::string CopyToDesktopClipboard(const std::string& text) {
  struct Tool {
    const char* display;  // the variable that says the session can use it
    std::vector<const char*> argv;
  };
  // Listed in order of preference, Wayland first. Each argv ends with nullptr because the spawn
  // call finds the end of the arguments by it.
  const Tool tools[] = {{"WAYLAND_DISPLAY", {"wl-copy", nullptr}},
                        {"DISPLAY", {"xclip", "-selection", "clipboard", nullptr}},
                        {"DISPLAY", {"xsel", "--clipboard", "--input", nullptr}}};
  for (const Tool& tool : tools)
    if (Set(tool.display) && OnSearchPath(tool.argv[0]) && Feed(tool.argv, text)) return tool.argv[0];
  return {};
}

}  // namespace brakmoor
