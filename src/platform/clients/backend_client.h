#pragma once
// The game backend as the game sees it: sign-in, named integer player statistics, server
// functions called by name with a JSON argument object, leaderboards, friends and the
// display name. Every call returns at once; its result or its error arrives later on the
// device's main thread, in a frame's delivery step, never inside the call.
//
// The implementation is chosen by the application (the embedded backend, later a network
// one) and installed on the device; game code only sees this interface.

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace brakmoor {

class Referenceable;
struct LifeToken;

// Who is told when the signed-in player's session is over. Shared by a client and the
// answers it has still to deliver, so an answer can tell it after the client is gone.
class SessionEndWatch {
 public:
  void Add(std::function<void()> ended, const Referenceable& owner);
  // Tells every watcher whose owner lives (main thread).
  void Ended();

 private:
  std::vector<std::pair<std::function<void()>, std::shared_ptr<LifeToken>>> watchers_;
};

enum class BackendErrorCode {
  NotSignedIn,         // no ticket, an unknown one, or an expired one
  InvalidRequest,      // a malformed argument object, a value out of range, a bad field
  UnknownFunction,     // no server function of that name
  RequestTooLarge,     // the request is over the size limit
  UnknownStatistic,    // a leaderboard of a statistic that does not exist
  AccountNotFound,     // no such account and creating one was not asked for
  PlayerNotFound,      // add friend / other player's statistics: nobody of that identifier
  InvalidCredentials,  // a provider code or token that is forged, malformed or for another provider
  ExpiredCredentials,  // a provider code or token past its expiry
  ReusedCredentials,   // a one-time provider code or token presented again
  NameNotAvailable,    // display name taken by another player
  InvalidName,         // display name malformed
  AlreadyFriends,
  CannotAddSelf,
  LimitReached,        // a per-player limit (friends) is reached
  ServiceUnavailable,  // the service refused the call (an injected failure, storage trouble)
};

struct BackendError {
  BackendErrorCode code = BackendErrorCode::ServiceUnavailable;
  std::string errorMessage;  // one short line, shown to the player where a screen shows it
  std::string report;        // the full report for the log: operation, message and details
};

struct LoginResult {
  std::string playerId;     // the backend player identifier
  std::string displayName;  // empty while the player has none
  bool newlyCreated = false;
};

struct StatisticValue {
  std::string statisticName;
  std::int32_t value = 0;
};

// Every statistic the player has, ordered by name (byte order), so the order is stable.
struct StatisticsResult {
  std::vector<StatisticValue> statistics;
};

struct ServerFunctionCall {
  std::string functionName;
  nlohmann::json functionParameter = nlohmann::json::object();
  bool recordEvent = false;  // record an event for the call
};

struct ServerFunctionResult {
  std::string functionName;
  // The function's result object; absent when the function returned nothing.
  std::optional<nlohmann::json> functionResult;
};

struct LeaderboardRequest {
  std::string statisticName;
  std::int32_t startPosition = 0;
  std::int32_t maxResultsCount = 10;
};

struct LeaderboardEntry {
  std::int32_t position = 0;  // 0 for the first place
  std::string displayName;
  std::string playerId;
  std::int32_t value = 0;
};

struct LeaderboardResult {
  std::vector<LeaderboardEntry> leaderboard;
};

struct FriendListRequest {
  // This backend knows no other networks; the flag is taken for the shape of the request.
  bool excludeOtherNetworkFriends = true;
};

struct FriendInfo {
  std::string friendPlayerId;
  std::string titleDisplayName;
  std::string profileDisplayName;  // the same name, as the profile carries it
};

struct FriendListResult {
  std::vector<FriendInfo> friends;  // in the order they were added
};

enum class FriendIdKind { PlayerId = 0, Username = 1, Email = 2, DisplayName = 3 };

struct AddFriendRequest {
  FriendIdKind kind = FriendIdKind::Username;
  std::string id;
};

struct AddFriendResult {
  bool created = true;
};

struct UpdateDisplayNameResult {
  std::string displayName;
};

template <class T>
using BackendResultHandler = std::function<void(const T&)>;
using BackendErrorHandler = std::function<void(const BackendError&)>;

class BackendClient {
 public:
  virtual ~BackendClient() = default;

  // Each call may name an `owner` (a component or a scene object): once the owner is
  // destroyed, its pending results and errors are dropped instead of delivered.

  // Sign-in. `createAccount` makes the account when none exists yet. On success later calls
  // carry the session ticket of that player.
  virtual void SignInByCustomIdentifier(const std::string& customId, bool createAccount,
                                 BackendResultHandler<LoginResult> onResult, BackendErrorHandler onError,
                                 const Referenceable* owner = nullptr) = 0;
  virtual void SignInByGoogle(const std::string& serverAuthCode, bool createAccount,
                                      BackendResultHandler<LoginResult> onResult, BackendErrorHandler onError,
                                      const Referenceable* owner = nullptr) = 0;
  virtual void SignInByFacebook(const std::string& accessToken, bool createAccount,
                                 BackendResultHandler<LoginResult> onResult, BackendErrorHandler onError,
                                 const Referenceable* owner = nullptr) = 0;

  // The signed-in player's own data.
  virtual void ReadPlayerStatistics(BackendResultHandler<StatisticsResult> onResult,
                                   BackendErrorHandler onError, const Referenceable* owner = nullptr) = 0;
  virtual void CallServerFunction(const ServerFunctionCall& request,
                               BackendResultHandler<ServerFunctionResult> onResult, BackendErrorHandler onError,
                               const Referenceable* owner = nullptr) = 0;
  virtual void ReadLeaderboard(const LeaderboardRequest& request, BackendResultHandler<LeaderboardResult> onResult,
                              BackendErrorHandler onError, const Referenceable* owner = nullptr) = 0;
  virtual void ReadFriendList(const FriendListRequest& request, BackendResultHandler<FriendListResult> onResult,
                              BackendErrorHandler onError, const Referenceable* owner = nullptr) = 0;
  virtual void AddFriend(const AddFriendRequest& request, BackendResultHandler<AddFriendResult> onResult,
                         BackendErrorHandler onError, const Referenceable* owner = nullptr) = 0;
  virtual void UpdateDisplayName(const std::string& displayName, BackendResultHandler<UpdateDisplayNameResult> onResult,
                                 BackendErrorHandler onError, const Referenceable* owner = nullptr) = 0;

  // `ended` is called, on the main thread, each time a call of the signed-in player is
  // answered NotSignedIn: the session is over (the server restarted, the ticket expired), and
  // a new sign-in gives a new one. Until `owner` is destroyed.
  void WatchSessionEnd(std::function<void()> ended, const Referenceable& owner) {
    sessionEnd_->Add(std::move(ended), owner);
  }

  // True once a sign-in result has been delivered.
  virtual bool IsSignedIn() const = 0;
  // The signed-in player's identifier; empty before sign-in.
  virtual std::string playerId() const = 0;

 protected:
  // The implementation tells it of every NotSignedIn answer to a signed-in call.
  const std::shared_ptr<SessionEndWatch>& sessionEnd() const { return sessionEnd_; }

 private:
  std::shared_ptr<SessionEndWatch> sessionEnd_ = std::make_shared<SessionEndWatch>();
};

}  // namespace brakmoor
