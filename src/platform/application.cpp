/*
 * Provides the device-level services of the game. Open settles the data folder, and
 * deviceUniqueIdentifier later reads or creates its file there, so Open has to come first.
 * Messages go to the log that Open stored; before that, the identifier and link code skip them.
 */
#include "platform/application.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <random>

#include "platform/files.h"
#include "platform/log.h"

#ifndef BRAKMOOR_VERSION
#define BRAKMOOR_VERSION "0.0.0"
#endif

extern char** environ;

namespace brakmoor {
namespace fs = std::filesystem;

const std::string& Application::BuildVersion() {
  static const std::string v = BRAKMOOR_VERSION;
  return v;
}

// The log is kept as a plain pointer and must outlive this object. The path text loses its
// trailing slashes, "/data/x//" becoming "/data/x", while a lone "/" stays.
bool Application::Open(fs::path dataDir, Log& log) {
  log_ = &log;
  dataDir_ = std::move(dataDir);
  std::error_code ec;
  fs::create_directories(dataDir_, ec);
  dataPathText_ = dataDir_.string();
  while (dataPathText_.size() > 1 && dataPathText_.back() == '/') dataPathText_.pop_back();
  if (ec || !fs::is_directory(dataDir_)) {
    log.Error("Data folder unusable: " + dataPathText_);
    return false;
  }
  return true;
}

const std::string& Application::deviceUniqueIdentifier() {
  if (!deviceId_.empty()) return deviceId_;
  const fs::path file = dataDir_ / "device-id";
  auto isHex32 = [](const std::string& s) {
    return s.size() == 32 && s.find_first_not_of("0123456789abcdef") == std::string::npos;
  };
  if (auto bytes = ReadWholeFile(file, 1024)) {
    std::string s(bytes->begin(), bytes->end());
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // Only 32 lowercase hex digits count as a stored identifier; other contents are replaced by a
    // new one below.
    if (isHex32(s)) return deviceId_ = s;
  }
  std::random_device rd;
  static const char* kHex = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 32; ++i) id += kHex[rd() % 16];
  std::string error;
  // After a failed write the identifier still serves this run from deviceId_, but a later run may
  // make a different one.
  if (!WriteFileAtomically(file, id + "\n", &error) && log_) log_->Error("Device identifier not kept: " + error);
  return deviceId_ = id;
}

void Application::OpenLink(const std::string& url) {
  openedUrls_.push_back(url);
  if (log_) log_->Info("Open URL: " + url);
  // With position 0, rfind matches only at the start, so this tests the prefix. Other addresses
  // are recorded and logged but start no opener.
  const bool web = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
  if (!web || !DisplayAvailable() || std::getenv("BRAKMOOR_NO_OPENER")) return;
  // No shell: the address is one argument of the opener, whatever characters it holds.
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0) {
    int status = 0;
    ::waitpid(pid, &status, WNOHANG);
  }
}

void Application::NoteWrite(const std::string& path, bool written) {
  if (written)
    unsavedFiles_.erase(path);
  else
    unsavedFiles_.insert(path);
}

fs::path Application::DefaultDataDir() {
  // A variable that is set but empty counts as unset.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "brakmoor";
  if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".local/share/brakmoor";
  return fs::current_path() / "brakmoor-data";
}

bool Application::DisplayAvailable() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}

}  // namespace brakmoor
