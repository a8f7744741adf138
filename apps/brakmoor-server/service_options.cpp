/*
 * Binds command-line options straight to fields of the caller's ServerSettings, so parsing fills
 * the settings without a copying step. The options keep references, so that object has to stay
 * alive and in place until the parse is done. The defaults shown for the room and chat options are
 * what the fields hold when the options are added. The service list alone is parsed by hand, in a
 * callback that turns a bad list into a command-line error.
 */
#include "service_options.h"

#include <utility>

namespace brakmoor::server {

void AddRoomOptions(CLI::App& app, ServerSettings& s) {
  app.add_option("--rooms-listen", s.roomsListen,
                 "Address and UDP port of the room service, ADDR:PORT (IPv4: the ENet of the distribution has no IPv6)")
      ->capture_default_str();
  rooms::RoomLimits& l = s.roomLimits;
  struct Row {
    const char* name;
    // A pointer to member names a field without an object, so the static table serves whichever
    // settings are passed in.
    int rooms::RoomLimits::*field;
    // Highest value accepted, itself included.
    int most;
    const char* what;
  };
  static const Row kRows[] = {
      {"--rooms-max-peers", &rooms::RoomLimits::maxPeers, 1000000,
       "Players connected at once (one ENet host and thread per 4,095); more are refused as the server being full"},
      {"--rooms-max-rooms", &rooms::RoomLimits::maxRooms, 1000000, "Rooms open at once"},
      {"--rooms-max-members", &rooms::RoomLimits::maxMembersPerRoom, 4096,
       "Members of one room (also the limit of a room created without one)"},
      {"--rooms-packet-rate", &rooms::RoomLimits::packetsPerSecond, 1000000,
       "Packets a second from one player; more are dropped as bad"},
      {"--rooms-byte-rate", &rooms::RoomLimits::bytesPerSecond, 1 << 30,
       "Bytes a second from one player; more are dropped as bad"},
      {"--rooms-creations-per-minute", &rooms::RoomLimits::roomsCreatedPerMinute, 100000,
       "Rooms one player may create in a minute"},
      {"--rooms-objects", &rooms::RoomLimits::objectsPerMember, 100000, "Networked objects one member owns at once"},
      {"--rooms-buffered-calls", &rooms::RoomLimits::bufferedCallsPerMember, 100000,
       "Calls one member keeps in the room cache"},
      {"--rooms-cached-events", &rooms::RoomLimits::cachedEventsPerMember, 100000,
       "Room events one member keeps in the room cache"},
      {"--rooms-method-names", &rooms::RoomLimits::methodNamesPerRoom, 65535, "Method names defined in one room"},
      {"--rooms-bad-packets", &rooms::RoomLimits::badMessagesBeforeDisconnect, 1000000,
       "Bad packets from one player within --rooms-bad-window before it is disconnected"},
      {"--rooms-peers-per-address", &rooms::RoomLimits::peersPerAddress, 1000000,
       "Connections from one address at once (0: no limit); more are refused"},
  };
  auto* group = app.add_option_group("Room limits", "Per player and per room; each default suits a public server");
  // `l.*(r.field)` is a reference into s.roomLimits, where the parsed value lands. The lowest
  // value is 1 except for the peers per address, where 0 means no limit:
  // `--rooms-peers-per-address 0` is accepted, `--rooms-max-rooms 0` is refused while parsing.
  for (const Row& r : kRows)
    group->add_option(r.name, l.*(r.field), r.what)
        ->check(CLI::Range(r.field == &rooms::RoomLimits::peersPerAddress ? 0 : 1, r.most))
        ->capture_default_str();
  // The two limits in seconds accept fractions, so they cannot be rows of the table, whose fields
  // are int.
  group->add_option("--rooms-rate-burst", l.rateBurstSeconds,
                    "Seconds of the packet and byte rates one player may send at once after a quiet spell "
                    "(a link that stalled and recovered)")
      ->check(CLI::Range(1.0, 3600.0))
      ->capture_default_str();
  group->add_option("--rooms-bad-window", l.badMessageWindowSeconds, "Seconds over which bad packets are counted")
      ->check(CLI::Range(0.1, 86400.0))
      ->capture_default_str();
}

void AddChatOptions(CLI::App& app, ServerSettings& s) {
  app.add_option("--chat-listen", s.chatListen,
                 "Address and UDP port of the chat service, ADDR:PORT (IPv4, as for the rooms)")
      ->capture_default_str();
  ChatSettings& c = s.chat;
  auto* group = app.add_option_group("Chat limits", "Per player; each default suits a public server");
  group->add_option("--chat-max-peers", c.maxPeers, "Players connected to the chat at once (one ENet host per 4,095)")
      ->check(CLI::Range(1, 1000000))
      ->capture_default_str();
  group->add_option("--chat-message-burst", c.messageBurst, "Private messages one player may send at once")
      ->check(CLI::Range(1.0, 1e6))
      ->capture_default_str();
  // The floor of 0.01 is one message in 100 seconds; a rate of zero is refused.
  group->add_option("--chat-message-rate", c.messagesPerSecond,
                    "Private messages a second from one player after the burst; more are refused")
      ->check(CLI::Range(0.01, 1e6))
      ->capture_default_str();
  // Zero is accepted here, unlike for the burst and the rate; the top is 24 * 365 = 8760 hours.
  group->add_option("--chat-offline-hours", c.offlineLifetimeHours,
                    "Hours a message to an offline friend waits for the friend to connect")
      ->check(CLI::Range(0.0, 24.0 * 365))
      ->capture_default_str();
  group->add_option("--chat-offline-messages", c.offlineMessages, "Messages waiting for one offline player at most")
      ->check(CLI::Range(0, 100000))
      ->capture_default_str();
}

// The result is built in `chosen` and copied out only on success, so a refused list leaves
// *services as it was. `error` may be null; `services` may not.
bool ParseServiceSet(std::string_view text, ServiceSet* services, std::string* error) {
  static constexpr std::pair<std::string_view, bool ServiceSet::*> kNames[] = {
      {"backend", &ServiceSet::backend}, {"rooms", &ServiceSet::rooms}, {"chat", &ServiceSet::chat}};
  ServiceSet chosen{false, false, false};
  bool any = false;
  while (true) {
    const auto comma = text.find(',');
    // Without a comma left, the length is npos and the name is the whole rest. Names match
    // exactly, with no trimming: "backend, rooms" fails on " rooms".
    const std::string_view name = text.substr(0, comma);
    bool known = false;
    for (const auto& [n, field] : kNames) {
      if (name != n) continue;
      known = true;
      if (chosen.*field) {
        if (error) *error = "names \"" + std::string(name) + "\" twice";
        return false;
      }
      chosen.*field = true;
      any = true;
    }
    // An empty name matches nothing and ends up here too: "" fails on the first pass, "rooms," on
    // the second, when nothing is left after the comma.
    if (!known) {
      if (error)
        *error = name.empty() ? "has an empty name (a list like backend,rooms,chat)"
                              : "has \"" + std::string(name) + "\", which is none of backend, rooms and chat";
      return false;
    }
    // The last name has to leave the loop before the prefix is removed: npos + 1 wraps to 0, so
    // the text would stay the same and "rooms" would be reported as named twice.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  if (!any) return false;
  *services = chosen;
  return true;
}

void AddNodeOptions(CLI::App& app, ServerSettings& s) {
  // The default string is only shown in the help. Without the option the callback does not run and
  // s.services keeps the value it had.
  app.add_option_function<std::string>(
         "--services",
         [&s](const std::string& text) {
           std::string why;
           // The reasons are worded to follow the option's name, as in `--services: names "rooms"
           // twice`.
           if (!ParseServiceSet(text, &s.services, &why)) throw CLI::ValidationError("--services", why);
         },
         "The services this node runs, a list of backend, rooms and chat")
      ->default_str("backend,rooms,chat");
  // This option and the two after it have no check here, so a malformed value passes the parse.
  app.add_option("--directory", s.directory,
                 "Where the fleet's nodes find each other, redis://HOST:PORT[/DB] (default: in memory, one machine)");
  app.add_option("--public-address", s.publicAddress,
                 "The host players reach this node's rooms and chat on (default: their listen address; for a "
                 "service on every interface, the host the player reached the backend on)");
  app.add_option("--node-id", s.nodeId, "This node's name in the directory (default: the host name and a random part)");
}

}  // namespace brakmoor::server
