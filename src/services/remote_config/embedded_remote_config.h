#pragma once
// The remote configuration served inside the game: settings from a JSON object of string
// values (the built-in defaults, a file in the data folder, or a file the player names),
// delivered to the device after a short delay like a fetch over the network.

#include <map>
#include <string>
#include <vector>

#include "platform/clients/remote_config.h"
#include "platform/handle.h"

namespace brakmoor {

class Device;

struct RemoteConfigOptions {
  std::string json;            // the settings: {"Version": "...", "UpdateLink": "...", ...}
  int frames = 2;              // frames until the fetch completes
  bool fail = false;           // the fetch fails (status 503, no values)
};

class EmbeddedRemoteConfig : public RemoteConfig {
 public:
  // A document that is not an object of strings fails the fetch (status 500) and logs why.
  EmbeddedRemoteConfig(Device& device, RemoteConfigOptions options);

  void SubscribeFetchCompleted(Component& owner, std::function<void(int)> handler) override;
  std::optional<std::string> ReadString(std::string_view key) const override;
  bool fetched() const override { return completed_; }
  int statusCode() const { return status_; }

  // The built-in default settings (the asset compiled into the game).
  static const std::string& Defaults();

 private:
  struct Subscriber {
    Ref<Component> owner;
    std::function<void(int)> handler;
  };
  void Tick();
  void Notify(Subscriber& s);

  Device* device_;
  std::map<std::string, std::string, std::less<>> values_;
  std::map<std::string, std::string, std::less<>> pending_;
  std::vector<Subscriber> subscribers_;
  int framesLeft_;
  int status_ = 0;
  int pendingStatus_ = 200;
  bool completed_ = false;
};

}  // namespace brakmoor
