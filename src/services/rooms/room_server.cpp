/*
 * Turns the service's options into those of the ENet server, which does the serving, and parses
 * listen addresses. Open builds a bound server that is not yet started; Start and Stop pass
 * through to it, and the destructor stops it.
 */
#include "services/rooms/room_server.h"

#include <algorithm>
#include <charconv>

#include "services/backend/backend_core.h"

namespace brakmoor::rooms {

std::unique_ptr<RoomServer> RoomServer::Open(RoomServerOptions options, std::string* error) {
  EnetServerOptions o;
  o.address = options.address;
  o.port = options.port;
  o.core.limits = options.limits;
  // The floor of 1 comes before the cast, since a negative limit would become a huge unsigned
  // count.
  o.maxPeers = static_cast<std::size_t>(std::max(1, options.limits.maxPeers));
  o.core.appVersion = options.appVersion;
  o.core.refused = options.refused;
  o.core.disconnections = options.disconnections;
  if (auto core = options.backend) {
    // The callback holds its own shared_ptr, so the backend lives as long as the callback may be
    // called. A failed lookup of any kind gives no identity.
    o.authenticate = [core](const std::string& ticket) -> std::optional<PeerIdentity> {
      auto who = core->WhoIs(ticket);
      if (!who.ok()) return std::nullopt;
      return PeerIdentity{who.value().playerId, who.value().displayName};
    };
  }
  auto server = EnetRoomServer::Open(std::move(o), error);
  if (!server) return nullptr;
  std::unique_ptr<RoomServer> s(new RoomServer());
  s->options_ = std::move(options);
  s->server_ = std::move(server);
  return s;
}

RoomServer::~RoomServer() { Stop(); }

void RoomServer::Start() { server_->Start(options_.pollMs); }

void RoomServer::Stop() { server_->Stop(); }

std::string RoomServer::Describe() const {
  const std::size_t hosts = hostCount();
  return "rooms UDP on " + options_.address + ":" + std::to_string(port()) +
         (hosts > 1 ? " (" + std::to_string(hosts) + " hosts)" : "");
}

bool ParseListenAddress(std::string_view text, std::string* address, std::uint16_t* port, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::string_view host = text, portText;
  bool hasPort = false;
  // Brackets are looked for first because an IPv6 address has colons of its own: "[::1]:7451"
  // gives ::1 and 7451, while "[::1]" leaves *port untouched.
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return fail("no closing ] in " + std::string(text));
    host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return fail("expected :PORT after ] in " + std::string(text));
      portText = text.substr(close + 2);
      hasPort = true;
    }
  } else if (const auto colon = text.rfind(':'); colon != std::string_view::npos) {
    host = text.substr(0, colon);
    portText = text.substr(colon + 1);
    hasPort = true;
  }
  if (host.empty()) return fail("no address in " + std::string(text));
  if (hasPort) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), value);
    // Each test catches a different input: an empty port fails to parse, "74x" stops before the
    // end, and "70000" parses but is out of range. The outputs are written after these checks, so
    // a failure changes neither.
    if (ec != std::errc() || end != portText.data() + portText.size() || value > 65535)
      return fail("the port of " + std::string(text) + " is not a number from 0 to 65535");
    *port = static_cast<std::uint16_t>(value);
  }
  *address = std::string(host);
  return true;
}

}  // namespace brakmoor::rooms
