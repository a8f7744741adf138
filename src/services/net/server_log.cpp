#include "services/net/server_log.h"

#include "services/net/metrics.h"

#include <ctime>

#include "platform/log.h"

namespace brakmoor::server {

bool ServerLog::Open(const std::string& file, std::string* error) {
  if (file.empty()) return true;
  std::FILE* f = std::fopen(file.c_str(), "a");
  if (!f) {
    if (error) *error = "cannot open the log file " + file;
    return false;
  }
  out_ = f;
  owned_ = true;
  return true;
}

ServerLog::~ServerLog() {
  if (owned_) std::fclose(out_);
}

void ServerLog::WriteLocked(std::string_view text) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  const std::string shown = EscapeControlCharacters(text);  // request bytes end no line
  std::fprintf(out_, "%s brakmoor-server: %s\n", stamp, shown.c_str());
  std::fflush(out_);
}

void ServerLog::Line(std::string_view text) {
  std::lock_guard lock(mutex_);
  WriteLocked(text);
}

void ServerLog::Refused(std::string_view refusalClass, std::string_view detail) {
  if (metrics_) metrics_->Refusal("backend", refusalClass);
  Count(refusalClass, "refused a request: " + std::string(refusalClass) + " (" + std::string(detail) + ")");
}

void ServerLog::RefusedPlayer(std::string_view service, std::string_view kind, std::string_view address) {
  if (metrics_) metrics_->Refusal(service, kind);
  Count(std::string(service) + ": " + std::string(kind),
        "refused a " + std::string(service == "rooms" ? "room" : service) + " player: " + std::string(kind) + " (from " +
            std::string(address) + ")");
}

void ServerLog::Count(std::string_view refusalClass, const std::string& firstLine) {
  std::lock_guard lock(mutex_);
  auto it = refusals_.find(refusalClass);
  if (it == refusals_.end()) it = refusals_.emplace(std::string(refusalClass), Counts{}).first;
  if (it->second.total++ == 0) {
    WriteLocked(firstLine + "; further refusals of this kind are counted once a minute");
    return;
  }
  ++it->second.sinceSummary;
}

void ServerLog::Summarise() {
  std::lock_guard lock(mutex_);
  std::string text;
  for (auto& [name, count] : refusals_) {
    if (count.sinceSummary == 0) continue;
    text += (text.empty() ? "" : ", ") + name + " " + std::to_string(count.sinceSummary);
    count.sinceSummary = 0;
  }
  if (!text.empty()) WriteLocked("refused since the last count: " + text);
}

std::uint64_t ServerLog::refusals(std::string_view refusalClass) const {
  std::lock_guard lock(mutex_);
  auto it = refusals_.find(refusalClass);
  return it == refusals_.end() ? 0 : it->second.total;
}

}  // namespace brakmoor::server
