#include "services/backend/storage.h"

#include <algorithm>
#include <limits>

#include "platform/log.h"
#include "services/backend/postgres_storage.h"
#include "services/backend/sqlite_storage.h"

namespace brakmoor::backend {

std::unique_ptr<Storage> Storage::Open(const StorageOptions& options, std::string* error) {
  if (!options.databaseUrl.empty()) return PostgresStorage::Open(options, error);
  return SqliteStorage::Open(options, error);
}

void Storage::NoteWriteFailure(const std::exception& failure) {
  if (const auto* e = dynamic_cast<const StorageError*>(&failure)) health_->Failed(e->fault(), e->what());
}

std::int32_t Storage::StatisticValueOf(std::int64_t stored, std::string_view statistic) {
  constexpr std::int64_t kLow = std::numeric_limits<std::int32_t>::min(), kHigh = std::numeric_limits<std::int32_t>::max();
  if (stored >= kLow && stored <= kHigh) return static_cast<std::int32_t>(stored);
  if (!warnedOutOfRange_ && warn_) {
    warnedOutOfRange_ = true;
    warn_("the backend database holds " + std::to_string(stored) + " for the statistic \"" +
          EscapeControlCharacters(statistic) + "\", outside the 32-bit range: read as the nearest value it can hold" +
          " (told once)");
  }
  return static_cast<std::int32_t>(std::clamp(stored, kLow, kHigh));
}

bool IsPostgresUrl(std::string_view database) {
  return database.starts_with("postgresql://") || database.starts_with("postgres://");
}

std::string RedactedUrl(std::string_view database) {
  std::string out(database);
  if (IsPostgresUrl(out)) {
    // scheme://user:password@host...: the password runs from the first ':' after the scheme
    // to the last '@' of the authority.
    const std::size_t start = out.find("://") + 3;
    const std::size_t end = out.find_first_of("/?", start);
    const std::size_t at = out.rfind('@', end == std::string::npos ? out.size() : end);
    if (at != std::string::npos && at >= start) {
      const std::size_t colon = out.find(':', start);
      if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    }
  }
  // password=... as a key of its own or a query parameter, up to the next space or '&'.
  for (std::size_t p = 0; (p = out.find("password=", p)) != std::string::npos;) {
    const bool startsKey = p == 0 || out[p - 1] == ' ' || out[p - 1] == '?' || out[p - 1] == '&';
    p += 9;
    if (!startsKey) continue;
    std::size_t end = p;
    if (end < out.size() && out[end] == '\'') {
      // A quoted value, in which \' and \\ stand for themselves.
      for (++end; end < out.size() && out[end] != '\''; ++end)
        if (out[end] == '\\') ++end;
      end = std::min(end + 1, out.size());
    } else {
      end = out.find_first_of(" &", p);
      if (end == std::string::npos) end = out.size();
    }
    out.replace(p, end - p, "***");
    p += 3;
  }
  return out;
}

}  // namespace brakmoor::backend
