#pragma once
// The server's log: one line per start and stop, and for each class of refused request (and
// of refused room and chat players) its first occurrence at once, then how many there were,
// once a minute and at the stop, so a flood of bad requests cannot flood the log.

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace brakmoor::server {

class ServerMetrics;

class ServerLog {
 public:
  // Appends to `file` (standard error when empty); false when it cannot be opened.
  bool Open(const std::string& file, std::string* error);
  // Every refusal is counted there too (set before the services start).
  void SetMetrics(ServerMetrics* metrics) { metrics_ = metrics; }
  // One JSON object a line (time, level, node, component, message, fields) for a log
  // collector, instead of text; `node` names this server among others.
  void UseJson(std::string node);
  ~ServerLog();

  void Line(std::string_view text);
  // A refused request of `refusalClass` ("rate limit (429)", "request timeout", ...).
  void Refused(std::string_view refusalClass, std::string_view detail);
  // A player the room or chat service (`service`: "rooms", "chat") refused or cut off, or
  // whose packets it dropped; counted under "rooms: KIND".
  void RefusedPlayer(std::string_view service, std::string_view kind, std::string_view address);
  // Writes the counts of refusals since the last summary, if any.
  void Summarise();
  std::uint64_t refusals(std::string_view refusalClass) const;

 private:
  // `component`: empty for the server's own lines ("rooms: ..." lines are the room service's).
  void WriteLocked(std::string_view text, std::string_view level = "info", std::string_view component = {},
                   std::string_view kind = {}, std::string_view from = {});
  void Count(std::string_view refusalClass, const std::string& firstLine, std::string_view component,
             std::string_view kind, std::string_view from);

  mutable std::mutex mutex_;
  std::FILE* out_ = stderr;
  bool owned_ = false;
  bool json_ = false;
  std::string node_;
  ServerMetrics* metrics_ = nullptr;
  struct Counts {
    std::uint64_t total = 0, sinceSummary = 0;
  };
  std::map<std::string, Counts, std::less<>> refusals_;
};

}  // namespace brakmoor::server
