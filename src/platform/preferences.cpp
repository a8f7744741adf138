/*
 * Keeps typed values in memory and mirrors them to one JSON file. Open replaces the contents from
 * disk, reads are answered from memory, and a real change marks the store dirty for the next Save.
 * A failed save leaves the store dirty and sets a time for the retry, which a new change
 * overrides.
 */
#include "platform/preferences.h"

#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/log.h"

namespace brakmoor {
using nlohmann::json;

// File layout: {"version": 1, "values": {"key": {"int": 3} | {"float": 0.5} | {"string": "x"}}}
void Preferences::Open(std::filesystem::path file, Log& log) {
  file_ = std::move(file);
  log_ = &log;
  values_.clear();
  dirty_ = false;
  std::error_code ec;
  // With an error code passed, a path that cannot be examined counts as missing instead of
  // throwing.
  if (!std::filesystem::exists(file_, ec)) return;
  const auto bytes = ReadWholeFile(file_, 4u << 20);
  if (!bytes) {
    log.Error("Preferences unreadable, starting empty: " + file_.string());
    return;
  }
  // Parsing without exceptions yields a discarded value on bad syntax, which then fails the
  // is_object test.
  const json doc = json::parse(bytes->begin(), bytes->end(), nullptr, false);
  if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
    log.Error("Preferences damaged, starting empty: " + file_.string());
    return;
  }
  // One entry that is not a value of a known kind drops only itself.
  for (const auto& [key, entry] : doc["values"].items()) {
    // An entry needs exactly one member; otherwise v is null and kind is empty, so no branch below
    // dereferences v.
    const json* v = entry.is_object() && entry.size() == 1 ? &entry.begin().value() : nullptr;
    const std::string kind = v ? entry.begin().key() : std::string();
    if (kind == "int" && v->is_number_integer() && v->get<std::int64_t>() >= INT32_MIN &&
        v->get<std::int64_t>() <= INT32_MAX)
      values_[key] = static_cast<std::int32_t>(v->get<std::int64_t>());
    else if (kind == "float" && v->is_number())
      values_[key] = v->get<float>();
    else if (kind == "string" && v->is_string())
      values_[key] = v->get<std::string>();
    else
      log.Error("Preference dropped, not an int, float or string: " +
                json(key).dump(-1, ' ', true, json::error_handler_t::replace) + " in " + file_.string());
  }
}

std::int32_t Preferences::ReadInt(std::string_view key, std::int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
  return fallback;
}

float Preferences::ReadFloat(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  // The stored kind must match: an int 3 read as a float gives the fallback, not 3.0.
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return fallback;
}

std::string Preferences::ReadString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(fallback);
}

void Preferences::Set(std::string_view key, Value v) {
  auto it = values_.find(key);
  // Equality covers the kind too, so int 1 over float 1.0 is a change, while rewriting the same
  // value causes no save.
  if (it != values_.end() && it->second == v) return;
  values_.insert_or_assign(std::string(key), std::move(v));
  dirty_ = changedSinceFailure_ = true;
}

void Preferences::Erase(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
    dirty_ = changedSinceFailure_ = true;
  }
}

void Preferences::EraseAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = changedSinceFailure_ = true;
}

bool Preferences::Save(double now) {
  if (!dirty_ || file_.empty()) return true;
  // After a failure at 10 s, a call at 12 s stops here unless a value has changed since; at 15 s
  // it tries again.
  if (retryAt_ && !changedSinceFailure_ && now < *retryAt_) return false;
  json values = json::object();
  for (const auto& [k, v] : values_) {
    if (auto* i = std::get_if<std::int32_t>(&v)) values[k] = {{"int", *i}};
    else if (auto* f = std::get_if<float>(&v)) values[k] = {{"float", *f}};
    else values[k] = {{"string", std::get<std::string>(v)}};
  }
  const json doc = {{"version", 1}, {"values", values}};
  std::string error;
  if (!WriteFileAtomically(file_, doc.dump(2) + "\n", &error)) {
    // The same error text on repeated retries is logged once; a success clears lastError_.
    if (log_ && error != lastError_) log_->Error("Preferences not saved: " + error);
    lastError_ = std::move(error);
    retryAt_ = now + kRetrySeconds;
    changedSinceFailure_ = false;
    return false;
  }
  if (log_ && retryAt_) log_->Info("Preferences saved: " + file_.string());
  dirty_ = false;
  retryAt_.reset();
  lastError_.clear();
  return true;
}

bool Preferences::Save() {
  // Counts as a change so that the retry pause is skipped, whatever time is passed.
  changedSinceFailure_ = true;
  return Save(0);
}

}  // namespace brakmoor
