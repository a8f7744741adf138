#pragma once
// The device log: ordinary lines and error lines, kept in memory (tests read them) and
// echoed to a sink for people (standard error or a file).

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace brakmoor {

enum class LogLevel { Info, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  Log() = default;
  Log(const Log&) = delete;
  Log& operator=(const Log&) = delete;
  ~Log();

  void Info(std::string_view text) { Write(LogLevel::Info, text); }
  void Error(std::string_view text) { Write(LogLevel::Error, text); }
  void Write(LogLevel level, std::string_view text);

  // Echo every new line to standard error (prefix names the device), or to a file.
  void EchoToStderr(std::string prefix);
  bool EchoToFile(const std::string& path);
  void StopEcho();
  bool echoing() const { return echo_ != nullptr; }

  // Lines kept in memory; `keep` bounds them so a long run does not grow without end.
  const std::vector<LogLine>& lines() const { return lines_; }
  void SetMemoryLimit(std::size_t keep) { limit_ = keep; }
  void Clear() { lines_.clear(); }
  std::size_t Count(std::string_view text) const;
  bool Contains(std::string_view text) const { return Count(text) > 0; }

 private:
  std::vector<LogLine> lines_;
  std::size_t limit_ = 100000;
  std::FILE* echo_ = nullptr;
  bool ownsEcho_ = false;
  std::string prefix_;
};

// The text with every control character (C0, DEL, and C1 as UTF-8) written as \xNN, so that bytes
// read from a file or a peer cannot end a line or steer a terminal where they are printed.
std::string EscapeControlCharacters(std::string_view text);

}  // namespace brakmoor
