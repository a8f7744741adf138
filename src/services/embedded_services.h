#pragma once
// Wires the services that run inside the game onto a device: the remote configuration, the
// game backend of the data folder (shared by every device of the process that uses the same
// folder) or that of a server, the room service and the chat service (in the process, or the
// server's) and the Google and Facebook sign-in stand-ins.

#include <filesystem>
#include <memory>
#include <string>

#include "services/backend/network_client.h"
#include "services/remote_config/embedded_remote_config.h"

namespace brakmoor {

class Device;
class EmbeddedBackendClient;
class EmbeddedChatService;
class EmbeddedRoomClient;
class NetworkChatService;
class RoomServiceClient;

struct EmbeddedServicesOptions {
  std::filesystem::path dataDir;      // where the backend and the sign-in settings live
  std::filesystem::path backendDir;   // the embedded backend's data folder when not dataDir's
  std::string remoteConfigJson = EmbeddedRemoteConfig::Defaults();
  bool remoteConfigFails = false;
  double backendLatencySeconds = 0;
  double roomLatencySeconds = 0;
  // Set: the backend is brakmoor-server at this address (and the sign-in stand-ins ask it
  // for their codes and tokens); the other services stay in the process.
  std::optional<NetworkBackendOptions> server;
  // With a server, rooms and chat go where the server says at sign-in (each join carrying the
  // backend's session ticket); set, these ports of the server's host are used instead (a
  // relay in between, a server that does not say).
  std::optional<std::uint16_t> roomsPort;
  std::optional<std::uint16_t> chatPort;
};

struct EmbeddedServices {
  std::shared_ptr<EmbeddedRemoteConfig> remoteConfig;
  std::shared_ptr<EmbeddedBackendClient> backend;            // set when the backend is embedded
  std::shared_ptr<NetworkBackendClient> networkBackend;      // set when it is a server's
  std::shared_ptr<EmbeddedRoomClient> rooms;          // set when the room service is in the process
  std::shared_ptr<RoomServiceClient> networkRooms;   // set when it is a server's
  std::shared_ptr<EmbeddedChatService> chat;          // set when the backend is embedded
  std::shared_ptr<NetworkChatService> networkChat;    // set when it is a server's
};

// None (and why in `error`) when the backend or the sign-in settings cannot be opened.
std::optional<EmbeddedServices> WireEmbeddedServices(Device& device, const EmbeddedServicesOptions& options,
                                                     std::string* error);

}  // namespace brakmoor
