/*
 * Keeps one node's entry and room names alive in the directory and answers placement from a local
 * copy of the fleet. Start() refreshes once on the caller's thread, then a background thread
 * repeats Refresh() until Stop(). mutex_ guards the copied entries, the placement counts and the
 * held names, and is released around directory calls, so Place() does not wait for the directory.
 * refreshMutex_ is taken first and held for a whole refresh.
 */
#include "services/directory/node_registration.h"

#include <chrono>

namespace brakmoor::cluster {

NodeRegistration::NodeRegistration(NodeDirectory& directory, NodeEntry self, RegistrationOptions options)
    : directory_(directory), self_(std::move(self)), options_(std::move(options)) {}

NodeRegistration::~NodeRegistration() { Stop(); }

void NodeRegistration::Say(const std::string& text) const {
  if (options_.log) options_.log(text);
}

void NodeRegistration::Start() {
  Refresh();
  thread_ = std::thread([this] {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
      // The predicate makes a spurious wake-up go back to waiting, while Stop() ends the wait
      // early.
      wake_.wait_for(lock, std::chrono::milliseconds(options_.refreshMs), [this] { return stopping_; });
      if (stopping_) break;
      // Refresh() locks mutex_ itself, so keeping it here would deadlock.
      lock.unlock();
      Refresh();
      lock.lock();
    }
  });
}

void NodeRegistration::Stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    stopping_ = true;
  }
  wake_.notify_all();
  // Joined before the withdrawal, so the background thread cannot publish the entry again after it
  // is taken out. mutex_ is already released, as the thread needs it to finish.
  if (thread_.joinable()) thread_.join();
  if (Serves()) directory_.Withdraw(self_.id);
  std::set<std::string> names;
  {
    std::lock_guard lock(mutex_);
    names.swap(names_);
  }
  for (const std::string& name : names) directory_.ReleaseName(name, self_.id);
}

void NodeRegistration::Refresh() {
  std::lock_guard one(refreshMutex_);
  // Each step runs only if the one before got an answer, so a dead directory costs one failed call
  // per refresh. A node that serves nothing skips publishing but still renews its names and reads
  // the fleet.
  bool ok = true;
  if (Serves()) {
    NodeEntry entry = self_;
    if (options_.load) entry.load = options_.load();
    ok = directory_.Publish(entry, options_.lifetimeMs);
  }
  std::vector<std::string> held;
  {
    std::lock_guard lock(mutex_);
    held.assign(names_.begin(), names_.end());
  }
  std::optional<std::vector<std::string>> lost;
  if (ok) {
    lost = directory_.RenewNames(held, self_.id, options_.lifetimeMs);
    ok = lost.has_value();
  }
  std::optional<std::vector<NodeEntry>> nodes;
  if (ok) {
    nodes = directory_.Nodes();
    ok = nodes.has_value();
  }
  bool wasReachable;
  {
    std::lock_guard lock(mutex_);
    wasReachable = reachable_;
    reachable_ = ok;
    // After a failed read the old entries and the counts in placed_ both stay, so placement goes
    // on from the last known fleet. A new read brings new loads, and counting starts over.
    if (nodes) {
      nodes_ = std::move(*nodes);
      placed_.clear();
    }
    if (lost)
      for (const std::string& name : *lost) names_.erase(name);
  }
  if (lost)
    for (const std::string& name : *lost)
      Say("directory: the room name \"" + name + "\" is held by another node now");
  if (wasReachable && !ok)
    Say("directory: not answering; this node keeps serving and tries again every " +
        std::to_string(options_.refreshMs) + " ms");
  if (!wasReachable && ok) Say("directory: answering again; this node is registered again");
}

ClaimResult NodeRegistration::ClaimName(const std::string& name) {
  const ClaimResult r = directory_.ClaimName(name, self_.id, options_.lifetimeMs);
  if (r == ClaimResult::Claimed) {
    std::lock_guard lock(mutex_);
    names_.insert(name);
  }
  return r;
}

// Forgets the name first so that later refreshes stop renewing it; a name this node does not hold
// never reaches the directory.
void NodeRegistration::ReleaseName(const std::string& name) {
  {
    std::lock_guard lock(mutex_);
    if (names_.erase(name) == 0) return;
  }
  directory_.ReleaseName(name, self_.id);
}

// Works on a copy with the players sent since the last read added. If A was read with 10 members
// and B with 12, and 3 were sent to A, then 13 against 12 sends the next to B. Without this,
// everyone placed between two reads would go to the same node.
std::optional<NodeAddress> NodeRegistration::Place(NodeService service) {
  std::lock_guard lock(mutex_);
  std::vector<NodeEntry> counted = nodes_;
  for (NodeEntry& n : counted) {
    auto it = placed_.find({service, n.id});
    if (it == placed_.end()) continue;
    (service == NodeService::Rooms ? n.load.members : n.load.chatUsers) += it->second;
  }
  const NodeEntry* best = LeastLoaded(counted, service);
  if (!best) return std::nullopt;
  ++placed_[{service, best->id}];
  return service == NodeService::Rooms ? best->rooms : best->chat;
}

std::vector<NodeEntry> NodeRegistration::nodes() const {
  std::lock_guard lock(mutex_);
  return nodes_;
}

}  // namespace brakmoor::cluster
