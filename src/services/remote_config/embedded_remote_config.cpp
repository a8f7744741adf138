/*
 * Parses the settings at construction but holds them back for a number of frames, as a fetch
 * would. The constructor decides the status and fills the pending values, and Tick publishes both
 * at once when the countdown ends, then notifies the subscribers. Until then, and after a failure,
 * every lookup finds nothing.
 */
#include "services/remote_config/embedded_remote_config.h"

#include <nlohmann/json.hpp>

#include "platform/component.h"
#include "platform/device.h"

namespace brakmoor {

extern const char kRemoteConfigDefaults[];  // generated from assets/remote-config.json

const std::string& EmbeddedRemoteConfig::Defaults() {
  static const std::string text = kRemoteConfigDefaults;
  return text;
}

EmbeddedRemoteConfig::EmbeddedRemoteConfig(Device& device, RemoteConfigOptions options)
    : device_(&device), framesLeft_(options.frames < 1 ? 1 : options.frames) {
  if (options.fail) {
    pendingStatus_ = 503;
  } else {
    // With exceptions off, malformed text yields a discarded value that is not an object, so it
    // takes the same status 500 path as a wrong type.
    const auto doc = nlohmann::json::parse(options.json, nullptr, false);
    bool ok = doc.is_object();
    if (ok)
      for (const auto& [k, v] : doc.items()) ok = ok && v.is_string();
    if (!ok) {
      device.log().Error("Remote configuration is not an object of strings");
      pendingStatus_ = 500;
    } else {
      for (const auto& [k, v] : doc.items()) pending_[k] = v.get<std::string>();
    }
  }
  device.AddStage(Device::Stage::Deliver, [this] { Tick(); });
}

void EmbeddedRemoteConfig::Tick() {
  // With 2 frames the first tick leaves 1 and returns, and the second reaches 0 and completes.
  if (completed_ || --framesLeft_ > 0) return;
  completed_ = true;
  status_ = pendingStatus_;
  values_ = std::move(pending_);
  for (std::size_t i = 0; i < subscribers_.size(); ++i) Notify(subscribers_[i]);
}

void EmbeddedRemoteConfig::Notify(Subscriber& s) {
  if (s.owner) s.handler(status_);
}

void EmbeddedRemoteConfig::SubscribeFetchCompleted(Component& owner, std::function<void(int)> handler) {
  subscribers_.push_back({Ref<Component>(owner), std::move(handler)});
  if (completed_) {
    Subscriber late = subscribers_.back();
    device_->Post([this, late]() mutable { Notify(late); });
  }
}

std::optional<std::string> EmbeddedRemoteConfig::ReadString(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace brakmoor
