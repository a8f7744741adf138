#pragma once
// The server's log: one line per start and stop, and for each class of refused request its
// first occurrence at once, then how many there were, once a minute and at the stop, so a
// flood of bad requests cannot flood the log.

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace brakmoor::server {

class ServerLog {
 public:
  // Appends to `file` (standard error when empty); false when it cannot be opened.
  bool Open(const std::string& file, std::string* error);
  ~ServerLog();

  void Line(std::string_view text);
  // A refused request of `refusalClass` ("rate limit (429)", "request timeout", ...).
  void Refused(std::string_view refusalClass, std::string_view detail);
  // Writes the counts of refusals since the last summary, if any.
  void Summarise();
  std::uint64_t refusals(std::string_view refusalClass) const;

 private:
  void WriteLocked(std::string_view text);

  mutable std::mutex mutex_;
  std::FILE* out_ = stderr;
  bool owned_ = false;
  struct Count {
    std::uint64_t total = 0, sinceSummary = 0;
  };
  std::map<std::string, Count, std::less<>> refusals_;
};

}  // namespace brakmoor::server
