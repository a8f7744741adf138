/*
 * Turns log calls into lines on one stream, standard error unless Open put a file in its place, as
 * plain text or JSON. A refusal goes from Refused or RefusedPlayer to Count, which keeps the
 * numbers for each class, and on to WriteLocked if it is the first of its class. Summarise reports
 * what Count held back, and nothing here calls it by itself. mutex_ guards the counts, the format
 * and the writing; Open and SetMetrics do not take it, so they belong before any concurrent use.
 */
#include "services/net/server_log.h"

#include "services/net/metrics.h"

#include <ctime>
#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace brakmoor::server {

bool ServerLog::Open(const std::string& file, std::string* error) {
  // With no name, out_ stays on standard error and owned_ stays false, so the destructor does not
  // close a stream that was not opened here.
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

void ServerLog::UseJson(std::string node) {
  std::lock_guard lock(mutex_);
  json_ = true;
  node_ = std::move(node);
}

// The caller holds mutex_. It is not recursive, so code that already has the lock writes through
// here and not through Line.
void ServerLog::WriteLocked(std::string_view text, std::string_view level, std::string_view component,
                            std::string_view kind, std::string_view from) {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&now, &utc);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  if (json_) {
    // Without a component the name is read off the text: "rooms: closed" gives "rooms", while
    // "started" matches neither prefix and gives "server".
    std::string name(component);
    if (name.empty()) {
      // The room and chat services' own lines begin with their name.
      for (std::string_view service : {"rooms", "chat"})
        if (text.substr(0, service.size() + 2) == std::string(service) + ": ") name = service;
      if (name.empty()) name = "server";
    }
    nlohmann::json fields = nlohmann::json::object();
    if (!kind.empty()) fields["kind"] = kind;
    if (!from.empty()) fields["from"] = from;
    const nlohmann::json line{{"time", stamp},   {"level", level},  {"node", node_},
                              {"component", name}, {"message", text}, {"fields", std::move(fields)}};
    // Bytes a client sent that are not UTF-8 are written as U+FFFD, never as a broken line.
    const std::string shown = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::fprintf(out_, "%s\n", shown.c_str());
    std::fflush(out_);
    return;
  }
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
  // A detail of "from HOST" puts HOST in the JSON field "from"; any other detail leaves that field
  // out.
  Count(refusalClass, "refused a request: " + std::string(refusalClass) + " (" + std::string(detail) + ")", "backend",
        refusalClass, detail.substr(0, 5) == "from " ? detail.substr(5) : std::string_view());
}

void ServerLog::RefusedPlayer(std::string_view service, std::string_view kind, std::string_view address) {
  if (metrics_) metrics_->Refusal(service, kind);
  Count(std::string(service) + ": " + std::string(kind),
        "refused a " + std::string(service == "rooms" ? "room" : service) + " player: " + std::string(kind) + " (from " +
            std::string(address) + ")",
        service, kind, address);
}

void ServerLog::Count(std::string_view refusalClass, const std::string& firstLine, std::string_view component,
                      std::string_view kind, std::string_view from) {
  std::lock_guard lock(mutex_);
  auto it = refusals_.find(refusalClass);
  if (it == refusals_.end()) it = refusals_.emplace(std::string(refusalClass), Counts{}).first;
  // total is never reset, so a class gets its full line once in the life of the log. Five refusals
  // give that line, a total of 5 and a sinceSummary of 4: the summary leaves out the one already
  // written.
  if (it->second.total++ == 0) {
    WriteLocked(firstLine + "; further refusals of this kind are counted once a minute", "warning", component, kind,
                from);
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
  // A class not refused so far reads as 0, and asking for it adds no entry.
  return it == refusals_.end() ? 0 : it->second.total;
}

}  // namespace brakmoor::server
