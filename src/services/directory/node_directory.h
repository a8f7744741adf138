#pragma once
// Where the room and chat nodes of a fleet are: each node that serves rooms or chat keeps an
// entry here (its public addresses and its load) that lives for a few seconds unless it is
// published again, so a node that dies leaves by itself. Room names are claimed here too, one
// owner per name across the fleet, expiring with the owner unless renewed.
//
// Two kinds: in memory (one machine, nothing else to run) and on Redis (many machines). Safe
// to call from several threads; a call to Redis may wait up to its timeout.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brakmoor::cluster {

using Clock = std::function<std::int64_t()>;  // milliseconds, never running backwards

// A service's address as clients are told it; an empty host is the host the client reached
// the backend on. Port 0: the node does not run that service.
struct NodeAddress {
  std::string host;
  std::uint16_t port = 0;
  bool operator==(const NodeAddress&) const = default;
};

struct NodeLoad {
  std::int64_t rooms = 0;
  std::int64_t members = 0;
  std::int64_t chatUsers = 0;
  bool operator==(const NodeLoad&) const = default;
};

struct NodeEntry {
  std::string id;  // letters, digits, '-', '_' and '.', at most 64
  NodeAddress rooms;
  NodeAddress chat;
  NodeLoad load;
  bool operator==(const NodeEntry&) const = default;
};

bool ValidNodeId(const std::string& id);
std::string EncodeNodeEntry(const NodeEntry& entry);
// None when the text is not an entry this system writes (bad JSON, id, host or port).
std::optional<NodeEntry> DecodeNodeEntry(const std::string& text);

enum class ClaimResult {
  Claimed,      // the name is the node's (also when it already was)
  Taken,        // another node holds it
  Unreachable,  // the directory did not answer
};

class NodeDirectory {
 public:
  virtual ~NodeDirectory() = default;
  // Adds or refreshes the node's entry, live for `ttlMs` from now; false when unreachable.
  virtual bool Publish(const NodeEntry& entry, std::int64_t ttlMs) = 0;
  // Takes the entry out at once (a node that stops cleanly).
  virtual void Withdraw(const std::string& nodeId) = 0;
  // The live entries, by id; none when unreachable.
  virtual std::optional<std::vector<NodeEntry>> Nodes() = 0;

  // Claims `name` for the node for `ttlMs`, atomically: of two nodes claiming one free name,
  // exactly one gets it.
  virtual ClaimResult ClaimName(const std::string& name, const std::string& nodeId, std::int64_t ttlMs) = 0;
  // Extends the node's claims by `ttlMs`, taking again those the directory has lost (after a
  // restart). Returns the names another node holds now; none when unreachable.
  virtual std::optional<std::vector<std::string>> RenewNames(const std::vector<std::string>& names,
                                                             const std::string& nodeId, std::int64_t ttlMs) = 0;
  // Frees the name if the node holds it (another owner's claim is left alone).
  virtual void ReleaseName(const std::string& name, const std::string& nodeId) = 0;
  // The node holding the name: empty when nobody does; none when unreachable.
  virtual std::optional<std::string> NameOwner(const std::string& name) = 0;
};

enum class NodeService { Rooms, Chat };

// The least loaded node running the service (rooms: fewest members, then fewest rooms; chat:
// fewest users), the smaller id on a tie; none when no node runs it.
const NodeEntry* LeastLoaded(const std::vector<NodeEntry>& nodes, NodeService service);

// The directory of one machine.
std::unique_ptr<NodeDirectory> MakeMemoryDirectory(Clock clock = {});

}  // namespace brakmoor::cluster
