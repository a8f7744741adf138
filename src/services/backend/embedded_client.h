#pragma once
// The backend client of one device when the backend runs inside the process. Each call
// runs the request on the shared core at once and hands its result or error to the device,
// which delivers it in a later frame's delivery step (after the set latency, on the
// device's unscaled clock). Injected failures refuse calls before they reach the core.

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/clients/backend_client.h"
#include "services/backend/backend_core.h"

namespace brakmoor {

class Device;

struct EmbeddedBackendOptions {
  double latencySeconds = 0;  // 0: delivered in the next frame's delivery step
};

class EmbeddedBackendClient final : public BackendClient {
 public:
  EmbeddedBackendClient(Device& device, std::shared_ptr<backend::Backend> backend, EmbeddedBackendOptions options = {});
  ~EmbeddedBackendClient() override;
  EmbeddedBackendClient(const EmbeddedBackendClient&) = delete;
  EmbeddedBackendClient& operator=(const EmbeddedBackendClient&) = delete;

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

  // ---- For tests and for trying the re-send rules by hand ----
  void SetLatency(double seconds) { options_.latencySeconds = seconds < 0 ? 0 : seconds; }
  static constexpr int kAlways = -1;
  // Fails the next `count` calls (kAlways: every call until cleared) of `name`: a server
  // function ("UpdateGoldAmount") or an operation ("ReadPlayerStatistics", "ReadLeaderboard",
  // "ReadFriendList", "AddFriend", "UpdateDisplayName", "SignInByCustomIdentifier",
  // "SignInByGoogle", "SignInByFacebook"). A failed call changes nothing.
  void FailNextCalls(const std::string& name, int count) { failures_[name] = count; }
  void FailStatisticsReads(int count) { FailNextCalls("ReadPlayerStatistics", count); }
  void RefuseSignIns(int count) { FailNextCalls(kSignIn, count); }  // every kind of sign-in
  void ClearFailures() { failures_.clear(); }

  backend::Backend& core() { return *backend_; }
  const std::shared_ptr<backend::Backend>& sharedCore() const { return backend_; }
  // The ticket of the signed-in player, which services beside the backend are shown.
  const std::string& sessionTicket() const { return session_->ticket; }

 private:
  struct Session {
    std::string ticket;
    std::string playerId;
    bool loggedIn = false;
  };
  static constexpr const char* kSignIn = "SignIn";

  bool TakeFailure(const std::string& name);
  BackendError InjectedFailure(const std::string& name) const;
  // Hands `work` to the device for delivery after the latency.
  void Schedule(std::function<void()> work);
  template <class T>
  void Send(backend::Outcome<T> outcome, BackendResultHandler<T> onResult, BackendErrorHandler onError,
            const Referenceable* owner);
  void SendLogin(backend::Outcome<backend::SignedIn> outcome, BackendResultHandler<LoginResult> onResult,
                 BackendErrorHandler onError, const Referenceable* owner);
  template <class T>
  bool Refused(const std::string& name, BackendResultHandler<T>& onResult, BackendErrorHandler& onError,
               const Referenceable* owner);

  Device& device_;
  std::shared_ptr<backend::Backend> backend_;
  EmbeddedBackendOptions options_;
  std::shared_ptr<Session> session_;  // shared with pending deliveries
  std::map<std::string, int, std::less<>> failures_;
};

// One embedded backend per database in the process: every device that opens the same path
// gets the same core (and so sees the same players, friends and leaderboards).
std::shared_ptr<backend::Backend> OpenSharedBackend(backend::BackendOptions options, std::string* error);
// The shared backend of a data folder (see backend::BackendOptionsForDataDir).
std::shared_ptr<backend::Backend> OpenSharedBackend(const std::filesystem::path& dataDir, std::string* error);

}  // namespace brakmoor
