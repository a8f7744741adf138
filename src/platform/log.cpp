#include "platform/log.h"

#include <algorithm>

namespace brakmoor {

Log::~Log() { StopEcho(); }

void Log::Write(LogLevel level, std::string_view text) {
  if (lines_.size() >= limit_) {
    lines_.erase(lines_.begin(), lines_.begin() + static_cast<std::ptrdiff_t>(lines_.size() / 2));
  }
  lines_.push_back({level, std::string(text)});
  if (echo_) {
    std::fprintf(echo_, "%s%s%.*s\n", prefix_.c_str(), level == LogLevel::Error ? "error: " : "",
                 static_cast<int>(text.size()), text.data());
  }
}

void Log::EchoToStderr(std::string prefix) {
  StopEcho();
  echo_ = stderr;
  prefix_ = std::move(prefix);
}

bool Log::EchoToFile(const std::string& path) {
  StopEcho();
  echo_ = std::fopen(path.c_str(), "a");
  ownsEcho_ = echo_ != nullptr;
  // Line by line, so that a reader of the file (or what is left of a killed run) sees each line at once.
  if (echo_) std::setvbuf(echo_, nullptr, _IOLBF, 0);
  prefix_.clear();
  return echo_ != nullptr;
}

void Log::StopEcho() {
  if (ownsEcho_ && echo_) std::fclose(echo_);
  echo_ = nullptr;
  ownsEcho_ = false;
}

std::size_t Log::Count(std::string_view text) const {
  return static_cast<std::size_t>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace brakmoor
