#pragma once
// Wires the services that run inside the game onto a device: the remote configuration, the
// game backend of the data folder (shared by every device of the process that uses the same
// folder), the room service of the process, the chat service of that backend and the local
// Google and Facebook sign-ins.

#include <filesystem>
#include <memory>
#include <string>

#include "services/remote_config/embedded_remote_config.h"

namespace brakmoor {

class Device;
class EmbeddedBackendClient;
class EmbeddedChatService;
class EmbeddedRoomClient;

struct EmbeddedServicesOptions {
  std::filesystem::path dataDir;      // where the backend and the sign-in settings live
  std::string remoteConfigJson = EmbeddedRemoteConfig::Defaults();
  bool remoteConfigFails = false;
  double backendLatencySeconds = 0;
  double roomLatencySeconds = 0;
};

struct EmbeddedServices {
  std::shared_ptr<EmbeddedRemoteConfig> remoteConfig;
  std::shared_ptr<EmbeddedBackendClient> backend;
  std::shared_ptr<EmbeddedRoomClient> rooms;
  std::shared_ptr<EmbeddedChatService> chat;
};

// None (and why in `error`) when the backend or the sign-in settings cannot be opened.
std::optional<EmbeddedServices> WireEmbeddedServices(Device& device, const EmbeddedServicesOptions& options,
                                                     std::string* error);

}  // namespace brakmoor
