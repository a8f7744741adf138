#pragma once
// The game backend behind the HTTP listener: it turns one HTTP request into one call of the
// core (through the database thread), after the request rates, the body's checks and the
// accounts an address may still make. Errors carry the core's codes and messages, so a
// client sees what it would see with the embedded backend.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "services/backend/http_api.h"
#include "services/backend/server/answer.h"
#include "services/backend/server/commit_queue.h"
#include "services/backend/server/request_limits.h"
#include "services/net/metrics.h"
#include "services/net/server_log.h"
#include "services/net/server_settings.h"
#include "services/signin/credentials.h"

namespace brakmoor::server {

struct HttpCall {
  std::string method;
  std::string target;
  std::string ticket;   // from the Authorization header; empty without one
  std::string address;  // the client's address
  std::string body;
  NetworkLoop* loop = nullptr;  // the connection's network loop: a server function's answer is given there
};

struct StandInOptions {
  bool enabled = false;
  signin::SigningKey key;
  // The purchase store's stand-in: receipts signed with the server's purchase key.
  bool purchases = false;
  signin::SigningKey purchaseKey;
  std::int64_t codeLifetimeMs = 5 * 60 * 1000;
  std::int64_t tokenLifetimeMs = 60 * 60 * 1000;
};

class BackendService {
 public:
  // `operatorToken`: what the operator's tools send as their bearer (the operator key as hex).
  // `deliver` runs the answers of server function calls on the loop of their connection.
  BackendService(std::shared_ptr<backend::Backend> core, const Limits& limits, StandInOptions standIns,
                 std::string operatorToken, ServerLog& log, CommitQueue::Deliver deliver);
  ~BackendService();

  // Answers one request; `done` is called exactly once, from any thread (on `call.loop` for
  // a server function call).
  void Handle(HttpCall call, std::function<void(Answer)> done);
  // Where the room and chat services are, as clients are told (before the listeners start).
  void SetServiceAddresses(backend::api::ServiceAddresses addresses) { services_ = std::move(addresses); }
  // Or where they are at the moment of asking (a fleet's directory picks the nodes); none
  // while no node runs one of them (answered 503). Called on the network threads: it must
  // not wait.
  using ServiceLocator = std::function<std::optional<backend::api::ServiceAddresses>()>;
  void SetServiceLocator(ServiceLocator locator) { locator_ = std::move(locator); }
  // Whether the ticket is a live session's, without waiting for the database.
  bool KnowsTicket(const std::string& ticket) const { return core_->PlayerOfTicket(ticket).has_value(); }
  // Answers everything queued, then stops the database thread.
  void Stop();
  std::uint64_t served() const { return served_; }
  CommitQueue::Stats commitStats() const { return queue_.stats(); }
  std::size_t queueDepth() const { return queue_.depth(); }
  std::size_t queueCapacity() const { return queue_.capacity(); }
  // Where each answered request is counted and timed (before the listeners start); none: nowhere.
  void SetMetrics(ServerMetrics* metrics) { metrics_ = metrics; }

 private:
  void Health(std::function<void(Answer)> done);
  Answer HealthAnswer(bool stalled) const;
  void ProbeLoop();
  Answer Run(const Job& job);
  Answer SignIn(const Job& job);
  Answer IssueStandIn(const Job& job);
  Answer IssueReceipt(const Job& job);
  Answer Report(const Job& job);
  Answer Locate(const std::string& address);
  Answer Refuse(std::string_view refusalClass, const std::string& address, unsigned status, BackendErrorCode code,
                std::string_view operation, std::string message, int retryAfter = 0);

  std::shared_ptr<backend::Backend> core_;
  StandInOptions standIns_;
  std::string operatorToken_;
  ServerLog& log_;
  ServerMetrics* metrics_ = nullptr;
  RateLimiter byAddress_, byPlayer_;
  AccountLimiter accounts_;
  backend::api::ServiceAddresses services_;
  ServiceLocator locator_;
  std::atomic<std::uint64_t> served_{0};
  // Health checks ask whether the database answers: a write of nothing at most once a second,
  // tried on a thread of its own so no network thread waits for the database.
  std::mutex probeMutex_;
  std::condition_variable probeWake_;
  std::vector<std::function<void(Answer)>> probeWaiting_;  // answered when the probe ends
  SteadyClock::time_point lastProbe_{};
  std::optional<SteadyClock::time_point> probingSince_;
  bool probeStop_ = false;
  std::thread prober_;
  CommitQueue queue_;
};

}  // namespace brakmoor::server
