/*
 * Runs each backend operation on an in-process core during the call itself and queues the outcome
 * for the device to deliver later. An operation first lets an injected failure stop it, then gives
 * the core its input, then passes the outcome to Send, or to SendLogin for a sign-in. Queued work
 * holds the outcome, the handlers and, for sign-ins, the shared session, but not the client, so it
 * does not depend on the client still existing. SendLogin alone changes the session. The functions
 * at the end give callers in one process a common core per database path.
 */
#include "services/backend/embedded_client.h"

#include <mutex>

#include "platform/device.h"
#include "platform/handle.h"

namespace brakmoor {

// The device is kept by reference, so it must outlive every call made through this client. The
// session starts signed out and is a separate shared object so that a pending sign-in can still
// write to it.
EmbeddedBackendClient::EmbeddedBackendClient(Device& device, std::shared_ptr<backend::Backend> backend,
                                             EmbeddedBackendOptions options)
    : device_(device), backend_(std::move(backend)), options_(options), session_(std::make_shared<Session>()) {}

EmbeddedBackendClient::~EmbeddedBackendClient() = default;

// Turns true when a successful sign-in is delivered, not when it is requested. A later failed
// sign-in leaves the earlier session as it was.
bool EmbeddedBackendClient::IsSignedIn() const { return session_->loggedIn; }
std::string EmbeddedBackendClient::playerId() const { return session_->playerId; }

// The latency is read when the work is queued, so changing it affects later calls and not work
// already waiting.
void EmbeddedBackendClient::Schedule(std::function<void()> work) {
  if (options_.latencySeconds <= 0) {
    device_.Post(std::move(work));
    return;
  }
  device_.PostAfter(options_.latencySeconds, std::move(work));
}

// Uses up one injected failure of this name and tells whether there was one. With a count of 2,
// the first call lowers it to 1, the second lowers it to 0 and removes the entry, and the third
// finds nothing and returns false.
bool EmbeddedBackendClient::TakeFailure(const std::string& name) {
  auto it = failures_.find(name);
  if (it == failures_.end()) return false;
  // kAlways must be tested before the decrement: it is -1, so counting it down would give -2 and
  // erase an entry meant to last until cleared.
  if (it->second != kAlways && --it->second <= 0) failures_.erase(it);
  return true;
}

// The report has the same "name failed (code): reason" form that api::MakeError builds.
BackendError EmbeddedBackendClient::InjectedFailure(const std::string& name) const {
  BackendError e;
  e.code = BackendErrorCode::ServiceUnavailable;
  e.errorMessage = "The service is unavailable";
  e.report = name + " failed (ServiceUnavailable): the service is unavailable (injected failure)";
  return e;
}

template <class T>
void EmbeddedBackendClient::Send(backend::Outcome<T> outcome, BackendResultHandler<T> onResult,
                                 BackendErrorHandler onError, const Referenceable* owner) {
  // The lambda takes ownership of everything it needs, because the caller's arguments are gone by
  // the time it runs.
  Schedule([outcome = std::move(outcome), onResult = std::move(onResult), onError = std::move(onError),
            token = TokenOf(owner)] {
    // The owner is checked at delivery, since it may have gone during the wait. In that case
    // neither handler runs.
    if (OwnerGone(token)) return;
    if (outcome.ok()) {
      if (onResult) onResult(outcome.value());
    } else if (onError) {
      onError(outcome.error());
    }
  });
}

// The handlers come by reference and are moved from only when the call is refused. On false they
// are untouched, and the caller goes on to move them into its own Send.
template <class T>
bool EmbeddedBackendClient::Refused(const std::string& name, BackendResultHandler<T>& onResult,
                                    BackendErrorHandler& onError, const Referenceable* owner) {
  if (!TakeFailure(name)) return false;
  // T is named explicitly because it cannot be deduced from a plain BackendError, which converts
  // to an Outcome of any result type.
  Send<T>(InjectedFailure(name), std::move(onResult), std::move(onError), owner);
  return true;
}

void EmbeddedBackendClient::SendLogin(backend::Outcome<backend::SignedIn> outcome,
                                      BackendResultHandler<LoginResult> onResult, BackendErrorHandler onError,
                                      const Referenceable* owner) {
  // The ticket becomes the client's when the result arrives, as over a network: calls made
  // before that still carry the old one.
  Schedule([outcome = std::move(outcome), onResult = std::move(onResult), onError = std::move(onError),
            token = TokenOf(owner), session = session_] {
    // The session is updated before the owner check, so a successful sign-in takes effect even if
    // the object that asked for it has gone, and the success handler already sees the new player
    // and ticket.
    if (outcome.ok()) {
      session->ticket = outcome.value().sessionTicket;
      session->playerId = outcome.value().login.playerId;
      session->loggedIn = true;
    }
    if (OwnerGone(token)) return;
    if (outcome.ok()) {
      if (onResult) onResult(outcome.value().login);
    } else if (onError) {
      onError(outcome.error());
    }
  });
}

void EmbeddedBackendClient::SignInByCustomIdentifier(const std::string& customId, bool createAccount,
                                              BackendResultHandler<LoginResult> onResult, BackendErrorHandler onError,
                                              const Referenceable* owner) {
  const std::string op = "SignInByCustomIdentifier";
  // The failure covering all sign-ins is tried first. When it applies, the short circuit leaves a
  // count set for this operation alone unspent. The refusal goes through Send, so the session does
  // not change.
  if (TakeFailure(kSignIn) || TakeFailure(op))
    return Send<LoginResult>(InjectedFailure(op), std::move(onResult), std::move(onError), owner);
  SendLogin(backend_->SignInByCustomIdentifier(customId, createAccount), std::move(onResult), std::move(onError), owner);
}

void EmbeddedBackendClient::SignInByGoogle(const std::string& serverAuthCode, bool createAccount,
                                                   BackendResultHandler<LoginResult> onResult,
                                                   BackendErrorHandler onError, const Referenceable* owner) {
  const std::string op = "SignInByGoogle";
  if (TakeFailure(kSignIn) || TakeFailure(op))
    return Send<LoginResult>(InjectedFailure(op), std::move(onResult), std::move(onError), owner);
  SendLogin(backend_->LoginWithGoogle(serverAuthCode, createAccount), std::move(onResult), std::move(onError), owner);
}

void EmbeddedBackendClient::SignInByFacebook(const std::string& accessToken, bool createAccount,
                                              BackendResultHandler<LoginResult> onResult, BackendErrorHandler onError,
                                              const Referenceable* owner) {
  const std::string op = "SignInByFacebook";
  if (TakeFailure(kSignIn) || TakeFailure(op))
    return Send<LoginResult>(InjectedFailure(op), std::move(onResult), std::move(onError), owner);
  SendLogin(backend_->SignInByFacebook(accessToken, createAccount), std::move(onResult), std::move(onError), owner);
}

// The ticket is read now, not at delivery, so a read made while a sign-in is still pending goes
// out under the previous ticket.
void EmbeddedBackendClient::ReadPlayerStatistics(BackendResultHandler<StatisticsResult> onResult,
                                                BackendErrorHandler onError, const Referenceable* owner) {
  if (Refused("ReadPlayerStatistics", onResult, onError, owner)) return;
  Send(backend_->ReadPlayerStatistics(session_->ticket), std::move(onResult), std::move(onError), owner);
}

// Injected failures are looked up by the server function's own name, so one function can fail
// while others work. Invalid UTF-8 in the argument is replaced when it is written as text, where a
// strict dump would throw.
void EmbeddedBackendClient::CallServerFunction(const ServerFunctionCall& request,
                                            BackendResultHandler<ServerFunctionResult> onResult,
                                            BackendErrorHandler onError, const Referenceable* owner) {
  if (Refused(request.functionName, onResult, onError, owner)) return;
  // The argument travels as JSON text, as it would over a network.
  const std::string argument = request.functionParameter.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  Send(backend_->CallServerFunction(session_->ticket, request.functionName, argument, request.recordEvent),
       std::move(onResult), std::move(onError), owner);
}

void EmbeddedBackendClient::ReadLeaderboard(const LeaderboardRequest& request,
                                           BackendResultHandler<LeaderboardResult> onResult,
                                           BackendErrorHandler onError, const Referenceable* owner) {
  if (Refused("ReadLeaderboard", onResult, onError, owner)) return;
  Send(backend_->ReadLeaderboard(session_->ticket, request), std::move(onResult), std::move(onError), owner);
}

void EmbeddedBackendClient::ReadFriendList(const FriendListRequest& request,
                                           BackendResultHandler<FriendListResult> onResult,
                                           BackendErrorHandler onError, const Referenceable* owner) {
  if (Refused("ReadFriendList", onResult, onError, owner)) return;
  Send(backend_->ReadFriendList(session_->ticket, request), std::move(onResult), std::move(onError), owner);
}

void EmbeddedBackendClient::AddFriend(const AddFriendRequest& request, BackendResultHandler<AddFriendResult> onResult,
                                      BackendErrorHandler onError, const Referenceable* owner) {
  if (Refused("AddFriend", onResult, onError, owner)) return;
  Send(backend_->AddFriend(session_->ticket, request), std::move(onResult), std::move(onError), owner);
}

// The session holds no display name, so nothing here needs updating when the change succeeds.
void EmbeddedBackendClient::UpdateDisplayName(const std::string& displayName,
                                              BackendResultHandler<UpdateDisplayNameResult> onResult,
                                              BackendErrorHandler onError, const Referenceable* owner) {
  if (Refused("UpdateDisplayName", onResult, onError, owner)) return;
  Send(backend_->UpdateDisplayName(session_->ticket, displayName), std::move(onResult), std::move(onError), owner);
}

// ---- The process-wide registry ----

namespace {
// Guards the registry map and also the opening of a core, so two threads cannot open the same
// database at once.
std::mutex gRegistryMutex;
std::map<std::filesystem::path, std::weak_ptr<backend::Backend>>& Registry() {
  static std::map<std::filesystem::path, std::weak_ptr<backend::Backend>> registry;
  return registry;
}
}  // namespace

// Returns the live core for the path if there is one. The other options of such a later call are
// then not applied, and error is left untouched.
std::shared_ptr<backend::Backend> OpenSharedBackend(backend::BackendOptions options, std::string* error) {
  std::error_code ec;
  if (options.databasePath.has_parent_path())
    std::filesystem::create_directories(options.databasePath.parent_path(), ec);
  // The parent folder is created first so that the path resolves the same way on the first call as
  // on later ones. Different spellings of a path, such as "a/../b.db" and "b.db", then give one
  // key.
  std::filesystem::path key = std::filesystem::weakly_canonical(options.databasePath, ec);
  if (ec) key = std::filesystem::absolute(options.databasePath);
  std::lock_guard lock(gRegistryMutex);
  auto& slot = Registry()[key];
  // The registry holds weak pointers, so a core closes with its last user, and the next call finds
  // an expired slot and opens it anew.
  if (auto live = slot.lock()) return live;
  auto opened = backend::Backend::Open(std::move(options), error);
  // After a failed open this stores an empty pointer, so the next call tries again.
  slot = opened;
  return opened;
}

std::shared_ptr<backend::Backend> OpenSharedBackend(const std::filesystem::path& dataDir, std::string* error) {
  auto options = backend::BackendOptionsForDataDir(dataDir, error);
  if (!options) return nullptr;
  return OpenSharedBackend(std::move(*options), error);
}

}  // namespace brakmoor
