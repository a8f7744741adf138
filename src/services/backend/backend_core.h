#pragma once
// The game backend's core: accounts and sign-in, session tickets, statistics, the server
// functions, leaderboards, friends, display names and recorded events, over its storage
// (SQLite or PostgreSQL: the rules here are the same on both). Every call is one request: it is checked in full (ticket, then arguments) before
// anything changes, and what it changes is committed in one transaction before it returns.
// Calls are safe from any thread; they are serialised inside.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "platform/clients/backend_client.h"
#include "services/backend/storage.h"
#include "services/signin/credentials.h"

namespace brakmoor::backend {

// A value or the error that took its place.
template <class T>
class Outcome {
 public:
  Outcome(T value) : v_(std::move(value)) {}
  Outcome(BackendError error) : v_(std::move(error)) {}
  bool ok() const { return v_.index() == 0; }
  T& value() { return std::get<0>(v_); }
  const T& value() const { return std::get<0>(v_); }
  const BackendError& error() const { return std::get<1>(v_); }

 private:
  std::variant<T, BackendError> v_;
};

struct BackendOptions {
  std::filesystem::path databasePath;  // the SQLite database
  // A PostgreSQL connection string; when set, the backend keeps its data there instead of at
  // `databasePath`.
  std::string databaseUrl{};
  // The key that provider credentials are signed with; empty: Google and Facebook sign-ins
  // are refused.
  signin::SigningKey signinKey;
  // The key the purchase store signs its receipts with; empty: no purchase is credited.
  signin::SigningKey purchaseKey;
  // The key session tickets are signed with: every backend holding it accepts the tickets of
  // the others, and one that keeps it across a restart keeps its players signed in. Empty: a
  // key of this process alone.
  signin::SigningKey sessionKey;
  signin::Clock clock = signin::SystemNowMs;
  std::size_t maxArgumentBytes = 1024;  // a server function's argument object, as JSON text
  std::int64_t sessionLifetimeMs = 24 * 3600 * 1000;
  std::size_t maxSessionsPerPlayer = 16;  // older tickets this backend gave the player are dropped
  std::int64_t maxFriends = 200;
  int schemaVersion = 0;  // tests: build an older schema; 0 the latest
  bool checkpointOnOwnThread = false;  // see StorageOptions
  std::function<void(const std::string&)> warn;  // see StorageOptions
};

// Limits of the request fields (bytes).
inline constexpr std::size_t kMaxCustomIdBytes = 100;
inline constexpr std::size_t kMaxFunctionNameBytes = 64;
inline constexpr std::size_t kMaxFriendIdBytes = 254;
inline constexpr std::int32_t kMaxLeaderboardResults = 100;
inline constexpr std::size_t kMinDisplayName = 3;
inline constexpr std::size_t kMaxDisplayName = 25;

// One server function call of a batch.
struct FunctionCall {
  std::string ticket;
  std::string functionName;
  std::string argument;  // the argument object as JSON text
  bool recordEvent = false;
};

struct SignedIn {
  std::string sessionTicket;
  LoginResult login;
};

struct ServerFunction;

class Backend {
 public:
  static std::shared_ptr<Backend> Open(BackendOptions options, std::string* error);
  ~Backend();
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  Outcome<SignedIn> SignInByCustomIdentifier(std::string_view customId, bool createAccount);
  Outcome<SignedIn> LoginWithGoogle(std::string_view serverAuthCode, bool createAccount);
  Outcome<SignedIn> SignInByFacebook(std::string_view accessToken, bool createAccount);

  Outcome<StatisticsResult> ReadPlayerStatistics(std::string_view ticket);
  // `argumentJson` is the argument object as JSON text, as a transport carries it.
  Outcome<ServerFunctionResult> CallServerFunction(std::string_view ticket, std::string_view functionName,
                                                 std::string_view argumentJson, bool recordEvent);
  // Runs the calls in order in one transaction, each in a savepoint of its own (so a refused
  // call changes nothing and does not hinder the others), and answers once it is committed:
  // many writes share one commit. A failed commit fails every call that had worked.
  std::vector<Outcome<ServerFunctionResult>> ExecuteFunctions(std::span<const FunctionCall> calls);
  Outcome<LeaderboardResult> ReadLeaderboard(std::string_view ticket, const LeaderboardRequest& request);
  Outcome<FriendListResult> ReadFriendList(std::string_view ticket, const FriendListRequest& request);
  Outcome<AddFriendResult> AddFriend(std::string_view ticket, const AddFriendRequest& request);
  Outcome<UpdateDisplayNameResult> UpdateDisplayName(std::string_view ticket, std::string_view displayName);
  // Whose the ticket is: the player's identifier and display name (for services beside the
  // backend, such as rooms, that let in only signed-in players).
  Outcome<LoginResult> WhoIs(std::string_view ticket);
  // The player identifier of a live ticket, from the ticket alone: it never waits for a
  // request or a commit in progress (for the limits in front of the backend).
  std::optional<std::string> PlayerOfTicket(std::string_view ticket);

  const std::filesystem::path& databasePath() const { return options_.databasePath; }
  const std::string& databaseUrl() const { return options_.databaseUrl; }
  // Whether the database takes writes (readable from any thread).
  WriteHealth& writeHealth() const { return *health_; }
  // Tries a write of nothing now; false (and why) when the database does not take it.
  bool ProbeWrite(std::string* why = nullptr);

 private:
  struct Session {
    std::int64_t row = 0;
    std::string playerId;
    std::int64_t expiresAtMs = 0;
  };

  explicit Backend(BackendOptions options) : options_(std::move(options)) {}
  std::optional<Session> FindSession(std::string_view ticket);
  Outcome<SignedIn> SignIn(std::string_view operation, std::string_view provider, std::string_view subject,
                           bool createAccount, const signin::Credential* oneTime);
  Outcome<SignedIn> LoginWithProvider(std::string_view operation, signin::Provider provider,
                                      std::string_view credential, bool createAccount);
  std::string NewSession(std::int64_t row, const std::string& playerId);
  Outcome<ServerFunctionResult> ExecuteFunctionLocked(std::string_view ticket, std::string_view name,
                                                       std::string_view argumentJson, bool recordEvent, bool nested);
  Outcome<std::int32_t> RedeemGoldPack(const ServerFunction& f, std::int64_t player, const nlohmann::json& receipt,
                                       bool recordEvent, std::int64_t now, bool nested);

  BackendOptions options_;
  std::mutex mutex_;
  std::unique_ptr<Storage> storage_;
  std::shared_ptr<WriteHealth> health_;  // storage_'s
  // A ticket is valid where its signature holds, until its expiry. This backend keeps the
  // tickets it gave each player, and those it dropped past the cap until they expire.
  std::mutex sessionsMutex_;
  struct Issued {
    std::string ticket;
    std::int64_t expiresAtMs;
  };
  std::unordered_map<std::int64_t, std::deque<Issued>> sessionsByPlayer_;
  std::unordered_map<std::string, std::int64_t> dropped_;  // ticket -> its expiry
  std::size_t sweepDroppedAt_ = 4096;
};

// The folder of the embedded backend inside a data folder, and its database there.
std::filesystem::path BackendDirectory(const std::filesystem::path& dataDir);
std::filesystem::path BackendDatabasePath(const std::filesystem::path& dataDir);
// The key file shared by the purchase store and the backend (made at first use, mode 0600).
std::filesystem::path PurchaseKeyPath(const std::filesystem::path& dataDir);
// The key the backend of a data folder signs its session tickets with (made at first use).
std::filesystem::path SessionKeyPath(const std::filesystem::path& dataDir);
// Options for the backend of a data folder: its database, and the sign-in key named by its
// sign-in settings (made at first use).
std::optional<BackendOptions> BackendOptionsForDataDir(const std::filesystem::path& dataDir, std::string* error);

}  // namespace brakmoor::backend
