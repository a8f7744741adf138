/*
 * Stores node entries and room-name claims as Redis keys with a lifetime, leaving expiry to the
 * server, and parses the address of that server. All operations share one hiredis connection,
 * which is opened on first use and guarded by mutex_. Each goes through Command(), which connects
 * if needed and gives null when the server cannot be reached or answers with an error; the callers
 * turn null into their own unreachable result. A broken connection is dropped, and the next
 * operation opens a new one.
 */
#include "services/directory/redis_directory.h"

#include <hiredis/hiredis.h>

#include <algorithm>
#include <charconv>
#include <mutex>
#include <vector>

namespace brakmoor::cluster {

namespace {

// Nodes() finds entries by scanning for this prefix, so the prefix for names must not begin with
// it.
const std::string kNodePrefix = "brakmoor:node:";
const std::string kNamePrefix = "brakmoor:room-name:";

// KEYS: the names; ARGV[1] the node, ARGV[2] the lifetime. Returns the positions (from 1) of
// the names another node holds.
const char* kRenewScript = R"(
local lost = {}
for i, key in ipairs(KEYS) do
  local owner = redis.call('GET', key)
  if owner == false then
    redis.call('SET', key, ARGV[1], 'PX', ARGV[2])
  elseif owner == ARGV[1] then
    redis.call('PEXPIRE', key, ARGV[2])
  else
    lost[#lost + 1] = i
  end
end
return lost
)";

// Redis runs a script as one step. With a separate GET and DEL, the claim could expire in between
// and pass to another node, whose claim would then be deleted.
const char* kReleaseScript = R"(
if redis.call('GET', KEYS[1]) == ARGV[1] then return redis.call('DEL', KEYS[1]) end
return 0
)";

struct ReplyDeleter {
  void operator()(redisReply* r) const { freeReplyObject(r); }
};
using Reply = std::unique_ptr<redisReply, ReplyDeleter>;

// A hiredis context must not be used by two threads at once, so the lock is held over the whole
// exchange, and a slow answer delays other callers too.
class RedisDirectory final : public NodeDirectory {
 public:
  explicit RedisDirectory(RedisOptions options) : options_(std::move(options)) {}
  ~RedisDirectory() override {
    if (context_) redisFree(context_);
  }

  bool Publish(const NodeEntry& entry, std::int64_t ttlMs) override {
    std::lock_guard lock(mutex_);
    Reply r = Command({"SET", kNodePrefix + entry.id, EncodeNodeEntry(entry), "PX", std::to_string(ttlMs)});
    return r && r->type == REDIS_REPLY_STATUS;
  }

  void Withdraw(const std::string& nodeId) override {
    std::lock_guard lock(mutex_);
    Command({"DEL", kNodePrefix + nodeId});
  }

  std::optional<std::vector<NodeEntry>> Nodes() override {
    std::lock_guard lock(mutex_);
    std::vector<std::string> keys;
    // SCAN starts at cursor "0" and is finished when the server hands "0" back. A page may hold no
    // keys before that, so an empty page does not end the loop.
    std::string cursor = "0";
    do {
      Reply r = Command({"SCAN", cursor, "MATCH", kNodePrefix + "*", "COUNT", "1000"});
      if (!r || r->type != REDIS_REPLY_ARRAY || r->elements != 2 || r->element[0]->type != REDIS_REPLY_STRING ||
          r->element[1]->type != REDIS_REPLY_ARRAY)
        return std::nullopt;
      cursor.assign(r->element[0]->str, r->element[0]->len);
      const redisReply* found = r->element[1];
      for (std::size_t i = 0; i < found->elements; ++i)
        if (found->element[i]->type == REDIS_REPLY_STRING) keys.emplace_back(found->element[i]->str, found->element[i]->len);
    } while (cursor != "0");
    std::vector<NodeEntry> nodes;
    // MGET without keys is an error in Redis, which would make an empty fleet look like an
    // unreachable directory.
    if (keys.empty()) return nodes;
    std::vector<std::string> get{"MGET"};
    get.insert(get.end(), keys.begin(), keys.end());
    Reply r = Command(get);
    if (!r || r->type != REDIS_REPLY_ARRAY) return std::nullopt;
    // MGET answers in the order of the keys asked for, so element i belongs to keys[i]; the check
    // below relies on that.
    for (std::size_t i = 0; i < r->elements; ++i) {
      const redisReply* v = r->element[i];
      if (v->type != REDIS_REPLY_STRING) continue;  // expired since the scan
      auto entry = DecodeNodeEntry(std::string(v->str, v->len));
      // An entry counts only under the key its own id gives; unreadable values and values stored
      // under another key are passed over without failing the read.
      if (entry && kNodePrefix + entry->id == keys[i]) nodes.push_back(std::move(*entry));
    }
    // SCAN returns keys in no useful order, while the interface gives the entries by id.
    std::sort(nodes.begin(), nodes.end(), [](const NodeEntry& a, const NodeEntry& b) { return a.id < b.id; });
    return nodes;
  }

  ClaimResult ClaimName(const std::string& name, const std::string& nodeId, std::int64_t ttlMs) override {
    std::lock_guard lock(mutex_);
    // NX sets the key only if it is absent, in one step on the server, so of two nodes claiming
    // together one gets a status reply and the other nil.
    Reply r = Command({"SET", kNamePrefix + name, nodeId, "NX", "PX", std::to_string(ttlMs)});
    if (!r) return ClaimResult::Unreachable;
    if (r->type == REDIS_REPLY_STATUS) return ClaimResult::Claimed;
    if (r->type != REDIS_REPLY_NIL) return ClaimResult::Unreachable;
    // Nil says only that the key exists, so the owner is read to tell this node's own claim from
    // another's. An own claim counts as Claimed, but its lifetime is not extended here.
    Reply owner = Command({"GET", kNamePrefix + name});
    if (!owner) return ClaimResult::Unreachable;
    if (owner->type == REDIS_REPLY_STRING && std::string_view(owner->str, owner->len) == nodeId)
      return ClaimResult::Claimed;
    return ClaimResult::Taken;
  }

  std::optional<std::vector<std::string>> RenewNames(const std::vector<std::string>& names, const std::string& nodeId,
                                                     std::int64_t ttlMs) override {
    std::vector<std::string> lost;
    // Redis is not contacted when there is nothing to renew, so this success says nothing about
    // whether it can be reached.
    if (names.empty()) return lost;
    std::lock_guard lock(mutex_);
    // EVAL takes the number of keys, then the keys, then the remaining arguments; the count is
    // what separates KEYS from ARGV in the script.
    std::vector<std::string> args{"EVAL", kRenewScript, std::to_string(names.size())};
    for (const std::string& n : names) args.push_back(kNamePrefix + n);
    args.push_back(nodeId);
    args.push_back(std::to_string(ttlMs));
    Reply r = Command(args);
    if (!r || r->type != REDIS_REPLY_ARRAY) return std::nullopt;
    for (std::size_t i = 0; i < r->elements; ++i) {
      const redisReply* at = r->element[i];
      // The script's positions start at 1: for names a, b and c with b held elsewhere it returns
      // 2, which is names[1]. Positions outside the list are ignored.
      if (at->type == REDIS_REPLY_INTEGER && at->integer >= 1 && static_cast<std::size_t>(at->integer) <= names.size())
        lost.push_back(names[static_cast<std::size_t>(at->integer) - 1]);
    }
    return lost;
  }

  void ReleaseName(const std::string& name, const std::string& nodeId) override {
    std::lock_guard lock(mutex_);
    Command({"EVAL", kReleaseScript, "1", kNamePrefix + name, nodeId});
  }

  std::optional<std::string> NameOwner(const std::string& name) override {
    std::lock_guard lock(mutex_);
    Reply r = Command({"GET", kNamePrefix + name});
    if (!r) return std::nullopt;
    // Nil is a real answer, nobody holds the name, and must stay distinct from the none given when
    // Redis does not answer.
    if (r->type == REDIS_REPLY_NIL) return std::string();
    if (r->type != REDIS_REPLY_STRING) return std::nullopt;
    return std::string(r->str, r->len);
  }

 private:
  // The caller must hold mutex_. Returns at once when a connection exists, so it is cheap before
  // every command.
  bool ConnectLocked() {
    if (context_) return true;
    // timeval wants seconds and microseconds: 1500 ms becomes 1 s and 500000 us.
    const timeval tv{options_.timeoutMs / 1000, (options_.timeoutMs % 1000) * 1000};
    redisContext* c = redisConnectWithTimeout(options_.location.host.c_str(), options_.location.port, tv);
    // hiredis reports most failures in a context that is not null but has err set, and that
    // context still has to be freed.
    if (!c || c->err) {
      if (c) redisFree(c);
      return false;
    }
    // The connect timeout covers only connecting; this one limits the wait for each later command.
    redisSetTimeout(c, tv);
    // Stored before SELECT because Command() sends on context_.
    context_ = c;
    if (options_.location.database != 0) {
      Reply r = Command({"SELECT", std::to_string(options_.location.database)}, false);
      if (!r || r->type != REDIS_REPLY_STATUS) {
        // Keeping the connection would let the next operation run on database 0 instead of the
        // chosen one.
        DropLocked();
        return false;
      }
    }
    return true;
  }

  void DropLocked() {
    if (context_) redisFree(context_);
    context_ = nullptr;
  }

  // Every argument goes as its own binary-safe string: a room name cannot change the command.
  Reply Command(const std::vector<std::string>& args, bool connect = true) {
    if (connect && !ConnectLocked()) return nullptr;
    // The pointers refer to the strings in `args`, which outlive the call. Lengths go along with
    // them, so a zero byte inside a value does not cut it short.
    std::vector<const char*> argv;
    std::vector<std::size_t> lengths;
    for (const std::string& a : args) {
      argv.push_back(a.data());
      lengths.push_back(a.size());
    }
    auto* reply = static_cast<redisReply*>(
        redisCommandArgv(context_, static_cast<int>(args.size()), argv.data(), lengths.data()));
    // After an error hiredis cannot use the context again, so it is dropped. The failed command is
    // not repeated; its caller gets null.
    if (!reply || context_->err) {
      if (reply) freeReplyObject(reply);
      DropLocked();
      return nullptr;
    }
    // The server answered but refused the command, so the connection is kept; only the result is
    // null.
    if (reply->type == REDIS_REPLY_ERROR) {
      freeReplyObject(reply);
      return nullptr;
    }
    return Reply(reply);
  }

  RedisOptions options_;
  std::mutex mutex_;
  // Null means not connected, both before the first command and after a failure.
  redisContext* context_ = nullptr;
};

}  // namespace

std::optional<RedisLocation> ParseRedisUrl(std::string_view url, std::string* error) {
  auto fail = [&](const std::string& why) -> std::optional<RedisLocation> {
    if (error) *error = "not a Redis address (redis://HOST:PORT[/DB]): " + why;
    return std::nullopt;
  };
  constexpr std::string_view kScheme = "redis://";
  if (url.substr(0, kScheme.size()) != kScheme) return fail("it must begin with redis://");
  std::string_view rest = url.substr(kScheme.size());
  RedisLocation at;
  if (auto slash = rest.find('/'); slash != std::string_view::npos) {
    const std::string_view db = rest.substr(slash + 1);
    const auto [end, ec] = std::from_chars(db.data(), db.data() + db.size(), at.database);
    // Comparing `end` with the end of the text refuses trailing characters, such as "3x", which
    // from_chars alone would read as 3. A slash with nothing after it is refused too.
    if (db.empty() || ec != std::errc() || end != db.data() + db.size() || at.database < 0 || at.database > 15)
      return fail("the database is a number from 0 to 15");
    rest = rest.substr(0, slash);
  }
  std::string_view host = rest, port;
  // The colons inside brackets belong to the address, so only what follows ']' can hold a port.
  if (!rest.empty() && rest.front() == '[') {
    const auto close = rest.find(']');
    if (close == std::string_view::npos) return fail("an IPv6 address needs its ']'");
    host = rest.substr(1, close - 1);
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return fail("a port follows ':'");
      port = after.substr(1);
    }
  } else if (auto colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
  }
  if (host.empty()) return fail("no host");
  if (host.find_first_of("@?#") != std::string_view::npos) return fail("user names and options are not taken");
  at.host = std::string(host);
  // The test for a final ':' catches "host:", where the port is empty but was begun; it is refused
  // instead of taking the default. `rest` is not empty here because `host` is not.
  if (!port.empty() || rest.back() == ':') {
    // Wider than a port, so 70000 fails the range check instead of wrapping when narrowed.
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
      return fail("the port is a number from 1 to 65535");
    at.port = static_cast<std::uint16_t>(value);
  }
  return at;
}

// Does not connect: a server that is down shows up in the first operation's result, not here.
std::unique_ptr<NodeDirectory> MakeRedisDirectory(RedisOptions options) {
  return std::make_unique<RedisDirectory>(std::move(options));
}

}  // namespace brakmoor::cluster
