#pragma once
// Remote configuration: string settings by key, fetched once when the game starts, with a
// completion notice carrying the fetch's status code (200 when it succeeded).

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace brakmoor {

class Component;

class RemoteConfig {
 public:
  virtual ~RemoteConfig() = default;

  // Calls `handler` on the main thread, in a frame's delivery step, when the fetch has
  // completed; a handler subscribed after completion is called at the next delivery step.
  // The subscription lasts as long as `owner`: once it is destroyed the handler is not called.
  virtual void SubscribeFetchCompleted(Component& owner, std::function<void(int statusCode)> handler) = 0;

  // The fetched value of `key`; none when the key is missing or nothing was fetched.
  virtual std::optional<std::string> ReadString(std::string_view key) const = 0;
  virtual bool fetched() const = 0;
};

}  // namespace brakmoor
