#pragma once
// The preferences store: int, float and string values by key, persisted as one JSON file
// in the data folder. Changes are written at the end of the frame in which they were made
// (and when the device shuts down), atomically.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace brakmoor {

class Log;

class Preferences {
 public:
  using Value = std::variant<std::int32_t, float, std::string>;

  // Reads the store file; a missing file starts empty, a damaged one starts empty with one
  // error line in the log (the file is left as it is until the next write replaces it).
  void Open(std::filesystem::path file, Log& log);

  std::int32_t ReadInt(std::string_view key, std::int32_t fallback = 0) const;
  float ReadFloat(std::string_view key, float fallback = 0) const;
  std::string ReadString(std::string_view key, std::string_view fallback = {}) const;
  void WriteInt(std::string_view key, std::int32_t v) { Set(key, v); }
  void WriteFloat(std::string_view key, float v) { Set(key, v); }
  void WriteString(std::string_view key, std::string v) { Set(key, std::move(v)); }
  bool Has(std::string_view key) const { return values_.find(key) != values_.end(); }
  void Erase(std::string_view key);
  void EraseAll();

  bool dirty() const { return dirty_; }
  // Writes the file if anything changed; false if it is not written. A failed write is
  // tried again at the next change, or `kRetrySeconds` after the failure (on the clock
  // `now` passes: unscaled seconds), not at every call; a failure is logged once until
  // another failure, or a success, comes in between.
  bool Save(double now);
  // Tries at once whatever the pause (the device's shutdown).
  bool Save();

  static constexpr double kRetrySeconds = 5.0;

 private:
  void Set(std::string_view key, Value v);

  std::map<std::string, Value, std::less<>> values_;
  std::filesystem::path file_;
  Log* log_ = nullptr;
  bool dirty_ = false;
  bool changedSinceFailure_ = false;
  std::optional<double> retryAt_;  // set while the last write failed
  std::string lastError_;
};

}  // namespace brakmoor
