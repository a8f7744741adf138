/*
 * Builds one device's set of services and registers each on the device under its general type,
 * keeping the concrete objects in the returned struct. Whether a server is given decides the
 * backend, and the backend pointer it leaves set then decides the room and chat services, so the
 * backend has to be wired first. Those two services get the session ticket, and with a server
 * their address too, through callbacks that ask the backend at the time of the call.
 */
#include "services/embedded_services.h"

#include "platform/device.h"
#include "services/backend/embedded_client.h"
#include "services/chat/backend_directory.h"
#include "services/chat/embedded_chat_client.h"
#include "services/chat/network_chat_client.h"
#include "services/purchases/local_purchase_store.h"
#include "services/rooms/embedded_room_client.h"
#include "services/rooms/enet_transport.h"
#include "services/signin/server_stand_ins.h"
#include "services/signin/social_clients.h"

namespace brakmoor {

// Every failing return sits in the choice of backend; once that is through, the remaining steps no
// longer return none.
std::optional<EmbeddedServices> WireEmbeddedServices(Device& device, const EmbeddedServicesOptions& options,
                                                     std::string* error) {
  EmbeddedServices s;
  if (options.server) {
    s.networkBackend = std::make_shared<NetworkBackendClient>(device, *options.server);
    if (!ProvideServerStandIns(device, s.networkBackend, options.dataDir, error)) return std::nullopt;
    // The server signs the receipts (with --stand-in-purchases): no key of its is kept here.
    ProvideServerPurchaseStore(device, s.networkBackend);
    device.Provide<BackendClient>(s.networkBackend);
  } else {
    // An empty backendDir falls back to dataDir. The core, the social logins and the purchase
    // store all get this one folder.
    const auto& backendDir = options.backendDir.empty() ? options.dataDir : options.backendDir;
    auto core = OpenSharedBackend(backendDir, error);
    if (!core) return std::nullopt;
    if (!ProvideLocalSocialLogins(device, backendDir, error)) return std::nullopt;
    if (!ProvideLocalPurchaseStore(device, backendDir, error)) return std::nullopt;
    s.backend = std::make_shared<EmbeddedBackendClient>(device, std::move(core),
                                                        EmbeddedBackendOptions{options.backendLatencySeconds});
    device.Provide<BackendClient>(s.backend);
  }
  s.remoteConfig = std::make_shared<EmbeddedRemoteConfig>(
      device, RemoteConfigOptions{options.remoteConfigJson, 2, options.remoteConfigFails});
  device.Provide<RemoteConfig>(s.remoteConfig);
  // This variable doesn't hide the rooms namespace below: a name before :: is looked up only among
  // namespaces, types and templates.
  RoomServiceClientOptions rooms;
  rooms.appVersion = device.app().version();
  if (s.networkBackend) {
    // The server's room service, over UDP; it lets in only a ticket of its own backend.
    rooms.ticket = [backend = std::weak_ptr<NetworkBackendClient>(s.networkBackend)] {
      auto b = backend.lock();
      return b ? b->sessionTicket() : std::string();
    };
    rooms.answerEachFrame = options.server->answerEachFrame;
    auto roomsAt = [backend = std::weak_ptr<NetworkBackendClient>(s.networkBackend), host = options.server->host,
                    port = options.roomsPort] {
      auto b = backend.lock();
      // A set port wins over what the server said: with roomsPort 9000 the result is the
      // configured host at 9000. With none set and the backend gone, it is that host at 7451.
      if (port || !b) return rooms::EnetAddress{host, port.value_or(7451)};
      const auto a = b->roomsAddress();
      return rooms::EnetAddress{a.host, a.port};
    };
    s.networkRooms = std::make_shared<RoomServiceClient>(device, std::make_unique<rooms::EnetLink>(roomsAt), rooms);
    device.Provide<RoomClient>(s.networkRooms);
  } else {
    s.rooms = std::make_shared<EmbeddedRoomClient>(device, rooms::SharedEmbeddedNetwork(), rooms);
    s.rooms->SetLatency(options.roomLatencySeconds);
    device.Provide<RoomClient>(s.rooms);
  }
  // The chat service checks tickets with the backend core: the server's chat for a server's
  // backend, else the process's.
  if (s.networkBackend) {
    NetworkChatOptions chatOptions;
    chatOptions.where = [backend = std::weak_ptr<NetworkBackendClient>(s.networkBackend), host = options.server->host,
                         port = options.chatPort] {
      auto b = backend.lock();
      // Same order of choice as for rooms, with chatPort and a fallback of 7452.
      if (port || !b) return std::pair<std::string, std::uint16_t>(host, port.value_or(7452));
      const auto a = b->chatAddress();
      return std::pair<std::string, std::uint16_t>(a.host, a.port);
    };
    chatOptions.ticket = [backend = std::weak_ptr<NetworkBackendClient>(s.networkBackend)] {
      auto b = backend.lock();
      return b ? b->sessionTicket() : std::string();
    };
    chatOptions.answerEachFrame = options.server->answerEachFrame;
    s.networkChat = std::make_shared<NetworkChatService>(device, chatOptions);
    device.Provide<ChatService>(s.networkChat);
  } else {
    EmbeddedChatOptions chatOptions;
    chatOptions.ticket = [backend = std::weak_ptr<EmbeddedBackendClient>(s.backend)] {
      auto b = backend.lock();
      return b ? b->sessionTicket() : std::string();
    };
    // Built on the embedded backend's own core, so the tickets handed out above are checked by the
    // core behind them.
    s.chat = std::make_shared<EmbeddedChatService>(device, chat::SharedChatCore(s.backend->sharedCore()), chatOptions);
    device.Provide<ChatService>(s.chat);
  }
  return s;
}

}  // namespace brakmoor
