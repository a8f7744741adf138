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
  if (!std::filesystem::exists(file_, ec)) return;
  const auto bytes = ReadWholeFile(file_, 4u << 20);
  if (!bytes) {
    log.Error("Preferences unreadable, starting empty: " + file_.string());
    return;
  }
  const json doc = json::parse(bytes->begin(), bytes->end(), nullptr, false);
  std::map<std::string, Value, std::less<>> parsed;
  bool ok = doc.is_object() && doc.contains("values") && doc["values"].is_object();
  if (ok) {
    for (const auto& [key, entry] : doc["values"].items()) {
      if (!entry.is_object() || entry.size() != 1) { ok = false; break; }
      const auto first = entry.begin();
      const std::string& kind = first.key();
      const json& v = first.value();
      if (kind == "int" && v.is_number_integer() && v.get<std::int64_t>() >= INT32_MIN && v.get<std::int64_t>() <= INT32_MAX)
        parsed[key] = static_cast<std::int32_t>(v.get<std::int64_t>());
      else if (kind == "float" && v.is_number())
        parsed[key] = v.get<float>();
      else if (kind == "string" && v.is_string())
        parsed[key] = v.get<std::string>();
      else { ok = false; break; }
    }
  }
  if (!ok) {
    log.Error("Preferences damaged, starting empty: " + file_.string());
    return;
  }
  values_ = std::move(parsed);
}

std::int32_t Preferences::GetInt(std::string_view key, std::int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* v = std::get_if<std::int32_t>(&it->second)) return *v;
  return fallback;
}

float Preferences::GetFloat(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return fallback;
}

std::string Preferences::GetString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(fallback);
}

void Preferences::Set(std::string_view key, Value v) {
  auto it = values_.find(key);
  if (it != values_.end() && it->second == v) return;
  values_.insert_or_assign(std::string(key), std::move(v));
  dirty_ = true;
}

void Preferences::DeleteKey(std::string_view key) {
  if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
    dirty_ = true;
  }
}

void Preferences::DeleteAll() {
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

bool Preferences::Save() {
  if (!dirty_ || file_.empty()) return true;
  json values = json::object();
  for (const auto& [k, v] : values_) {
    if (auto* i = std::get_if<std::int32_t>(&v)) values[k] = {{"int", *i}};
    else if (auto* f = std::get_if<float>(&v)) values[k] = {{"float", *f}};
    else values[k] = {{"string", std::get<std::string>(v)}};
  }
  const json doc = {{"version", 1}, {"values", values}};
  std::string error;
  if (!WriteFileAtomically(file_, doc.dump(2) + "\n", &error)) {
    if (log_) log_->Error("Preferences not saved: " + error);
    return false;
  }
  dirty_ = false;
  return true;
}

}  // namespace brakmoor
