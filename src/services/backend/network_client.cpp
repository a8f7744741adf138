/*
 * Sends backend operations as HTTP POSTs from worker threads and hands their outcomes back through
 * the device, so that the calling thread does not wait for the network. A public call builds an
 * api::Request and goes through Call or Login (or straight to Submit), which picks a worker by
 * lane. The worker runs the exchange on its kept connection and calls `done`, which decodes the
 * answer there and posts the caller's handlers through the shared Inbox. The session is read when
 * a request is submitted and written when a sign-in's outcome is delivered, so workers see just
 * the ticket copied into their exchange. SendToServer uses the same worker without a thread, for
 * one blocking request.
 */
#include "services/backend/network_client.h"

#include <openssl/ssl.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <charconv>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <variant>

#include "platform/device.h"
#include "platform/handle.h"
#include "services/backend/http_api.h"

namespace brakmoor {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
namespace api = backend::api;
using tcp = net::ip::tcp;

// Limit on an answer's body, 1,048,576 bytes. A longer one makes the read fail, which Run reports
// as a lost connection.
constexpr std::size_t kMaxAnswerBytes = 1 << 20;

// Fractions below a millisecond are cut off: 2.5 gives 2500 ms, 0.0004 gives 0.
std::chrono::milliseconds Ms(double seconds) {
  return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
}


// What a worker got back: an HTTP answer, or why there was none.
struct Reply {
  // Stays 0 when `failure` is set; otherwise it is the status the server sent, which need not be
  // 200.
  unsigned status = 0;
  std::string body;
  std::optional<BackendError> failure;
};

// After a sign-in: where the server's rooms and chat are, or why that is not known.
struct Located {
  // Both members stay empty when the sign-in got no answer with status 200, because the question
  // is then not asked.
  std::optional<api::ServiceAddresses> services;
  std::string problem;
};

// One request on its way to a worker. Call sites fill it by position, so the order of the members
// matters.
struct Exchange {
  api::Operation operation;
  // Copied from the session at submission, since the session must not be read on a worker's
  // thread. Empty means that no Authorization header is sent.
  std::string ticket;
  std::string body;
  std::function<void(const Reply&)> done;  // on the worker's thread
  // A sign-in: that succeeds also asks where the services are, into this, before `done`.
  std::shared_ptr<Located> locate;
};

// Hands outcomes to the device (from the workers' threads) and counts the requests still
// unanswered, for the runs that wait for them every frame.
struct Inbox {
  // Held by shared pointer in the `done` handlers, so it can outlive the client; the device has to
  // outlive it.
  explicit Inbox(Device& d) : device(d) {}
  Device& device;
  std::mutex mutex;
  std::condition_variable answered;
  int pending = 0;
  void Sent() {
    std::lock_guard lock(mutex);
    ++pending;
  }
  void Push(std::function<void()> f) {
    // Posted before the count drops: once AwaitAnswers sees 0, every counted outcome is already
    // with the device. In the other order a waiting frame could go on without the last one.
    device.Post(std::move(f));
    {
      std::lock_guard lock(mutex);
      --pending;
    }
    answered.notify_all();
  }
  // Returns at once when nothing is pending. After `limit` it returns anyway, and the requests
  // still out stay counted for the next call.
  void AwaitAnswers(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex);
    answered.wait_for(lock, limit, [&] { return pending == 0; });
  }
};

}  // namespace

// The state behind the client. `inbox` and `session` are shared pointers because outcomes already
// posted to the device may run after the client is gone.
struct NetworkBackendClient::Impl {
  struct Session {
    std::string ticket;
    std::string playerId;
    bool loggedIn = false;
    api::ServiceAddresses services;  // as the server last said; the usual ports until then
  };
  class Worker;

  Impl(Device& d, NetworkBackendOptions o);
  ~Impl();
  std::string Where() const { return options.host + ":" + std::to_string(options.port); }
  // Exchanges with the same lane run one after another in the order submitted; those of different
  // lanes may overlap.
  void Submit(const std::string& lane, Exchange exchange);

  template <class T>
  void Call(const api::Request& request, const std::string& lane, BackendResultHandler<T> onResult,
            BackendErrorHandler onError, const Referenceable* owner);
  void Login(const api::Request& request, BackendResultHandler<LoginResult> onResult, BackendErrorHandler onError,
             const Referenceable* owner);

  Device& device;
  // Has to stay ahead of `tls`, which is built from it, and of `workers`, which keep a reference
  // to it.
  NetworkBackendOptions options;
  std::optional<ssl::context> tls;
  std::shared_ptr<Inbox> inbox = std::make_shared<Inbox>(device);
  std::shared_ptr<Session> session = std::make_shared<Session>();  // main thread only
  // Declared last, so that the workers, which point into `options` and `tls`, go first.
  std::vector<std::unique_ptr<Worker>> workers;
};

// Owns one connection and runs one exchange at a time on it. `mutex_` guards just `queue_` and
// `stopping_`; the streams, the buffer and `lastUsed_` have no lock and belong to whichever thread
// calls Run.
class NetworkBackendClient::Impl::Worker {
 public:
  // `threaded`: exchanges are submitted and run on a thread of the worker's own; otherwise
  // the caller runs them with Run (the tools' one request).
  Worker(const NetworkBackendOptions& options, ssl::context* tls, bool threaded) : options_(options), tls_(tls) {
    if (threaded) thread_ = std::thread([this] { Loop(); });
  }
  ~Worker() {
    {
      // Set under the mutex so that the thread cannot miss it between testing its condition and
      // going to sleep.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_one();
    io_.stop();  // cuts an exchange in progress short
    if (thread_.joinable()) thread_.join();
    // Comes after the join, because until then the thread may be using the streams.
    Disconnect();
  }
  // For a worker without a thread only: Run takes no lock, so it must not overlap with Loop.
  Reply RunNow(const Exchange& e) { return Run(e); }
  void Submit(Exchange e) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(e));
    }
    wake_.notify_one();
  }

 private:
  void Loop() {
    for (;;) {
      Exchange e;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        // Stopping wins over a queue that still holds work: those exchanges are dropped and their
        // `done` is not called.
        if (stopping_) return;
        e = std::move(queue_.front());
        queue_.pop_front();
      }
      // Runs with the mutex released, so Submit does not wait for the network.
      Reply reply = Run(e);
      // Fills the Located before `done` reads it. Both happen on this thread, which is why the
      // shared object needs no lock.
      if (e.locate && !reply.failure && reply.status == 200) Locate(*e.locate);
      e.done(reply);
    }
  }

  // Asks on the same worker right after the sign-in, normally over the connection just used, and
  // without a ticket. A failure ends up in `problem` and leaves the sign-in's own reply as it was.
  void Locate(Located& into) {
    api::Request r;
    r.operation = api::Operation::LocateServices;
    const Reply answer = Run(Exchange{r.operation, {}, api::EncodeRequest(r), {}, {}});
    if (answer.failure) {
      into.problem = answer.failure->report;
    } else if (answer.status != 200) {
      into.problem = api::DecodeError("LocateServices", answer.status, answer.body).report;
    } else {
      try {
        into.services = api::DecodeServiceAddresses(answer.body);
      } catch (const std::exception& e) {
        into.problem = std::string("the answer cannot be read: ") + e.what();
      }
    }
  }

  // The TCP layer of whichever stream exists. At most one of `plain_` and `secure_` is set between
  // calls, and one must be set here.
  beast::tcp_stream& Lowest() { return secure_ ? beast::get_lowest_layer(*secure_) : *plain_; }

  void Disconnect() {
    if (plain_ || secure_) {
      beast::error_code ec;
      // The error is ignored, since the other side may already have closed the connection.
      Lowest().socket().shutdown(tcp::socket::shutdown_both, ec);
      Lowest().close();
    }
    secure_.reset();
    plain_.reset();
    // Bytes left over from the old connection would otherwise be read as the start of the next
    // answer.
    buffer_.clear();
  }

  // Runs the operations started on the worker's own context until they are done.
  void RunIo() {
    // A context whose run() has come to an end counts as stopped, and without restart() the next
    // run() would return at once with the new operation not done.
    io_.restart();
    io_.run();
  }

  // Opens the connection, with TLS when there is a context, and returns an error or nothing. On an
  // error it may leave a half-open stream behind, which Run clears with Disconnect.
  std::optional<BackendError> Connect(std::string_view operation) {
    const auto& o = options_;
    beast::error_code ec;
    tcp::resolver resolver(io_);
    const auto found = resolver.resolve(o.host, std::to_string(o.port), ec);
    if (ec) return Unreachable(operation, ec);
    plain_ = std::make_unique<beast::tcp_stream>(io_);
    // The stream's deadline applies to its asynchronous operations only. That is why the code
    // starts each one and then blocks in RunIo instead of using the synchronous calls.
    plain_->expires_after(Ms(o.connectTimeoutSeconds));
    // The handler writes to a local through a reference, which holds because RunIo returns only
    // after the handler has run or the context was stopped.
    plain_->async_connect(found, [&](beast::error_code e, const tcp::endpoint&) { ec = e; });
    RunIo();
    if (ec) return Unreachable(operation, ec);
    // Small requests go out at once instead of waiting to be joined with later data. A failure
    // here does not end the connection attempt.
    plain_->socket().set_option(tcp::no_delay(true), ec);
    if (!tls_) return std::nullopt;
    // The TCP stream moves into the TLS one, and the emptied `plain_` is dropped so that Lowest()
    // and Run pick the right one.
    secure_ = std::make_unique<beast::ssl_stream<beast::tcp_stream>>(std::move(*plain_), *tls_);
    plain_.reset();
    // Names the host in the handshake, so that a server with several certificates can choose one.
    // It must be set before the handshake starts.
    SSL_set_tlsext_host_name(secure_->native_handle(), o.host.c_str());
    secure_->set_verify_mode(ssl::verify_peer);
    // A valid certificate chain alone is not enough: the certificate must also be for the host in
    // the options.
    secure_->set_verify_callback(ssl::host_name_verification(o.host));
    // A fresh deadline: the handshake gets the full connect timeout again, so with 5 s connecting
    // and handshake together may take 10 s.
    beast::get_lowest_layer(*secure_).expires_after(Ms(o.connectTimeoutSeconds));
    secure_->async_handshake(ssl::stream_base::client, [&](beast::error_code e) { ec = e; });
    RunIo();
    if (ec)
      return api::MakeError(BackendErrorCode::ServiceUnavailable, operation,
                            "no secure connection to the game server at " + Where() + ": " + ec.message());
    return std::nullopt;
  }

  BackendError Unreachable(std::string_view operation, const beast::error_code& ec) const {
    return api::MakeError(BackendErrorCode::ServiceUnavailable, operation,
                          "the game server at " + Where() + " cannot be reached: " + ec.message());
  }

  // Sends the request and reads the answer in a single RunIo, by starting the read from the
  // write's handler. When the write fails, no read is started and the write's error is the result.
  template <class Stream>
  beast::error_code WriteRead(Stream& s, http::request<http::string_body>& req,
                              http::response_parser<http::string_body>& parser) {
    beast::error_code result;
    // One deadline covers both steps: with a timeout of 10 s, a write that takes 4 s leaves 6 s
    // for the answer.
    beast::get_lowest_layer(s).expires_after(Ms(options_.requestTimeoutSeconds));
    http::async_write(s, req, [&](beast::error_code ec, std::size_t) {
      if (ec) {
        result = ec;
        return;
      }
      http::async_read(s, buffer_, parser, [&](beast::error_code e, std::size_t) { result = e; });
    });
    RunIo();
    return result;
  }

  // Makes one exchange and reports a failed connection or transfer in the reply's `failure`. An
  // answer with any status is a success here; OutcomeOf or the caller judges the status.
  Reply Run(const Exchange& e) {
    const auto& o = options_;
    const api::Endpoint& endpoint = api::EndpointOf(e.operation);
    const std::string_view operation = endpoint.name;
    // Makes two attempts at most. The second follows a failure on a kept connection and always
    // opens a new one, so `reused` is then false and the retry condition cannot hold again.
    for (int attempt = 0;; ++attempt) {
      const auto now = std::chrono::steady_clock::now();
      // With a limit of 20 s, a connection last used 19 s ago is kept and one idle for 20 s is
      // replaced. Idle time counts from the end of the last complete answer.
      const bool reused = (plain_ || secure_) && now - lastUsed_ < Ms(o.reuseIdleSeconds);
      if (!reused) {
        Disconnect();
        if (auto failed = Connect(operation)) {
          Disconnect();
          return Reply{0, {}, std::move(failed)};
        }
      }
      // The 11 stands for HTTP/1.1.
      http::request<http::string_body> req{http::verb::post, std::string(endpoint.path), 11};
      req.set(http::field::host, Where());
      req.set(http::field::user_agent, "brakmoor");
      req.set(http::field::content_type, "application/json");
      if (!e.ticket.empty()) req.set(http::field::authorization, std::string(api::kTicketScheme) + e.ticket);
      req.keep_alive(true);
      req.body() = e.body;
      // Sets Content-Length from the body, so it has to follow the assignment of the body.
      req.prepare_payload();
      // A parser reads a single message, so each attempt needs a new one.
      http::response_parser<http::string_body> parser;
      parser.body_limit(kMaxAnswerBytes);
      const beast::error_code ec = secure_ ? WriteRead(*secure_, req, parser) : WriteRead(*plain_, req, parser);
      if (!ec) {
        lastUsed_ = std::chrono::steady_clock::now();
        auto& res = parser.get();
        // The server announced that it will close, so the next exchange has to connect anew. The
        // answer is in the parser and survives this.
        if (!res.keep_alive()) Disconnect();
        return Reply{res.result_int(), std::move(res.body()), std::nullopt};
      }
      // After a failed transfer the stream may be in the middle of a message, so it is not kept
      // for another exchange.
      Disconnect();
      // A kept connection the server had closed in the meantime: the request never got
      // there, so it is sent once more on a new one.
      if (reused && attempt == 0 && ec != beast::error::timeout && !parser.got_some()) continue;
      // A timeout is not retried even on a kept connection, because the server may already be
      // working on the request. The message shows whole seconds: 2.5 reads as "2 s".
      if (ec == beast::error::timeout)
        return Reply{0, {}, api::MakeError(BackendErrorCode::ServiceUnavailable, operation,
                                           "the game server at " + Where() + " did not answer within " +
                                               std::to_string(static_cast<int>(o.requestTimeoutSeconds)) + " s")};
      return Reply{0, {}, api::MakeError(BackendErrorCode::ServiceUnavailable, operation,
                                         "the connection to the game server at " + Where() +
                                             " was lost: " + ec.message())};
    }
  }

  std::string Where() const { return options_.host + ":" + std::to_string(options_.port); }

  // A reference, so the options must outlive the worker.
  const NetworkBackendOptions& options_;
  ssl::context* tls_;
  // Declared ahead of the streams, which use it until they are destroyed.
  net::io_context io_;
  std::unique_ptr<beast::tcp_stream> plain_;
  std::unique_ptr<beast::ssl_stream<beast::tcp_stream>> secure_;
  beast::flat_buffer buffer_;
  std::chrono::steady_clock::time_point lastUsed_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Exchange> queue_;
  bool stopping_ = false;
  std::thread thread_;
};

namespace {

// The outcome a reply carries for an operation whose result is T.
template <class T, class Decode>
std::variant<T, BackendError> OutcomeOf(const Reply& r, std::string_view operation, Decode decode) {
  // The checks go from the outside in: no answer at all, then a status other than 200, then a body
  // that does not decode. Each gives a BackendError, so the decoder's exceptions do not escape on
  // the worker's thread.
  if (r.failure) return *r.failure;
  if (r.status != 200) return api::DecodeError(operation, r.status, r.body);
  try {
    return decode(r.body);
  } catch (const std::exception& e) {
    return api::MakeError(BackendErrorCode::ServiceUnavailable, operation,
                          std::string("the game server's answer cannot be read: ") + e.what());
  }
}

}  // namespace

namespace {
// Nothing when the options ask for plain HTTP. Workers take a null context pointer as the sign to
// skip the handshake.
std::optional<ssl::context> ClientTls(const NetworkBackendOptions& options) {
  if (!options.tls) return std::nullopt;
  std::optional<ssl::context> tls(std::in_place, ssl::context::tls_client);
  // Rules out everything older than TLS 1.2.
  tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                   ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
  beast::error_code ec;
  // Without a file the system's own certificate authorities are used; with one, those in the file
  // take their place.
  if (options.caFile.empty())
    tls->set_default_verify_paths(ec);
  else
    tls->load_verify_file(options.caFile, ec);
  return tls;
}
}  // namespace

NetworkBackendClient::Impl::Impl(Device& d, NetworkBackendOptions o)
    : device(d), options(std::move(o)), tls(ClientTls(options)) {
  // At least one worker even for 0 or less, since Submit divides by their number. The context
  // pointer stays valid because the Impl is not moved.
  for (int i = 0; i < std::max(1, options.workers); ++i)
    workers.push_back(std::make_unique<Worker>(options, tls ? &*tls : nullptr, true));
  if (options.answerEachFrame) {
    // Long enough for a connection and an answer plus a second to spare: 5 s and 10 s give 16 s.
    const auto limit = Ms(options.connectTimeoutSeconds + options.requestTimeoutSeconds + 1);
    // The device may keep this stage longer than the client lives, so it holds the inbox weakly
    // and does nothing once the inbox is gone.
    device.AddStage(Device::Stage::Await, [weak = std::weak_ptr<Inbox>(inbox), limit] {
      if (auto in = weak.lock()) in->AwaitAnswers(limit);
    });
  }
}

// Ends and joins the threads while the other members still exist. Outcomes already posted keep the
// inbox and session alive by themselves.
NetworkBackendClient::Impl::~Impl() { workers.clear(); }

void NetworkBackendClient::Impl::Submit(const std::string& lane, Exchange exchange) {
  // Counted before the worker gets it: a quick answer could otherwise lower the count first and
  // take it below zero.
  inbox->Sent();
  // The same lane gives the same worker, which is what keeps its order. Two lanes may land on one
  // worker and then wait for each other.
  workers[std::hash<std::string>{}(lane) % workers.size()]->Submit(std::move(exchange));
}

// The common path for operations that carry the ticket. The answer is decoded on the worker's
// thread, and only the finished value or error is posted.
template <class T>
void NetworkBackendClient::Impl::Call(const api::Request& request, const std::string& lane,
                                      BackendResultHandler<T> onResult, BackendErrorHandler onError,
                                      const Referenceable* owner) {
  const std::string_view operation = api::EndpointOf(request.operation).name;
  Submit(lane, Exchange{request.operation, session->ticket, api::EncodeRequest(request),
                        [inbox = inbox, onResult = std::move(onResult), onError = std::move(onError),
                         token = TokenOf(owner), operation](const Reply& reply) {
                          auto outcome = OutcomeOf<T>(reply, operation, [](std::string_view body) {
                            return api::DecodeResult<T>(body);
                          });
                          inbox->Push([outcome = std::move(outcome), onResult, onError, token] {
                            // Tested when the outcome is delivered, as the owner may go away
                            // between the answer and this point. Either handler may be empty.
                            if (OwnerGone(token)) return;
                            if (auto* v = std::get_if<T>(&outcome)) {
                              if (onResult) onResult(*v);
                            } else if (onError) {
                              onError(std::get<BackendError>(outcome));
                            }
                          });
                        },
                        {}});
}

// The ticket becomes the client's when the result is delivered: calls made before that
// carry the old one, as with the embedded client.
void NetworkBackendClient::Impl::Login(const api::Request& request, BackendResultHandler<LoginResult> onResult,
                                       BackendErrorHandler onError, const Referenceable* owner) {
  const std::string_view operation = api::EndpointOf(request.operation).name;
  // Shared by the exchange, where the worker fills it, and by `done`, which copies its contents
  // into the posted function.
  auto located = std::make_shared<Located>();
  Submit("sign-in", Exchange{request.operation, {}, api::EncodeRequest(request),
                             [inbox = inbox, session = session, located, onResult = std::move(onResult),
                              onError = std::move(onError), token = TokenOf(owner), operation](const Reply& reply) {
                               auto outcome = OutcomeOf<api::LoginAnswer>(reply, operation, api::DecodeLogin);
                               inbox->Push([outcome = std::move(outcome), services = located->services,
                                            problem = located->problem, inbox, session, onResult, onError,
                                            token] {
                                 const auto* v = std::get_if<api::LoginAnswer>(&outcome);
                                 // The session changes before the owner is checked, so a sign-in
                                 // counts even if whoever asked for it is gone. A failed one
                                 // leaves the earlier session as it was.
                                 if (v) {
                                   session->ticket = v->sessionTicket;
                                   session->playerId = v->login.playerId;
                                   session->loggedIn = true;
                                   if (services) {
                                     session->services = *services;
                                   } else if (!problem.empty()) {
                                     // The sign-in still succeeds. The addresses from an earlier
                                     // sign-in stay in use, or the defaults 7451 and 7452 on the
                                     // backend's host.
                                     inbox->device.log().Error(
                                         "The game server did not say where its rooms and chat are (" + problem +
                                         "); trying the ports used before, rooms " +
                                         std::to_string(session->services.rooms.port) + " and chat " +
                                         std::to_string(session->services.chat.port));
                                   }
                                 }
                                 if (OwnerGone(token)) return;
                                 if (v) {
                                   if (onResult) onResult(v->login);
                                 } else if (onError) {
                                   onError(std::get<BackendError>(outcome));
                                 }
                               });
                             },
                             located});
}

NetworkBackendClient::NetworkBackendClient(Device& device, NetworkBackendOptions options)
    : impl_(std::make_unique<Impl>(device, std::move(options))) {}

// Defined here because destroying `impl_` needs the complete type of Impl.
NetworkBackendClient::~NetworkBackendClient() = default;

// These read the session without a lock, so they belong on the thread that receives the outcomes.
// Until a sign-in is delivered they give false and empty strings.
bool NetworkBackendClient::IsSignedIn() const { return impl_->session->loggedIn; }
std::string NetworkBackendClient::playerId() const { return impl_->session->playerId; }
std::string NetworkBackendClient::sessionTicket() const { return impl_->session->ticket; }

namespace {
// Fills in an empty host: port 7451 without a host becomes port 7451 on the backend's host. A host
// the server did name is kept.
api::ServiceAddress OnHost(api::ServiceAddress a, const std::string& backendHost) {
  if (a.host.empty()) a.host = backendHost;
  return a;
}
}  // namespace

api::ServiceAddress NetworkBackendClient::roomsAddress() const {
  return OnHost(impl_->session->services.rooms, impl_->options.host);
}
api::ServiceAddress NetworkBackendClient::chatAddress() const {
  return OnHost(impl_->session->services.chat, impl_->options.host);
}
const NetworkBackendOptions& NetworkBackendClient::options() const { return impl_->options; }

namespace {
api::Request SignInRequest(api::Operation op, const std::string& credential, bool createAccount) {
  api::Request r;
  r.operation = op;
  r.credential = credential;
  r.createAccount = createAccount;
  return r;
}
}  // namespace

void NetworkBackendClient::SignInByCustomIdentifier(const std::string& customId, bool createAccount,
                                             BackendResultHandler<LoginResult> onResult, BackendErrorHandler onError,
                                             const Referenceable* owner) {
  impl_->Login(SignInRequest(api::Operation::SignInByCustomIdentifier, customId, createAccount), std::move(onResult),
               std::move(onError), owner);
}

void NetworkBackendClient::SignInByGoogle(const std::string& serverAuthCode, bool createAccount,
                                                  BackendResultHandler<LoginResult> onResult,
                                                  BackendErrorHandler onError, const Referenceable* owner) {
  impl_->Login(SignInRequest(api::Operation::SignInByGoogle, serverAuthCode, createAccount),
               std::move(onResult), std::move(onError), owner);
}

void NetworkBackendClient::SignInByFacebook(const std::string& accessToken, bool createAccount,
                                             BackendResultHandler<LoginResult> onResult, BackendErrorHandler onError,
                                             const Referenceable* owner) {
  impl_->Login(SignInRequest(api::Operation::SignInByFacebook, accessToken, createAccount), std::move(onResult),
               std::move(onError), owner);
}

void NetworkBackendClient::ReadPlayerStatistics(BackendResultHandler<StatisticsResult> onResult,
                                               BackendErrorHandler onError, const Referenceable* owner) {
  api::Request r;
  r.operation = api::Operation::ReadPlayerStatistics;
  // Shares its lane with ReadLeaderboard, so the two kinds of read are answered in the order they
  // were asked.
  impl_->Call(r, "read", std::move(onResult), std::move(onError), owner);
}

void NetworkBackendClient::CallServerFunction(const ServerFunctionCall& request,
                                           BackendResultHandler<ServerFunctionResult> onResult,
                                           BackendErrorHandler onError, const Referenceable* owner) {
  api::Request r;
  r.operation = api::Operation::CallServerFunction;
  r.functionName = request.functionName;
  // Compact text with non-ASCII characters kept as they are. With `replace`, bytes that are not
  // valid UTF-8 become the replacement character; the default handler would throw in the caller.
  r.argument = request.functionParameter.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  r.recordEvent = request.recordEvent;
  // One lane per function name: calls of the same function keep their order, while different
  // functions can run side by side.
  impl_->Call(r, "function " + request.functionName, std::move(onResult), std::move(onError), owner);
}

void NetworkBackendClient::ReadLeaderboard(const LeaderboardRequest& request,
                                          BackendResultHandler<LeaderboardResult> onResult,
                                          BackendErrorHandler onError, const Referenceable* owner) {
  api::Request r;
  r.operation = api::Operation::ReadLeaderboard;
  r.leaderboard = request;
  impl_->Call(r, "read", std::move(onResult), std::move(onError), owner);
}

void NetworkBackendClient::ReadFriendList(const FriendListRequest& request,
                                          BackendResultHandler<FriendListResult> onResult,
                                          BackendErrorHandler onError, const Referenceable* owner) {
  api::Request r;
  r.operation = api::Operation::ReadFriendList;
  r.friends = request;
  // Shares its lane with AddFriend, so a list asked for after adding a friend is requested once
  // that call has been answered.
  impl_->Call(r, "friends", std::move(onResult), std::move(onError), owner);
}

void NetworkBackendClient::AddFriend(const AddFriendRequest& request, BackendResultHandler<AddFriendResult> onResult,
                                     BackendErrorHandler onError, const Referenceable* owner) {
  api::Request r;
  r.operation = api::Operation::AddFriend;
  r.addFriend = request;
  impl_->Call(r, "friends", std::move(onResult), std::move(onError), owner);
}

void NetworkBackendClient::UpdateDisplayName(const std::string& displayName,
                                             BackendResultHandler<UpdateDisplayNameResult> onResult,
                                             BackendErrorHandler onError, const Referenceable* owner) {
  api::Request r;
  r.operation = api::Operation::UpdateDisplayName;
  r.displayName = displayName;
  // Runs in order with sign-ins, but carries the ticket held when it was called, even if a sign-in
  // ahead of it brings a new one.
  impl_->Call(r, "sign-in", std::move(onResult), std::move(onError), owner);
}

// Sent without a ticket, since it comes before signing in. `done` must not be empty; it gets the
// credential with an empty error, or an empty credential with the error's report.
void NetworkBackendClient::RequestStandInCredential(
    const std::string& provider, const std::string& account,
    std::function<void(const std::string& credential, const std::string& error)> done) {
  api::Request r;
  r.operation = api::Operation::IssueStandInCredential;
  r.provider = provider;
  r.account = account;
  impl_->Submit("sign-in", Exchange{r.operation, {}, api::EncodeRequest(r),
                                    [inbox = impl_->inbox, done = std::move(done)](const Reply& reply) {
                                      auto outcome = OutcomeOf<std::string>(reply, "IssueStandInCredential",
                                                                            api::DecodeCredential);
                                      inbox->Push([outcome = std::move(outcome), done] {
                                        if (auto* c = std::get_if<std::string>(&outcome))
                                          done(*c, {});
                                        else
                                          done({}, std::get<BackendError>(outcome).report);
                                      });
                                    },
                                    {}});
}

void NetworkBackendClient::RequestStandInReceipt(
    const std::string& productId, std::function<void(const std::string& receipt, const std::string& error)> done) {
  api::Request r;
  r.operation = api::Operation::IssueStandInReceipt;
  r.productId = productId;
  impl_->Submit("purchase", Exchange{r.operation, impl_->session->ticket, api::EncodeRequest(r),
                                     [inbox = impl_->inbox, done = std::move(done)](const Reply& reply) {
                                       auto outcome =
                                           OutcomeOf<std::string>(reply, "IssueStandInReceipt", api::DecodeReceipt);
                                       inbox->Push([outcome = std::move(outcome), done] {
                                         if (auto* c = std::get_if<std::string>(&outcome))
                                           done(*c, {});
                                         else
                                           done({}, std::get<BackendError>(outcome).report);
                                       });
                                     },
                                     {}});
}

// Blocks the calling thread until there is an answer or a failure. Nothing is returned only when
// no answer came; an answer with an error status is returned for the caller to judge.
std::optional<ServerAnswer> SendToServer(const NetworkBackendOptions& options, const api::Request& request,
                                         const std::string& bearer, std::string* error) {
  auto tls = ClientTls(options);
  NetworkBackendClient::Impl::Worker worker(options, tls ? &*tls : nullptr, false);
  const Reply r = worker.RunNow(Exchange{request.operation, bearer, api::EncodeRequest(request), {}, {}});
  if (r.failure) {
    if (error) *error = r.failure->report;
    return std::nullopt;
  }
  return ServerAnswer{r.status, r.body};
}

// Accepts a host or a bracketed IPv6 address, each with an optional port. "[::1]:7450" gives host
// "::1" and port 7450; without a port the options keep their default one.
std::optional<NetworkBackendOptions> ParseServerAddress(const std::string& text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<NetworkBackendOptions> {
    if (error) *error = "\"" + text + "\": " + why;
    return std::nullopt;
  };
  NetworkBackendOptions o;
  std::string port;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string::npos) return fail("an IPv6 address needs its closing ']'");
    o.host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return fail("expected ':' and a port after ']'");
      port = text.substr(close + 2);
    }
  } else if (const auto colon = text.find(':'); colon != std::string::npos) {
    // A second colon means an unbracketed IPv6 address, where the port could not be told from the
    // last group: "::1" is refused.
    if (text.find(':', colon + 1) != std::string::npos) return fail("write an IPv6 address in brackets: [::1]:7450");
    o.host = text.substr(0, colon);
    port = text.substr(colon + 1);
  } else {
    o.host = text;
  }
  if (o.host.empty()) return fail("the host is missing");
  // The test for a final ':' catches "host:", which would otherwise pass as an address without a
  // port. The text cannot be empty here, because the host is not.
  if (!port.empty() || text.back() == ':') {
    unsigned value = 0;
    // Reads digits only, without sign or spaces. "80x" stops early and fails the `end` check,
    // "70000" fails the range, and a number too large for `unsigned` sets `ec`.
    const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
    if (port.empty() || ec != std::errc() || end != port.data() + port.size() || value < 1 || value > 65535)
      return fail("the port must be 1 to 65535");
    o.port = static_cast<std::uint16_t>(value);
  }
  return o;
}

}  // namespace brakmoor
