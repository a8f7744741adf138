#include "services/backend/server/backend_service.h"

#include <openssl/crypto.h>

#include <nlohmann/json.hpp>

#include "services/backend/error_codes.h"
#include "services/backend/functions.h"
#include "services/backend/operator_report.h"
#include "services/backend/storage.h"

namespace brakmoor::server {
namespace {

namespace api = backend::api;
using api::Operation;

constexpr std::size_t kMaxTicketBytes = 256;
constexpr std::int64_t kReceiptLifetimeMs = 30LL * 24 * 3600 * 1000;  // as the device's stand-in store

std::string AfterSeconds(int seconds) { return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds"); }

}  // namespace

BackendService::BackendService(std::shared_ptr<backend::Backend> core, const Limits& limits, StandInOptions standIns,
                               std::string operatorToken, ServerLog& log, CommitQueue::Deliver deliver)
    : core_(core),
      standIns_(std::move(standIns)),
      operatorToken_(std::move(operatorToken)),
      log_(log),
      byAddress_(limits.addressRate, limits.addressBurst),
      byPlayer_(limits.playerRate, limits.playerBurst),
      accounts_(limits.accountsPerAddressPerHour),
      queue_(
          std::move(core), [this](const Job& job) { return Run(job); }, std::move(deliver), limits.queueCapacity,
          limits.maxBatch) {}

BackendService::~BackendService() { Stop(); }

void BackendService::Stop() {
  {
    std::lock_guard lock(probeMutex_);
    probeStop_ = true;
  }
  probeWake_.notify_all();
  if (prober_.joinable()) prober_.join();
  queue_.Stop();
}

Answer BackendService::Refuse(std::string_view refusalClass, const std::string& address, unsigned status,
                              BackendErrorCode code, std::string_view operation, std::string message, int retryAfter) {
  log_.Refused(refusalClass, "from " + address);
  return Answer{status, api::EncodeError(api::MakeError(code, operation, std::move(message))), retryAfter};
}

Answer BackendService::Locate(const std::string& address) {
  if (!locator_) return Answer{200, api::EncodeServiceAddresses(services_)};
  if (auto found = locator_()) return Answer{200, api::EncodeServiceAddresses(*found)};
  return Refuse("no room or chat node (503)", address, 503, BackendErrorCode::ServiceUnavailable, "LocateServices",
                "no room or chat node is running; try again in 1 second", 1);
}

void BackendService::Handle(HttpCall call, std::function<void(Answer)> done) {
  ++served_;
  if (metrics_) {
    // Counted under the endpoint's name: the raw path of an unknown one is the client's to choose.
    const api::Endpoint* known = api::FindEndpoint(call.target);
    std::string name = call.target == api::kHealthPath ? "health" : known ? std::string(known->name) : "unknown";
    done = [done = std::move(done), name = std::move(name), metrics = metrics_,
            start = std::chrono::steady_clock::now()](Answer answer) {
      metrics->Request(name, answer.status,
                       std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
      done(std::move(answer));
    };
  }
  if (call.target == api::kHealthPath) {
    if (call.method != "GET") return done(Answer{405, R"({"status":"use GET"})"});
    return Health(std::move(done));
  }
  const api::Endpoint* endpoint = api::FindEndpoint(call.target);
  if (!endpoint)
    return done(Refuse("unknown endpoint (404)", call.address, 404, BackendErrorCode::InvalidRequest, "Request",
                       "there is no endpoint " + nlohmann::json(call.target).dump(-1, ' ', true,
                                                                                   nlohmann::json::error_handler_t::replace)));
  if (call.method != "POST")
    return done(Refuse("wrong method (405)", call.address, 405, BackendErrorCode::InvalidRequest, endpoint->name,
                       "this endpoint takes POST"));
  if (int wait = byAddress_.Take(call.address))
    return done(Refuse("address rate limit (429)", call.address, 429, BackendErrorCode::LimitReached, endpoint->name,
                       "too many requests from this address; try again in " + AfterSeconds(wait), wait));
  // The session rate is the player's, whichever of its sessions asks: signing in again gives
  // no fresh bucket. A ticket the backend does not know (it will be refused) has one of its own.
  if (!call.ticket.empty() && call.ticket.size() <= kMaxTicketBytes && !endpoint->signIn) {
    const auto player = core_->PlayerOfTicket(call.ticket);
    if (int wait = byPlayer_.Take(player ? "player " + *player : "ticket " + call.ticket))
      return done(Refuse("session rate limit (429)", call.address, 429, BackendErrorCode::LimitReached, endpoint->name,
                         "too many requests from this player; try again in " + AfterSeconds(wait), wait));
  }
  auto decoded = api::DecodeRequest(call.target, call.body);
  if (auto* bad = std::get_if<BackendError>(&decoded)) {
    log_.Refused("malformed body (400)", "from " + call.address);
    return done(Answer{ErrorStatus(*bad), api::EncodeError(*bad)});
  }
  // The services' addresses need nothing of the database.
  if (std::get<api::Request>(decoded).operation == Operation::LocateServices)
    return done(Locate(call.address));
  Job job{std::move(std::get<api::Request>(decoded)), std::move(call.ticket), call.address, call.loop, std::move(done)};
  auto doneCopy = job.done;
  if (!queue_.Submit(std::move(job)))
    doneCopy(Refuse("server busy (503)", call.address, 503, BackendErrorCode::ServiceUnavailable, endpoint->name,
                    "the server is busy; try again in 1 second", 1));
}

// Healthy while the database answers and takes writes. A health check starts a write of
// nothing when none was tried in the last second and is answered when it ends; checks meanwhile
// are answered from what is known, and a probe that has not ended within 2 s is a database
// that does not answer. So /health turns 503 soon after the database stops, and healthy soon
// after it is back, with or without players.
void BackendService::Health(std::function<void(Answer)> done) {
  const auto now = SteadyClock::now();
  std::unique_lock lock(probeMutex_);
  if (probingSince_ || now - lastProbe_ < std::chrono::seconds(1) || probeStop_) {
    const bool stalled = probingSince_ && now - *probingSince_ >= std::chrono::seconds(2);
    lock.unlock();
    return done(HealthAnswer(stalled));
  }
  probingSince_ = now;
  probeWaiting_.push_back(std::move(done));
  if (!prober_.joinable()) prober_ = std::thread([this] { ProbeLoop(); });
  lock.unlock();
  probeWake_.notify_all();
}

void BackendService::ProbeLoop() {
  std::unique_lock lock(probeMutex_);
  while (true) {
    probeWake_.wait(lock, [&] { return probeStop_ || !probeWaiting_.empty(); });
    if (probeWaiting_.empty()) return;
    lock.unlock();
    core_->ProbeWrite();
    const Answer answer = HealthAnswer(false);
    lock.lock();
    lastProbe_ = SteadyClock::now();
    probingSince_.reset();
    auto waiting = std::move(probeWaiting_);
    probeWaiting_.clear();
    lock.unlock();
    for (auto& done : waiting) done(answer);
    lock.lock();
  }
}

Answer BackendService::HealthAnswer(bool stalled) const {
  const auto state = core_->writeHealth().state();
  const char* database = core_->databaseUrl().empty() ? "SQLite" : "PostgreSQL";
  if (stalled)
    return Answer{503, nlohmann::json{{"status", "the database does not answer"}, {"database", database}}.dump()};
  if (state.fault == backend::WriteFault::None) return Answer{200, R"({"status":"ok"})"};
  return Answer{503, nlohmann::json{{"status", state.fault == backend::WriteFault::Unreachable
                                                   ? "the database does not answer"
                                                   : "the database cannot be written"},
                                    {"database", database},
                                    {"fault", backend::WriteFaultName(state.fault)}}
                         .dump()};
}

Answer BackendService::Run(const Job& job) {
  const api::Request& r = job.request;
  switch (r.operation) {
    case Operation::SignInByCustomIdentifier:
    case Operation::SignInByGoogle:
    case Operation::SignInByFacebook:
      return SignIn(job);
    case Operation::IssueStandInCredential:
      return IssueStandIn(job);
    case Operation::OperatorReport:
      return Report(job);
    case Operation::LocateServices:
      return Locate(job.address);
    case Operation::IssueStandInReceipt:
      return IssueReceipt(job);
    case Operation::ReadPlayerStatistics:
      return AnswerOf(core_->ReadPlayerStatistics(job.ticket));
    case Operation::CallServerFunction:
      return AnswerOf(core_->CallServerFunction(job.ticket, r.functionName, r.argument, r.recordEvent));
    case Operation::ReadLeaderboard:
      return AnswerOf(core_->ReadLeaderboard(job.ticket, r.leaderboard));
    case Operation::ReadFriendList:
      return AnswerOf(core_->ReadFriendList(job.ticket, r.friends));
    case Operation::AddFriend:
      return AnswerOf(core_->AddFriend(job.ticket, r.addFriend));
    case Operation::UpdateDisplayName:
      return AnswerOf(core_->UpdateDisplayName(job.ticket, r.displayName));
    case Operation::GetOtherPlayerStatistics: {
      const auto* f = backend::FindServerFunction("GetOtherPlayerStatistics");
      const std::string argument = nlohmann::json{{std::string(f->argument), r.playerId}}.dump();
      return AnswerOf(core_->CallServerFunction(job.ticket, f->name, argument, false));
    }
  }
  return Answer{500, api::EncodeError(api::MakeError(BackendErrorCode::ServiceUnavailable, "Request", "unknown"))};
}

// An address that has made its accounts for the hour still signs in to the accounts it
// has; only a sign-in that would make one more is refused.
Answer BackendService::SignIn(const Job& job) {
  const api::Request& r = job.request;
  const int wait = r.createAccount ? accounts_.WaitFor(job.address) : 0;
  const bool create = r.createAccount && wait == 0;
  auto out = r.operation == Operation::SignInByCustomIdentifier        ? core_->SignInByCustomIdentifier(r.credential, create)
             : r.operation == Operation::SignInByGoogle ? core_->LoginWithGoogle(r.credential, create)
                                                                : core_->SignInByFacebook(r.credential, create);
  const std::string_view op = api::EndpointOf(r.operation).name;
  if (!out.ok()) {
    if (wait > 0 && out.error().code == BackendErrorCode::AccountNotFound)
      return Refuse("account limit (429)", job.address, 429, BackendErrorCode::LimitReached, op,
                    "too many accounts were made from this address; try again in " + AfterSeconds(wait), wait);
    return Answer{ErrorStatus(out.error()), api::EncodeError(out.error())};
  }
  if (out.value().login.newlyCreated) accounts_.Made(job.address);
  return Answer{200, api::EncodeLogin({out.value().sessionTicket, out.value().login})};
}

// The sign-in stand-ins of a device ask the server, which holds the key, for a credential
// of the device's configured account.
Answer BackendService::IssueStandIn(const Job& job) {
  const api::Request& r = job.request;
  constexpr std::string_view op = "IssueStandInCredential";
  if (!standIns_.enabled || standIns_.key.bytes.size() < signin::kMinKeyBytes)
    return Answer{403, api::EncodeError(api::MakeError(BackendErrorCode::InvalidCredentials, op,
                                                       "this server does not issue stand-in sign-ins"))};
  if (r.account.empty() || r.account.size() > signin::kMaxAccountBytes)
    return Answer{400, api::EncodeError(api::MakeError(BackendErrorCode::InvalidRequest, op,
                                                       "the account must be 1 to 254 bytes"))};
  const bool google = r.provider == "google";
  signin::Credential c{google ? signin::Provider::Google : signin::Provider::Facebook, r.account,
                       signin::SystemNowMs() + (google ? standIns_.codeLifetimeMs : standIns_.tokenLifetimeMs),
                       signin::RandomHex(16)};
  return Answer{200, api::EncodeCredential(signin::IssueCredential(standIns_.key, c))};
}

// The purchase store's stand-in on a device asks the server, which holds the purchase key,
// for the receipt of a pack its player confirmed: only for a signed-in player and a product
// the store sells. No money is involved anywhere, so a server issues them only when told to.
Answer BackendService::IssueReceipt(const Job& job) {
  constexpr std::string_view op = "IssueStandInReceipt";
  if (!standIns_.purchases || standIns_.purchaseKey.bytes.size() < signin::kMinKeyBytes)
    return Refuse("stand-in purchase on a server without them (403)", job.address, 403,
                  BackendErrorCode::InvalidCredentials, op, "this server does not issue stand-in purchases");
  if (auto who = core_->WhoIs(job.ticket); !who.ok()) return Answer{ErrorStatus(who.error()), api::EncodeError(who.error())};
  if (!backend::FindGoldPack(job.request.productId))
    return Answer{400, api::EncodeError(api::MakeError(BackendErrorCode::InvalidRequest, op, "the store sells no such product"))};
  signin::Credential c{signin::Provider::Store, job.request.productId, signin::SystemNowMs() + kReceiptLifetimeMs,
                       signin::RandomHex(16)};
  return Answer{200, api::EncodeReceipt(signin::IssueCredential(standIns_.purchaseKey, c))};
}

// The operator's tools read through a read-only connection of their own, as they do on a
// data folder; only a caller holding the operator key gets an answer.
Answer BackendService::Report(const Job& job) {
  constexpr std::string_view op = "OperatorReport";
  const bool holdsKey = operatorToken_.size() >= 64 && job.ticket.size() == operatorToken_.size() &&
                        CRYPTO_memcmp(job.ticket.data(), operatorToken_.data(), operatorToken_.size()) == 0;
  if (!holdsKey) {
    log_.Refused("operator report without the operator key (401)", "from " + job.address);
    return Answer{401, api::EncodeError(api::MakeError(BackendErrorCode::NotSignedIn, op,
                                                       "this needs the server's operator key"))};
  }
  std::string error;
  auto storage = backend::Storage::Open({core_->databasePath(), true, 0, false, core_->databaseUrl()}, &error);
  if (!storage) return Answer{503, api::EncodeError(api::MakeError(BackendErrorCode::ServiceUnavailable, op, error))};
  auto report = backend::OperatorReport(*storage, job.request.command, job.request.playerId, &error);
  if (!report) return Answer{404, api::EncodeError(api::MakeError(BackendErrorCode::PlayerNotFound, op, error))};
  return Answer{200, std::move(*report)};
}

}  // namespace brakmoor::server
