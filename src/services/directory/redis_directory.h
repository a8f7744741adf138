#pragma once
// The directory of a fleet on Redis: node entries are keys that expire ("brakmoor:node:ID",
// the entry as JSON), room names are keys set only if absent ("brakmoor:room-name:NAME",
// holding the owner's node id), renewed and released by scripts that check the owner, so a
// node never extends or frees another's claim. One connection, used under a lock; a call
// that fails drops it and the next call connects again, so a restarted Redis is picked up
// by the next publish.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "services/directory/node_directory.h"

namespace brakmoor::cluster {

struct RedisLocation {
  std::string host;
  std::uint16_t port = 6379;
  int database = 0;
};

// "redis://HOST:PORT[/DB]" ("redis://[::1]:PORT" for IPv6; the port may be left out); none and
// why otherwise.
std::optional<RedisLocation> ParseRedisUrl(std::string_view url, std::string* error);

struct RedisOptions {
  RedisLocation location;
  int timeoutMs = 500;  // to connect, and for each answer
};

std::unique_ptr<NodeDirectory> MakeRedisDirectory(RedisOptions options);

}  // namespace brakmoor::cluster
