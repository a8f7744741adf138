/*
 * Converts node entries to and from JSON, picks the least loaded node and keeps a directory in
 * process memory. Decoding checks each field before use and gives no entry at all if one is bad,
 * so a caller never sees a half-filled one. The memory directory holds two maps, entries by node
 * id and claims by room name, both under one mutex and one clock. Nothing sweeps them in the
 * background: a record past its time is removed when a later call comes across it.
 */
#include "services/directory/node_directory.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <tuple>

namespace brakmoor::cluster {

namespace {

using nlohmann::json;

// Steady rather than wall time, so setting the machine's clock neither expires records early nor
// keeps them longer.
std::int64_t SteadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// An empty host passes, as it has a meaning of its own in NodeAddress; ':' is allowed for IPv6
// addresses. The cast to unsigned char is required because isalnum is undefined for negative
// values.
bool ValidHost(const std::string& host) {
  if (host.size() > 255) return false;
  return std::all_of(host.begin(), host.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':';
  });
}

json EncodeAddress(const NodeAddress& a) { return json{{"host", a.host}, {"port", a.port}}; }

std::optional<NodeAddress> DecodeAddress(const json& j) {
  if (!j.is_object() || !j.contains("host") || !j.contains("port")) return std::nullopt;
  const json& host = j.at("host");
  const json& port = j.at("port");
  // The port is compared at 64 bits before it is narrowed: 70000 is refused here, where a plain
  // cast would turn it into 4464. Negative and fractional numbers fail the unsigned check; 0 is
  // accepted.
  if (!host.is_string() || !port.is_number_unsigned() || port.get<std::uint64_t>() > 65535) return std::nullopt;
  NodeAddress a{host.get<std::string>(), static_cast<std::uint16_t>(port.get<std::uint64_t>())};
  if (!ValidHost(a.host)) return std::nullopt;
  return a;
}

// Refuses counts above INT64_MAX, which would turn negative in the signed load fields and make a
// node look least loaded.
std::optional<std::int64_t> DecodeCount(const json& j, const char* key) {
  if (!j.contains(key) || !j.at(key).is_number_unsigned()) return std::nullopt;
  const auto v = j.at(key).get<std::uint64_t>();
  if (v > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<std::int64_t>(v);
}

}  // namespace

bool ValidNodeId(const std::string& id) {
  if (id.empty() || id.size() > 64) return false;
  return std::all_of(id.begin(), id.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.';
  });
}

// The keys written here are the ones DecodeNodeEntry requires, so a change to either must be made
// in both.
std::string EncodeNodeEntry(const NodeEntry& e) {
  return json{{"id", e.id},
              {"rooms", EncodeAddress(e.rooms)},
              {"chat", EncodeAddress(e.chat)},
              {"load", {{"rooms", e.load.rooms}, {"members", e.load.members}, {"chatUsers", e.load.chatUsers}}}}
      .dump();
}

std::optional<NodeEntry> DecodeNodeEntry(const std::string& text) {
  // With exceptions off, bad JSON gives a discarded value, which fails the is_object test below.
  // The contains tests must come before at(), which throws on a missing key.
  const json j = json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("id") || !j.at("id").is_string() || !j.contains("load") ||
      !j.at("load").is_object() || !j.contains("rooms") || !j.contains("chat"))
    return std::nullopt;
  NodeEntry e;
  e.id = j.at("id").get<std::string>();
  if (!ValidNodeId(e.id)) return std::nullopt;
  auto rooms = DecodeAddress(j.at("rooms"));
  auto chat = DecodeAddress(j.at("chat"));
  const json& load = j.at("load");
  auto r = DecodeCount(load, "rooms");
  auto m = DecodeCount(load, "members");
  auto c = DecodeCount(load, "chatUsers");
  if (!rooms || !chat || !r || !m || !c) return std::nullopt;
  e.rooms = *rooms;
  e.chat = *chat;
  e.load = NodeLoad{*r, *m, *c};
  return e;
}

// Returns a pointer into `nodes`, valid only while that vector lives unchanged. Tuples compare
// from left to right: for rooms, a node with 5 members in 1 room beats one with 5 members in 2,
// and the id decides only when both counts are equal. Chat puts a constant 0 in the middle so that
// both branches have the same tuple type.
const NodeEntry* LeastLoaded(const std::vector<NodeEntry>& nodes, NodeService service) {
  const NodeEntry* best = nullptr;
  auto key = [service](const NodeEntry& n) {
    return service == NodeService::Rooms ? std::make_tuple(n.load.members, n.load.rooms, std::cref(n.id))
                                         : std::make_tuple(n.load.chatUsers, std::int64_t{0}, std::cref(n.id));
  };
  for (const NodeEntry& n : nodes) {
    const NodeAddress& a = service == NodeService::Rooms ? n.rooms : n.chat;
    if (a.port == 0) continue;
    if (!best || key(n) < key(*best)) best = &n;
  }
  return best;
}

namespace {

class MemoryDirectory final : public NodeDirectory {
 public:
  // An empty clock falls back to SteadyMs. The clock is called while mutex_ is held, so it must
  // not call back into the directory.
  explicit MemoryDirectory(Clock clock) : clock_(clock ? std::move(clock) : Clock(SteadyMs)) {}

  bool Publish(const NodeEntry& entry, std::int64_t ttlMs) override {
    std::lock_guard lock(mutex_);
    nodes_[entry.id] = {entry, clock_() + ttlMs};
    return true;
  }
  void Withdraw(const std::string& nodeId) override {
    std::lock_guard lock(mutex_);
    nodes_.erase(nodeId);
  }
  std::optional<std::vector<NodeEntry>> Nodes() override {
    std::lock_guard lock(mutex_);
    const std::int64_t now = clock_();
    std::vector<NodeEntry> live;
    for (auto it = nodes_.begin(); it != nodes_.end();) {
      // The expiry moment itself counts as expired: published at 1000 with a lifetime of 5000, an
      // entry is gone at 6000. Walking the map also yields the live entries in id order.
      if (it->second.expiresAtMs <= now) {
        it = nodes_.erase(it);
        continue;
      }
      live.push_back(it->second.entry);
      ++it;
    }
    return live;
  }
  ClaimResult ClaimName(const std::string& name, const std::string& nodeId, std::int64_t ttlMs) override {
    std::lock_guard lock(mutex_);
    const std::string owner = OwnerLocked(name);
    if (!owner.empty() && owner != nodeId) return ClaimResult::Taken;
    // Written only when the name was free. A node claiming a name it already holds gets Claimed,
    // but its expiry is not moved; RenewNames does that.
    if (owner.empty()) names_[name] = {nodeId, clock_() + ttlMs};
    return ClaimResult::Claimed;
  }
  std::optional<std::vector<std::string>> RenewNames(const std::vector<std::string>& names, const std::string& nodeId,
                                                     std::int64_t ttlMs) override {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lost;
    for (const std::string& name : names) {
      const std::string owner = OwnerLocked(name);
      // A name with no owner is taken again, not reported lost; only a live claim by another node
      // puts it in the list.
      if (!owner.empty() && owner != nodeId)
        lost.push_back(name);
      else
        names_[name] = {nodeId, clock_() + ttlMs};
    }
    return lost;
  }
  void ReleaseName(const std::string& name, const std::string& nodeId) override {
    std::lock_guard lock(mutex_);
    if (OwnerLocked(name) == nodeId) names_.erase(name);
  }
  std::optional<std::string> NameOwner(const std::string& name) override {
    std::lock_guard lock(mutex_);
    return OwnerLocked(name);
  }

 private:
  struct Live {
    NodeEntry entry;
    std::int64_t expiresAtMs = 0;
  };
  struct Claim {
    std::string owner;
    std::int64_t expiresAtMs = 0;
  };
  // The caller must hold mutex_. Removes the claim if it has expired, so an empty result means the
  // name is free and can be written at once.
  std::string OwnerLocked(const std::string& name) {
    auto it = names_.find(name);
    if (it == names_.end()) return {};
    if (it->second.expiresAtMs <= clock_()) {
      names_.erase(it);
      return {};
    }
    return it->second.owner;
  }

  Clock clock_;
  std::mutex mutex_;
  std::map<std::string, Live> nodes_;
  std::map<std::string, Claim> names_;
};

}  // namespace

std::unique_ptr<NodeDirectory> MakeMemoryDirectory(Clock clock) {
  return std::make_unique<MemoryDirectory>(std::move(clock));
}

}  // namespace brakmoor::cluster
