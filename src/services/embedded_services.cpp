#include "services/embedded_services.h"

#include "platform/device.h"
#include "services/backend/embedded_client.h"
#include "services/chat/backend_directory.h"
#include "services/chat/embedded_chat_client.h"
#include "services/purchases/local_purchase_store.h"
#include "services/rooms/embedded_room_client.h"
#include "services/signin/social_clients.h"

namespace brakmoor {

std::optional<EmbeddedServices> WireEmbeddedServices(Device& device, const EmbeddedServicesOptions& options,
                                                     std::string* error) {
  EmbeddedServices s;
  auto core = OpenSharedBackend(options.dataDir, error);
  if (!core) return std::nullopt;
  if (!ProvideLocalSocialLogins(device, options.dataDir, error)) return std::nullopt;
  if (!ProvideLocalPurchaseStore(device, options.dataDir, error)) return std::nullopt;
  s.backend = std::make_shared<EmbeddedBackendClient>(device, std::move(core),
                                                      EmbeddedBackendOptions{options.backendLatencySeconds});
  device.Provide<BackendClient>(s.backend);
  s.remoteConfig = std::make_shared<EmbeddedRemoteConfig>(
      device, RemoteConfigOptions{options.remoteConfigJson, 2, options.remoteConfigFails});
  device.Provide<RemoteConfig>(s.remoteConfig);
  RoomServiceClientOptions rooms;
  rooms.appVersion = device.app().version();
  s.rooms = std::make_shared<EmbeddedRoomClient>(device, rooms::SharedEmbeddedNetwork(), rooms);
  s.rooms->SetLatency(options.roomLatencySeconds);
  device.Provide<RoomClient>(s.rooms);
  EmbeddedChatOptions chatOptions;
  chatOptions.ticket = [backend = std::weak_ptr<EmbeddedBackendClient>(s.backend)] {
    auto b = backend.lock();
    return b ? b->sessionTicket() : std::string();
  };
  s.chat = std::make_shared<EmbeddedChatService>(device, chat::SharedChatCore(s.backend->sharedCore()), chatOptions);
  device.Provide<ChatService>(s.chat);
  return s;
}

}  // namespace brakmoor
