#pragma once
// The chat service's wire format between a chat client and brakmoor-server: one message per
// packet, on ENet's reliable ordered channel. A packet is a version byte, a type byte (the
// message's place in `Packet`) and its fields, little-endian; texts and lists carry a 16-bit
// length. The decoder reads untrusted bytes: it checks the version, the type, every length
// against its cap and the bytes left, every enumeration, and refuses trailing bytes. The
// chat core checks the contents (text rules, friends, rates) as it does for embedded clients.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "platform/clients/chat_client.h"

namespace brakmoor::chat::wire {

inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::size_t kMaxPacket = 16 * 1024;
inline constexpr std::size_t kMaxName = 128;   // user ids, channel names, the application version
inline constexpr std::size_t kMaxText = 4096;  // the core holds messages to its own, smaller cap
inline constexpr std::size_t kMaxTicket = 512;
inline constexpr std::size_t kMaxList = 512;   // users or channels in one request

// ---- Client to server
struct Hello {
  std::uint16_t protocol = kVersion;
  std::string appVersion;
  std::string ticket;  // the backend session ticket
  std::string userId;  // the display name to chat under
};
struct AddFriends {
  std::vector<std::string> users;
};
struct RemoveFriends {
  std::vector<std::string> users;
};
struct SetPresence {
  std::int32_t state = 0;
  bool hasMessage = false;
  std::string message;
};
struct SendPrivate {
  std::string recipient;
  std::string text;
};
struct Subscribe {
  std::vector<std::string> channels;
};
struct Unsubscribe {
  std::vector<std::string> channels;
};

// ---- Server to client
struct Welcome {};
struct Goodbye {
  ChatDisconnectReason reason = ChatDisconnectReason::Lost;
};
struct Status {
  std::string user;
  std::int32_t state = 0;
  bool hasMessage = false;
  std::string message;
};
struct Message {
  std::string sender;
  std::string text;
  std::string channel;
};
struct SubscribeResult {
  std::vector<std::string> channels;
  std::vector<bool> results;
};
struct UnsubscribeResult {
  std::vector<std::string> channels;
};
struct Refusal {
  ChatErrorCode code = ChatErrorCode::Unavailable;
  std::string message;
};

using Packet = std::variant<Hello, AddFriends, RemoveFriends, SetPresence, SendPrivate, Subscribe, Unsubscribe, Welcome,
                            Goodbye, Status, Message, SubscribeResult, UnsubscribeResult, Refusal>;

// Whether a client may send it (the server refuses the others, the client ignores them).
bool FromClient(const Packet& packet);

std::vector<std::uint8_t> Encode(const Packet& packet);
// None when the bytes are not one whole, well-formed packet of this version.
std::optional<Packet> Decode(std::span<const std::uint8_t> bytes);

}  // namespace brakmoor::chat::wire
