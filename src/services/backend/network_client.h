#pragma once
// The backend client of one device when the backend runs in brakmoor-server: each call is
// one HTTP request of the backend's API, made off the main thread by a small pool of workers
// (each with one keep-alive connection), and its result or error is handed to the device's
// delivery step like the embedded client's. Calls of the same server function go through
// the same worker, so they reach the server in the order they were made. A connection that
// cannot be made, breaks or does not answer in time is a ServiceUnavailable error that says
// so, and the game's re-send rules apply as they do to any other refusal. The client lives
// on its device (it posts to it from its workers) and must not outlive it.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/clients/backend_client.h"
#include "services/backend/http_api.h"

namespace brakmoor {

class Device;

struct NetworkBackendOptions {
  std::string host = "127.0.0.1";
  std::uint16_t port = 7450;
  bool tls = false;
  std::string caFile;  // TLS: trust this PEM file (a private server's certificate); empty: the system's
  int workers = 2;
  double connectTimeoutSeconds = 5;
  double requestTimeoutSeconds = 10;
  // A connection idle this long is made anew before it is used again (the server closes
  // idle connections after its own, longer, timeout).
  double reuseIdleSeconds = 20;
  // For runs whose frames are not paced by a clock (headless scripts, the bot, tests): each
  // delivery step first waits for the answers to every request sent before it (at most the
  // timeouts), so answers arrive in the next frame, in the order of the other services'
  // outcomes, as with the embedded backend, however fast the frames go.
  bool answerEachFrame = false;
};

// "HOST[:PORT]" (IPv6 as "[::1]:7450"); none and why when it is not one.
std::optional<NetworkBackendOptions> ParseServerAddress(const std::string& text, std::string* error);

// One request of the API made at once on the calling thread, for tools: the answer's status
// and body, or none and why (the server cannot be reached, did not answer in time).
struct ServerAnswer {
  unsigned status = 0;
  std::string body;
};
std::optional<ServerAnswer> SendToServer(const NetworkBackendOptions& options, const backend::api::Request& request,
                                         const std::string& bearer, std::string* error);

class NetworkBackendClient final : public BackendClient {
 public:
  NetworkBackendClient(Device& device, NetworkBackendOptions options);
  ~NetworkBackendClient() override;
  NetworkBackendClient(const NetworkBackendClient&) = delete;
  NetworkBackendClient& operator=(const NetworkBackendClient&) = delete;

  void SignInByCustomIdentifier(const std::string& customId, bool createAccount, BackendResultHandler<LoginResult> onResult,
                         BackendErrorHandler onError, const Referenceable* owner = nullptr) override;
  void SignInByGoogle(const std::string& serverAuthCode, bool createAccount,
                              BackendResultHandler<LoginResult> onResult, BackendErrorHandler onError,
                              const Referenceable* owner = nullptr) override;
  void SignInByFacebook(const std::string& accessToken, bool createAccount, BackendResultHandler<LoginResult> onResult,
                         BackendErrorHandler onError, const Referenceable* owner = nullptr) override;
  void ReadPlayerStatistics(BackendResultHandler<StatisticsResult> onResult, BackendErrorHandler onError,
                           const Referenceable* owner = nullptr) override;
  void CallServerFunction(const ServerFunctionCall& request, BackendResultHandler<ServerFunctionResult> onResult,
                       BackendErrorHandler onError, const Referenceable* owner = nullptr) override;
  void ReadLeaderboard(const LeaderboardRequest& request, BackendResultHandler<LeaderboardResult> onResult,
                      BackendErrorHandler onError, const Referenceable* owner = nullptr) override;
  void ReadFriendList(const FriendListRequest& request, BackendResultHandler<FriendListResult> onResult,
                      BackendErrorHandler onError, const Referenceable* owner = nullptr) override;
  void AddFriend(const AddFriendRequest& request, BackendResultHandler<AddFriendResult> onResult,
                 BackendErrorHandler onError, const Referenceable* owner = nullptr) override;
  void UpdateDisplayName(const std::string& displayName, BackendResultHandler<UpdateDisplayNameResult> onResult,
                         BackendErrorHandler onError, const Referenceable* owner = nullptr) override;
  bool IsSignedIn() const override;
  std::string playerId() const override;
  // The ticket of the signed-in player, which the server's other services are shown (main thread).
  std::string sessionTicket() const;
  // Where the server's room and chat services are (main thread): as the server said at the
  // last sign-in, on the server's host when it named none; before that, ports 7451 and 7452
  // of the server's host.
  backend::api::ServiceAddress roomsAddress() const;
  backend::api::ServiceAddress chatAddress() const;

  // A stand-in Google code ("google") or Facebook token ("facebook") for `account`, from the
  // server, which holds the signing key; delivered like a result. Empty with `error` set when
  // the server refuses or cannot be reached.
  void RequestStandInCredential(const std::string& provider, const std::string& account,
                                std::function<void(const std::string& credential, const std::string& error)> done);

  // A receipt for `productId` from the server's stand-in store (for the signed-in player),
  // delivered like a result; empty with `error` set when the server refuses or cannot be
  // reached.
  void RequestStandInReceipt(const std::string& productId,
                             std::function<void(const std::string& receipt, const std::string& error)> done);

  const NetworkBackendOptions& options() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace brakmoor
