#pragma once
// A node's place in the directory, kept on a thread of its own: every refresh it publishes
// its entry with its current load (when it serves rooms or chat), renews the room names it
// holds (taking them again after the directory lost them) and reads the fleet's entries for
// placement, so nothing that answers a player waits for the directory. When the directory
// stops answering it says so once, and once when it answers again.

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "services/directory/node_directory.h"

namespace brakmoor::cluster {

struct RegistrationOptions {
  std::int64_t refreshMs = 1000;
  std::int64_t lifetimeMs = 5000;  // an entry or name not renewed within this is gone
  std::function<NodeLoad()> load;  // called on the registration's thread
  std::function<void(const std::string&)> log;
};

class NodeRegistration {
 public:
  // `self` names the node and its public addresses; its load comes from `options.load`.
  NodeRegistration(NodeDirectory& directory, NodeEntry self, RegistrationOptions options);
  ~NodeRegistration();
  NodeRegistration(const NodeRegistration&) = delete;
  NodeRegistration& operator=(const NodeRegistration&) = delete;

  void Start();
  // Ends the thread and takes the node's entry out of the directory.
  void Stop();
  // One refresh now, on the caller's thread.
  void Refresh();

  // A room name for this node, renewed with its entry until released.
  ClaimResult ClaimName(const std::string& name);
  void ReleaseName(const std::string& name);

  // Where to send a player: the least loaded node running the service, counting the players
  // sent since the entries were read; none when no node runs it.
  std::optional<NodeAddress> Place(NodeService service);
  std::vector<NodeEntry> nodes() const;
  const NodeEntry& self() const { return self_; }

 private:
  bool Serves() const { return self_.rooms.port != 0 || self_.chat.port != 0; }
  void Say(const std::string& text) const;

  NodeDirectory& directory_;
  NodeEntry self_;
  RegistrationOptions options_;
  mutable std::mutex mutex_;
  std::vector<NodeEntry> nodes_;                  // as last read
  std::map<std::pair<NodeService, std::string>, std::int64_t> placed_;  // players sent since the read
  std::set<std::string> names_;                   // held by this node
  bool reachable_ = true;
  std::mutex refreshMutex_;  // one refresh at a time
  std::condition_variable wake_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace brakmoor::cluster
