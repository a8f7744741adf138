#pragma once
// The chat service as brakmoor-server hosts it: the chat core behind ENet (reliable ordered
// channel), on the hosts' own threads. A client first says who it is with its backend
// session ticket; the core lets it in only under that ticket's display name (asked of the
// backend on a thread of its own, so a slow backend holds up only those connecting). Each peer's
// packets are rate-limited before they reach the core; a peer that keeps sending bad or
// refused packets is disconnected.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "services/chat/chat_core.h"

namespace brakmoor::backend {
class Backend;
}

namespace brakmoor::chat {

// A refusal the server logs: its kind ("bad ticket") and the peer's address.
using RefusalLog = std::function<void(std::string_view kind, std::string_view address)>;

struct ChatServerOptions {
  std::string address = "127.0.0.1";
  std::uint16_t port = 7452;  // 0: any free port
  std::size_t maxPeers = 16380;  // one ENet host and thread per 4,095
  ChatOptions chat;
  std::shared_ptr<backend::Backend> backend;  // whose tickets and friend lists count
  std::shared_ptr<Directory> directory;       // instead of the backend's (load generators)
  // Packets a second from one peer after a burst; past it they are dropped as bad.
  double packetsPerSecond = 50;
  double packetBurst = 200;
  int badPacketsBeforeDisconnect = 20;
  std::uint32_t pollMs = 2;
  std::uint32_t timeoutMs = 10000;  // a silent peer is dropped after this long
  RefusalLog refused;               // where refused peers and requests are counted
};

struct ChatServerStats {
  std::uint64_t packetsIn = 0;
  std::uint64_t badPackets = 0;
  std::uint64_t peersDisconnected = 0;  // for bad packets
};

class ChatServer {
 public:
  // None (and why) when the address cannot be bound or neither a backend nor a directory is
  // given.
  static std::unique_ptr<ChatServer> Open(ChatServerOptions options, std::string* error);
  ~ChatServer();
  ChatServer(const ChatServer&) = delete;
  ChatServer& operator=(const ChatServer&) = delete;

  void Start();
  void Stop();
  bool running() const;
  std::uint16_t port() const;
  std::string Describe() const;  // "chat UDP on 127.0.0.1:7452"
  ChatServerStats stats() const;
  ChatCore& core();

 private:
  struct Impl;
  explicit ChatServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace brakmoor::chat
