#pragma once
// What an operator sets on the command line, with the defaults an internet-facing server
// starts with. Rates are requests per second refilling a bucket of `burst` requests; a rate
// of 0 turns that limit off.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "services/rooms/room_core.h"

namespace brakmoor::server {

struct Limits {
  std::size_t maxConnections = 1000;
  // Connections from one address (an IPv6 address counts by its /64); 0: no limit.
  std::size_t maxConnectionsPerAddress = 64;
  std::size_t maxBodyBytes = 16 * 1024;
  std::size_t maxHeaderBytes = 8 * 1024;
  double requestTimeoutSeconds = 10;  // from a request's first byte to its last
  // A new connection sends its request line this soon, as does a kept one after its first byte.
  double requestLineTimeoutSeconds = 5;
  double idleTimeoutSeconds = 60;     // a keep-alive connection without a request
  double addressRate = 100;
  double addressBurst = 400;
  double playerRate = 20;
  double playerBurst = 100;
  int accountsPerAddressPerHour = 20;  // 0: no limit
  std::size_t queueCapacity = 8192;    // requests waiting for the database
  std::size_t maxBatch = 256;          // server function calls committed together
};

// The chat service's limits an operator may set.
struct ChatSettings {
  std::size_t maxPeers = 16380;
  double messageBurst = 10;          // private messages one player may send at once
  double messagesPerSecond = 2;      // then this many a second
  double offlineLifetimeHours = 24;  // a message to an offline friend waits this long
  std::size_t offlineMessages = 100;  // at most this many per recipient
};

// Which services a node runs (all three by default: one machine serves everything).
struct ServiceSet {
  bool backend = true;
  bool rooms = true;
  bool chat = true;
};

struct ServerSettings {
  ServiceSet services;
  // Empty: the directory of one machine, in memory; else "redis://HOST:PORT[/DB]".
  std::string directory;
  // The host players reach this node's rooms and chat on; empty: the listen address (the
  // backend's host for a service on every interface).
  std::string publicAddress;
  std::string nodeId;  // empty: made from the host name at start
  std::int64_t directoryRefreshMs = 1000;
  std::int64_t directoryLifetimeMs = 5000;
  std::string listen = "127.0.0.1:7450";
  std::string roomsListen = "127.0.0.1:7451";  // the room service, UDP
  rooms::RoomLimits roomLimits;
  std::string chatListen = "127.0.0.1:7452";  // the chat service, UDP
  std::string metricsListen = "127.0.0.1:7453";  // the metrics for a scraper, HTTP, never the public port
  ChatSettings chat;
  std::filesystem::path dataDir;
  // The key every node signs session tickets with (hex, owner-only); empty: the data folder's.
  std::filesystem::path clusterKey;
  // A PostgreSQL connection string (postgresql://...): the backend keeps its data there;
  // empty: in SQLite in the data folder.
  std::string database;
  std::string logFile;  // empty: standard error
  bool logJson = false;  // one JSON object a line instead of text
  std::string tlsCert, tlsKey;
  // "ADDR[/PREFIX],...": the load balancers whose PROXY headers name the clients; empty: none.
  std::string trustProxy;
  int workers = 2;  // network threads; the database has a thread of its own
  bool standIns = false;
  bool standInPurchases = false;  // receipts for gold packs nobody paid for
  double shutdownGraceSeconds = 10;
  Limits limits;
};

}  // namespace brakmoor::server
