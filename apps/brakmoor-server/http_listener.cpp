/*
 * Accepts TCP connections and serves HTTP/1.1 on them, plain or over TLS. Accept gives each socket
 * a loop and starts a Session, which cycles through Wait, Read, OnRead and Write until it closes.
 * OnRead passes a whole request to the service, whose answer may come from another thread and is
 * brought back to the connection's loop. The Shared state counts and lists the sessions, so that
 * BeginStop can reach them and Idle can tell when the last is gone. Open must succeed before
 * Start.
 */
#include "http_listener.h"

#include <atomic>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <charconv>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "services/backend/http_api.h"

namespace brakmoor::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

// Keeps fractions down to a millisecond: 2.5 seconds gives 2500 ms.
std::chrono::milliseconds Ms(double seconds) {
  return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
}

// Hides the stream type, so that one map can hold plain and TLS sessions alike.
class Connection {
 public:
  virtual ~Connection() = default;
  virtual void Shutdown() = 0;
};

}  // namespace

// Held by shared_ptr in the listener, every session and the pending handlers, so it can outlive
// the listener. The pool, the service and the log are plain references and must outlive all of
// those.
struct HttpListener::Shared {
  Shared(IoPool& i, HttpOptions o, BackendService& s, ServerLog& l)
      : io(i), options(std::move(o)), service(s), log(l), acceptor(net::make_strand(i.first())) {}
  IoPool& io;
  HttpOptions options;
  BackendService& service;
  ServerLog& log;
  tcp::acceptor acceptor;
  // Set by Open when a certificate and key are given; whether it holds a value decides between
  // HTTPS and HTTP.
  std::optional<ssl::context> tls;
  // Sessions alive, raised in StartSession and lowered in the session's destructor. Connections
  // refused at the cap are not in it.
  std::atomic<std::size_t> active{0};
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  // Weak pointers, so being listed does not keep a session alive. The raw pointer is the key
  // because the destructor can still erase by it when the weak pointer has expired.
  std::unordered_map<Connection*, std::weak_ptr<Connection>> connections;
};

namespace {

using Shared = HttpListener::Shared;

// Gives the text after the scheme prefix, or nothing when the header is missing or starts
// otherwise. The prefix is compared exactly, letter case included.
std::string TicketOf(const http::request<http::string_body>& req) {
  const auto it = req.find(http::field::authorization);
  if (it == req.end()) return {};
  const std::string_view value(it->value().data(), it->value().size());
  if (value.substr(0, backend::api::kTicketScheme.size()) != backend::api::kTicketScheme) return {};
  return std::string(value.substr(backend::api::kTicketScheme.size()));
}

// Nothing owns a session but its own pending handlers and the answer callback, each holding
// `self`. When a chain of handlers ends without starting another step, the session is destroyed.
template <class Stream>
class Session final : public Connection, public std::enable_shared_from_this<Session<Stream>> {
 public:
  // The trailing arguments build the stream: the socket alone for plain TCP, the socket and the
  // TLS context for HTTPS.
  template <class... Args>
  Session(std::shared_ptr<Shared> shared, NetworkLoop& loop, std::string address, Args&&... args)
      : shared_(std::move(shared)), loop_(loop), address_(std::move(address)), stream_(std::forward<Args>(args)...) {}
  // The lock covers the erase because BeginStop may be walking the map on another thread.
  ~Session() override {
    std::lock_guard lock(shared_->mutex);
    shared_->connections.erase(this);
    --shared_->active;
  }

  void Run() {
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
      Wait();
    } else {
      // A client that connects but does not finish the handshake is cut off after the request
      // timeout.
      Lowest().expires_after(Ms(shared_->options.limits.requestTimeoutSeconds));
      stream_.async_handshake(ssl::stream_base::server, [self = this->shared_from_this()](beast::error_code ec) {
        if (ec) {
          self->shared_->log.Refused("TLS handshake failed", "from " + self->address_ + ": " + ec.message());
          return self->Close();
        }
        self->Wait();
      });
    }
  }

  // Called from outside the loop, so the work is posted. An idle connection closes at once; a busy
  // one finishes its request, and Write then sees closing_ and drops keep-alive.
  void Shutdown() override {
    net::post(stream_.get_executor(), [self = this->shared_from_this()] {
      self->closing_ = true;
      if (self->idle_) self->Close();
    });
  }

 private:
  // Timeouts and the socket belong to the TCP layer, which lies beneath the TLS stream if there is
  // one.
  beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream_); }

  // Waits for the first bytes of the next request on the idle timeout.
  void Wait() {
    if (closing_) return Close();
    // A client may send its next request without waiting for the answer. Those bytes are already
    // in the buffer, and waiting for new ones could run into the idle timeout.
    if (buffer_.size() > 0) return Read();
    idle_ = true;
    Lowest().expires_after(Ms(shared_->options.limits.idleTimeoutSeconds));
    // The bytes read here are the start of the request and stay in the buffer for the parser.
    // Reading them apart from the rest is what allows a long idle timeout beside a different limit
    // for a started request.
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->idle_ = false;
                              self->buffer_.commit(n);
                              if (ec || self->closing_) return self->Close();
                              self->Read();
                            });
  }

  // The rest of the request, whole, on the request timeout.
  void Read() {
    const Limits& limits = shared_->options.limits;
    // A parser handles a single message, so each request gets a new one with its limits set again.
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits.maxHeaderBytes));
    parser_->body_limit(limits.maxBodyBytes);
    Lowest().expires_after(Ms(limits.requestTimeoutSeconds));
    http::async_read(stream_, buffer_, *parser_,
                     [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    const Limits& limits = shared_->options.limits;
    // The client closed between requests, which is a normal end and is not logged.
    if (ec == http::error::end_of_stream) return Close();
    if (ec == beast::error::timeout) {
      shared_->log.Refused("request timeout", "from " + address_);
      return Close();
    }
    if (ec == http::error::body_limit)
      return Fail(413, BackendErrorCode::RequestTooLarge, "body too large (413)",
                  "the request body is over " + std::to_string(limits.maxBodyBytes) + " bytes");
    if (ec == http::error::header_limit)
      return Fail(431, BackendErrorCode::RequestTooLarge, "header too large (431)",
                  "the request header is over " + std::to_string(limits.maxHeaderBytes) + " bytes");
    // Compares the category, not the single code. End of stream and the two size limits share this
    // category, so they have to be tested before this line.
    if (ec && ec.category() == http::make_error_code(http::error::bad_target).category())  // any HTTP parse error
      return Fail(400, BackendErrorCode::InvalidRequest, "malformed HTTP (400)", "the request is not valid HTTP/1.1");
    // What is left are transport errors such as a reset, where no answer could arrive.
    if (ec) return Close();

    auto& req = parser_->get();
    // Kept in members because the answer is written later, after the parser's request has been
    // handed over.
    keepAlive_ = req.keep_alive();
    version_ = req.version();
    HttpCall call{std::string(req.method_string()), std::string(req.target()), TicketOf(req), address_,
                  std::move(req.body()), &loop_};
    // Written at once when the answer comes on this connection's loop, else handed to it.
    shared_->service.Handle(std::move(call), [self = this->shared_from_this()](Answer answer) {
      net::dispatch(self->stream_.get_executor(),
                    [self, answer = std::move(answer)]() mutable { self->Write(std::move(answer), false); });
    });
  }

  // Closes after the answer, because the rest of the bad request may be unread and the start of a
  // next one cannot be found.
  void Fail(unsigned status, BackendErrorCode code, std::string_view refusalClass, std::string message) {
    shared_->log.Refused(refusalClass, "from " + address_);
    const auto error = backend::api::MakeError(code, "Request", std::move(message));
    Write(Answer{status, backend::api::EncodeError(error)}, true);
  }

  // The response is a member because async_write uses it until its handler runs. One request is
  // served at a time, so no second answer can overwrite it.
  void Write(Answer answer, bool close) {
    response_ = {};
    // Version 11 stands for HTTP/1.1 and is used if no request has been parsed yet.
    response_.version(version_ ? version_ : 11);
    response_.result(answer.status);
    response_.set(http::field::server, "brakmoor-server");
    response_.set(http::field::content_type, "application/json");
    if (answer.retryAfterSeconds > 0) response_.set(http::field::retry_after, std::to_string(answer.retryAfterSeconds));
    response_.body() = std::move(answer.body);
    // Comes after the version, as the Connection header it sets depends on that. The stopping flag
    // also covers a connection whose posted Shutdown has not run yet.
    response_.keep_alive(keepAlive_ && !close && !closing_ && !shared_->stopping);
    // Sets Content-Length from the body, so the body must be in place by now.
    response_.prepare_payload();
    Lowest().expires_after(Ms(shared_->options.limits.requestTimeoutSeconds));
    http::async_write(stream_, response_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec || !self->response_.keep_alive()) return self->Close();
      self->Wait();
    });
  }

  void Close() {
    beast::error_code ec;
    // Errors are ignored, since the other side may already have closed.
    Lowest().socket().shutdown(tcp::socket::shutdown_both, ec);
    Lowest().close();
  }

  std::shared_ptr<Shared> shared_;
  NetworkLoop& loop_;
  std::string address_;
  Stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  bool keepAlive_ = true;
  unsigned version_ = 11;
  bool idle_ = false;
  bool closing_ = false;
};

// A connection past the cap hears why before it is closed.
void RefuseConnection(const std::shared_ptr<Shared>& shared, tcp::socket socket, const std::string& address) {
  // The answer is written by hand, without a session, and is given one second to go out. The
  // handler holds the stream and the text, which must both last until the write ends.
  shared->log.Refused("connection limit (503)", "from " + address);
  auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
  auto text = std::make_shared<std::string>(
      "HTTP/1.1 503 Service Unavailable\r\nServer: brakmoor-server\r\nContent-Type: application/json\r\n"
      "Retry-After: 1\r\nConnection: close\r\nContent-Length: ");
  const auto error = backend::api::MakeError(BackendErrorCode::ServiceUnavailable, "Request",
                                             "the server has as many connections as it takes; try again in 1 second");
  const std::string body = backend::api::EncodeError(error);
  *text += std::to_string(body.size()) + "\r\n\r\n" + body;
  stream->expires_after(std::chrono::seconds(1));
  net::async_write(*stream, net::buffer(*text), [stream, text](beast::error_code, std::size_t) {
    beast::error_code ec;
    stream->socket().shutdown(tcp::socket::shutdown_both, ec);
    stream->close();
  });
}

// Counts the session before it is built, because its destructor always subtracts one. It is listed
// before Run, so that BeginStop can find it from its first step on.
template <class Stream, class... Args>
void StartSession(const std::shared_ptr<Shared>& shared, NetworkLoop& loop, const std::string& address,
                  Args&&... args) {
  ++shared->active;
  auto session = std::make_shared<Session<Stream>>(shared, loop, address, std::forward<Args>(args)...);
  {
    std::lock_guard lock(shared->mutex);
    shared->connections[session.get()] = session;
  }
  session->Run();
}

void Accept(const std::shared_ptr<Shared>& shared) {
  // A connection lives on one loop, and each loop runs on one thread: its handlers never
  // run at the same time, with no strand to pay for.
  NetworkLoop& loop = shared->io.Next();
  // Accepts one connection at a time: each handler starts the next accept. The socket belongs to
  // the chosen loop, while this handler runs on the acceptor's strand.
  shared->acceptor.async_accept(loop, [shared, &loop](beast::error_code ec, tcp::socket socket) {
    if (shared->stopping) return;
    // An aborted accept means the acceptor was closed, and the chain ends there.
    if (ec) {
      // Out of descriptors or a connection reset before it was taken: go on accepting.
      if (ec != net::error::operation_aborted) Accept(shared);
      return;
    }
    beast::error_code ignored;
    // Turns off Nagle's algorithm, so a short answer is not held back waiting for an
    // acknowledgement.
    socket.set_option(tcp::no_delay(true), ignored);
    // Fails if the client has already gone; the address is then "unknown".
    const auto remote = socket.remote_endpoint(ignored);
    const std::string address = ignored ? std::string("unknown") : remote.address().to_string();
    // Sessions are added only here, on the strand, so the count cannot grow between this test and
    // StartSession. With a cap of 100, the 101st connection gets the 503.
    if (shared->active >= shared->options.limits.maxConnections)
      RefuseConnection(shared, std::move(socket), address);
    else if (shared->tls)
      StartSession<beast::ssl_stream<beast::tcp_stream>>(shared, loop, address, std::move(socket), *shared->tls);
    else
      StartSession<beast::tcp_stream>(shared, loop, address, std::move(socket));
    Accept(shared);
  });
}

}  // namespace

HttpListener::HttpListener(IoPool& io, HttpOptions options, BackendService& service, ServerLog& log)
    : shared_(std::make_shared<Shared>(io, std::move(options), service, log)) {}

HttpListener::~HttpListener() {
  beast::error_code ec;
  shared_->acceptor.close(ec);
}

// Prepares TLS and binds the port, but accepts nothing yet. On failure it returns false and stores
// the reason if `error` is not null.
bool HttpListener::Open(std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const auto& o = shared_->options;
  // Either path switches TLS on, so giving just one is an error and does not fall back to plain
  // HTTP.
  if (!o.tlsCert.empty() || !o.tlsKey.empty()) {
    if (o.tlsCert.empty() || o.tlsKey.empty()) return fail("TLS needs both --tls-cert and --tls-key");
    shared_->tls.emplace(ssl::context::tls_server);
    beast::error_code ec;
    // With these versions ruled out, TLS 1.2 is the lowest one left.
    shared_->tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                              ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    // The certificate is loaded before the key, so OpenSSL can reject a key that does not belong
    // to it.
    shared_->tls->use_certificate_chain_file(o.tlsCert, ec);
    if (ec) return fail("cannot use the certificate " + o.tlsCert + ": " + ec.message());
    shared_->tls->use_private_key_file(o.tlsKey, ssl::context::pem, ec);
    if (ec) return fail("cannot use the key " + o.tlsKey + ": " + ec.message());
  }
  beast::error_code ec;
  auto& a = shared_->acceptor;
  a.open(o.endpoint.protocol(), ec);
  // Has to be set before bind. It lets a restarted server take its port while old connections are
  // still in TIME_WAIT. Each step runs only if the one before it worked, so ec keeps the first
  // error.
  if (!ec) a.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(o.endpoint, ec);
  if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return fail("cannot listen on " + o.endpoint.address().to_string() + ":" + std::to_string(o.endpoint.port()) +
                      ": " + ec.message());
  return true;
}

// The bound address: after binding port 0 it holds the port the system chose. If the acceptor is
// not open it gives an empty endpoint.
tcp::endpoint HttpListener::local() const {
  beast::error_code ec;
  return shared_->acceptor.local_endpoint(ec);
}

// Posted to the acceptor's strand, where the close in BeginStop runs too, so the two never
// overlap.
void HttpListener::Start() {
  net::post(shared_->acceptor.get_executor(), [shared = shared_] { Accept(shared); });
}

void HttpListener::BeginStop() {
  // Set before the close is posted, so an accept that completes in between drops its socket and
  // does not start another.
  shared_->stopping = true;
  net::post(shared_->acceptor.get_executor(), [shared = shared_] {
    beast::error_code ec;
    shared->acceptor.close(ec);
  });
  // Filled under the lock but used and released after it. Releasing the last reference inside the
  // lock would run the session's destructor, which takes the same mutex.
  std::vector<std::shared_ptr<Connection>> live;
  {
    std::lock_guard lock(shared_->mutex);
    for (auto& [raw, weak] : shared_->connections)
      if (auto c = weak.lock()) live.push_back(std::move(c));
  }
  for (auto& c : live) c->Shutdown();
}

bool HttpListener::Idle() const { return shared_->active == 0; }

std::string HttpListener::Describe() const {
  const auto e = local();
  // An IPv6 address gets brackets to set it apart from the port, as in [::1]:7450.
  const std::string host = e.address().is_v6() ? "[" + e.address().to_string() + "]" : e.address().to_string();
  return std::string("backend ") + (shared_->tls ? "HTTPS" : "HTTP") + " on " + host + ":" + std::to_string(e.port());
}

// Reads "host:port", "host", "[v6]:port" or "[v6]"; without a port it takes 7450. "[::1]:80" has
// its bracket at index 4, so the host is "::1" and the port is the text from index 6, "80".
std::optional<tcp::endpoint> ParseEndpoint(const std::string& text, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<tcp::endpoint> {
    if (error) *error = "\"" + text + "\": " + why;
    return std::nullopt;
  };
  std::string host = text, port = "7450";
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string::npos) return fail("an IPv6 address needs its closing ']'");
    host = text.substr(1, close - 1);
    if (close + 1 < text.size()) {
      if (text[close + 1] != ':') return fail("expected ':' and a port after ']'");
      port = text.substr(close + 2);
    }
  } else if (const auto colon = text.rfind(':'); colon != std::string::npos) {
    // Splits at the last colon, so an IPv6 address needs brackets: a bare "::1" becomes host ":"
    // and port "1" and fails as an address.
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  // make_address takes numbers and looks up no names, so this one name is replaced by hand.
  if (host == "localhost") host = "127.0.0.1";
  unsigned value = 0;
  // The whole text must be digits: "80x" stops early, an empty port and "-1" do not parse, and
  // 65536 is over the range.
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  if (ec != std::errc() || end != port.data() + port.size() || value > 65535) return fail("the port must be 0 to 65535");
  beast::error_code bad;
  const auto address = net::ip::make_address(host, bad);
  if (bad) return fail("not a numeric IP address");
  return tcp::endpoint(address, static_cast<unsigned short>(value));
}

}  // namespace brakmoor::server
