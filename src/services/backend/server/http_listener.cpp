/*
 * Accepts TCP connections and carries HTTP/1.1 requests over them to the backend service, in plain
 * text or TLS. Accept spreads connections over the network loops and applies the caps; a Session
 * then goes through an optional PROXY header, an optional TLS handshake and a loop of Wait, Read,
 * OnRead and Write until it closes. Pending handlers hold the session by shared_ptr, and its
 * destructor gives back its place in the counts. Shared holds those counts and the connection
 * table for the acceptor, the sessions and the stop.
 */
#include "services/backend/server/http_listener.h"

#include <atomic>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/core/detect_ssl.hpp>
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

using SteadyClock = std::chrono::steady_clock;

std::chrono::milliseconds Ms(double seconds) {
  return std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000));
}

// What the listener needs of a session whatever its stream type, so plain and TLS sessions fit in
// one table. The flags are atomics because the acceptor reads them while the session's loop
// changes them.
class Connection {
 public:
  virtual ~Connection() = default;
  virtual void Shutdown() = 0;
  // Closes it to make room for a new one, if it still waits with no live session on it.
  virtual void Evict() = 0;
  // Read by the acceptor: whether it may make room, and since when it waits.
  std::atomic<bool> evictable{true};
  // Set when MakeRoom picks it, so that the next accept does not pick it again; Evict clears it if
  // the connection turned out to be busy.
  std::atomic<bool> evicted{false};
  std::atomic<SteadyClock::rep> waitingSince{0};
};

// A whole answer written before any HTTP is read (a refused connection, plain HTTP on the TLS
// port), closing the connection.
std::string PlainAnswer(unsigned status, std::string_view reason, BackendErrorCode code, std::string message,
                        int retryAfter) {
  const std::string body = backend::api::EncodeError(backend::api::MakeError(code, "Request", std::move(message)));
  std::string text = "HTTP/1.1 " + std::to_string(status) + " " + std::string(reason) +
                     "\r\nServer: brakmoor-server\r\nContent-Type: application/json\r\n";
  if (retryAfter > 0) text += "Retry-After: " + std::to_string(retryAfter) + "\r\n";
  return text + "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

}  // namespace

// Held by shared_ptr in the listener, the sessions and the accept handler, so it lives on after
// the listener while one of them still needs it. `mutex` guards the two maps; `io`, `service` and
// `log` are references and must outlive it.
struct HttpListener::Shared {
  Shared(IoPool& i, HttpOptions o, BackendService& s, ServerLog& l)
      : io(i), options(std::move(o)), service(s), log(l), acceptor(net::make_strand(i.first())) {}
  IoPool& io;
  HttpOptions options;
  BackendService& service;
  ServerLog& log;
  tcp::acceptor acceptor;
  std::optional<ssl::context> tls;
  std::atomic<std::size_t> active{0};
  std::atomic<bool> stopping{false};
  std::mutex mutex;
  // Weak, so the table does not keep a session alive. ~Session removes its entry under the mutex,
  // so a raw key found under the lock still points to an object.
  std::unordered_map<Connection*, std::weak_ptr<Connection>> connections;
  std::unordered_map<std::string, std::size_t> perAddress;  // connections by AddressKey
};

namespace {

using Shared = HttpListener::Shared;

// Returns what follows the scheme in the Authorization header, or an empty string when the header
// is missing or has another scheme. The comparison is exact, case included.
std::string TicketOf(const http::request<http::string_body>& req) {
  const auto it = req.find(http::field::authorization);
  if (it == req.end()) return {};
  const std::string_view value(it->value().data(), it->value().size());
  if (value.substr(0, backend::api::kTicketScheme.size()) != backend::api::kTicketScheme) return {};
  return std::string(value.substr(backend::api::kTicketScheme.size()));
}

// One connection, from its first byte to its close. At most one read or write is in flight, and
// its handler decides the next step; the session dies when the last handler holding it is gone.
// Shutdown and Evict may be called from other threads, so they only post to the session's loop.
template <class Stream>
class Session final : public Connection, public std::enable_shared_from_this<Session<Stream>> {
 public:
  template <class... Args>
  Session(std::shared_ptr<Shared> shared, NetworkLoop& loop, std::string address, std::string key, bool trusted,
          Args&&... args)
      : shared_(std::move(shared)),
        loop_(loop),
        address_(std::move(address)),
        key_(std::move(key)),
        trusted_(trusted),
        stream_(std::forward<Args>(args)...) {}
  // Undoes what StartSession counted, under key_, which Readdress may have changed since. An
  // address's entry goes with its last connection, so the map does not grow with past addresses.
  ~Session() override {
    std::lock_guard lock(shared_->mutex);
    shared_->connections.erase(this);
    if (auto it = shared_->perAddress.find(key_); it != shared_->perAddress.end() && --it->second == 0)
      shared_->perAddress.erase(it);
    --shared_->active;
  }

  void Run() {
    MarkWaiting(true);
    lineDeadline_ = SteadyClock::now() + Ms(shared_->options.limits.requestLineTimeoutSeconds);
    ReadProxyHeader();
  }

 private:
  // The first bytes: a balancer's PROXY header (taken only from a trusted peer), or none.
  void ReadProxyHeader() {
    // Runs again after each read, on all the bytes gathered so far, until the parser can decide.
    // Nothing is consumed when there is no header, so those bytes go on to TLS or HTTP.
    const auto data = buffer_.cdata();
    const ProxyHeader header =
        ParseProxyHeader({static_cast<const std::uint8_t*>(data.data()), data.size()});
    switch (header.state) {
      case ProxyHeader::State::NotProxy:
        return Begin();
      case ProxyHeader::State::Invalid:
        shared_->log.Refused("malformed PROXY header", "from " + address_ + ": " + header.error);
        return Close();
      case ProxyHeader::State::Complete:
        if (!trusted_) {
          shared_->log.Refused("PROXY header from an untrusted address", "from " + address_);
          return Close();
        }
        buffer_.consume(header.size);
        // False means the refusal is already being written, and that write closes the connection.
        if (header.client && !Readdress(*header.client)) return;
        return Begin();
      case ProxyHeader::State::NeedMore:
        break;
    }
    if (closing_) return Close();
    // An absolute deadline: a peer that sends one byte at a time does not win more time with each.
    Lowest().expires_at(lineDeadline_);
    Lowest().async_read_some(buffer_.prepare(1024), [self = this->shared_from_this()](beast::error_code ec,
                                                                                      std::size_t n) {
      self->buffer_.commit(n);
      if (ec == beast::error::timeout) self->shared_->log.Refused("no request line in time", "from " + self->address_);
      if (ec || self->closing_) return self->Close();
      self->ReadProxyHeader();
    });
  }

  // The connection is the client's the header names: it counts under that address, and past
  // the address's share it is answered 503 and closed.
  bool Readdress(const boost::asio::ip::address& client) {
    std::string key = AddressKey(client);
    const std::size_t cap = shared_->options.limits.maxConnectionsPerAddress;
    bool full = false;
    {
      std::lock_guard lock(shared_->mutex);
      const auto it = shared_->perAddress.find(key);
      // The test and the move share one lock, so two readdressed connections cannot both take the
      // last free place. With a cap of 10 and 9 counted, this one is moved; with 10 counted it is
      // refused. A cap of 0 means no cap.
      full = cap > 0 && it != shared_->perAddress.end() && it->second >= cap;
      if (!full) {
        if (auto old = shared_->perAddress.find(key_); old != shared_->perAddress.end() && --old->second == 0)
          shared_->perAddress.erase(old);
        ++shared_->perAddress[key];
      }
    }
    address_ = client.is_v6() && client.to_v6().is_v4_mapped()
                   ? boost::asio::ip::make_address_v4(boost::asio::ip::v4_mapped, client.to_v6()).to_string()
                   : client.to_string();
    // On refusal key_ stays the old one, which is still what this connection counts under and what
    // the destructor lowers.
    if (!full) {
      key_ = std::move(key);
      return true;
    }
    shared_->log.Refused("connections per address (503)", "from " + address_);
    WritePlainAndClose(PlainAnswer(503, "Service Unavailable", BackendErrorCode::ServiceUnavailable,
                                   "this address has as many connections as it may; try again in 1 second", 1));
    return false;
  }

  // Plain HTTP, or TLS first on a TLS port.
  void Begin() {
    if constexpr (std::is_same_v<Stream, beast::tcp_stream>) {
      Wait();
    } else {
      Lowest().expires_at(lineDeadline_);
      // async_detect_ssl leaves the bytes it read in buffer_. The handshake is given them and
      // reports how many it used, and those are consumed; without them it would miss the start of
      // the client's first message.
      beast::async_detect_ssl(Lowest(), buffer_, [self = this->shared_from_this()](beast::error_code ec, bool tls) {
        if (ec == beast::error::timeout) self->shared_->log.Refused("no request line in time", "from " + self->address_);
        if (ec || self->closing_) return self->Close();
        if (!tls) return self->RefusePlainHttp();
        self->Lowest().expires_after(Ms(self->shared_->options.limits.requestTimeoutSeconds));
        self->stream_.async_handshake(
            ssl::stream_base::server, self->buffer_.data(), [self](beast::error_code ec, std::size_t used) {
              if (ec) {
                self->shared_->log.Refused("TLS handshake failed", "from " + self->address_ + ": " + ec.message());
                return self->Close();
              }
              self->buffer_.consume(used);
              // The handshake had its own timeout, so the wait for the first request line starts
              // afresh here.
              self->lineDeadline_ =
                  SteadyClock::now() + Ms(self->shared_->options.limits.requestLineTimeoutSeconds);
              self->Wait();
            });
      });
    }
  }

 public:
  // Closes at once only while a read waits for the first byte of a request. Otherwise closing_
  // does it: a connection still short of its request line closes at its next step, and a request
  // already past Wait still gets its answer before the close.
  void Shutdown() override {
    net::post(stream_.get_executor(), [self = this->shared_from_this()] {
      self->closing_ = true;
      if (self->idle_) self->Close();
    });
  }

  void Evict() override {
    net::post(stream_.get_executor(), [self = this->shared_from_this()] {
      if (!self->evictable || self->closing_) {  // it began a request meanwhile
        self->evicted = false;
        return;
      }
      self->shared_->log.Refused("connection limit: a waiting connection closed for a new one",
                                 "from " + self->address_);
      self->closing_ = true;
      self->Close();
    });
  }

 private:
  beast::tcp_stream& Lowest() { return beast::get_lowest_layer(stream_); }

  void MarkWaiting(bool mayMakeRoom) {
    waitingSince = SteadyClock::now().time_since_epoch().count();
    evictable = mayMakeRoom;
  }

  bool HasRequestLine() const {
    const auto data = buffer_.cdata();
    return std::string_view(static_cast<const char*>(data.data()), data.size()).find('\n') != std::string_view::npos;
  }

  // Reads until the request line is in: a new connection has the request-line timeout from
  // its start; a kept one waits on the idle timeout for the first byte, then has the
  // request-line timeout from it.
  void Wait() {
    if (closing_) return Close();
    const Limits& limits = shared_->options.limits;
    // Bytes can be here before any read: what followed a PROXY header, or a next request sent
    // along with the last one. They start the request's clock without waiting for the socket.
    if (!begun_ && buffer_.size() > 0) {
      begun_ = true;
      requestStart_ = SteadyClock::now();
      // Only for a later request; the first keeps the deadline set in Run or after the handshake,
      // so its time does not begin again with its first byte.
      if (served_ > 0) lineDeadline_ = requestStart_ + Ms(limits.requestLineTimeoutSeconds);
    }
    if (HasRequestLine()) return Read();
    // Bounds the memory of a peer that does not end its line; the parser's own header limit comes
    // into play only in Read.
    if (buffer_.size() >= limits.maxHeaderBytes)
      return Fail(431, BackendErrorCode::RequestTooLarge, "header too large (431)",
                  "the request line is over " + std::to_string(limits.maxHeaderBytes) + " bytes");
    idle_ = !begun_;
    if (served_ == 0 || begun_) Lowest().expires_at(lineDeadline_);
    else Lowest().expires_after(Ms(limits.idleTimeoutSeconds));
    stream_.async_read_some(buffer_.prepare(4096),
                            [self = this->shared_from_this()](beast::error_code ec, std::size_t n) {
                              self->idle_ = false;
                              self->buffer_.commit(n);
                              if (ec == beast::error::timeout && (self->served_ == 0 || self->begun_))
                                self->shared_->log.Refused("no request line in time", "from " + self->address_);
                              if (ec || self->closing_) return self->Close();
                              self->Wait();
                            });
  }

  // The rest of the request, whole, within the request timeout from its first byte.
  void Read() {
    const Limits& limits = shared_->options.limits;
    // From here until the answer is out, Evict leaves this connection alone.
    evictable = false;
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(limits.maxHeaderBytes));
    parser_->body_limit(limits.maxBodyBytes);
    // Counted from the first byte, not from here: with a request timeout of 10 seconds and a line
    // that took 4, 6 remain for the rest.
    Lowest().expires_at(requestStart_ + Ms(limits.requestTimeoutSeconds));
    http::async_read(stream_, buffer_, *parser_,
                     [self = this->shared_from_this()](beast::error_code ec, std::size_t) { self->OnRead(ec); });
  }

  void OnRead(beast::error_code ec) {
    const Limits& limits = shared_->options.limits;
    if (ec == http::error::end_of_stream) return Close();
    if (ec == beast::error::timeout) {
      shared_->log.Refused("request timeout", "from " + address_);
      return Close();
    }
    // The two limits are tested before the general parse error below, because they belong to the
    // same error category and would otherwise be answered 400.
    if (ec == http::error::body_limit)
      return Fail(413, BackendErrorCode::RequestTooLarge, "body too large (413)",
                  "the request body is over " + std::to_string(limits.maxBodyBytes) + " bytes");
    if (ec == http::error::header_limit)
      return Fail(431, BackendErrorCode::RequestTooLarge, "header too large (431)",
                  "the request header is over " + std::to_string(limits.maxHeaderBytes) + " bytes");
    if (ec && ec.category() == http::make_error_code(http::error::bad_target).category())  // any HTTP parse error
      return Fail(400, BackendErrorCode::InvalidRequest, "malformed HTTP (400)", "the request is not valid HTTP/1.1");
    if (ec) return Close();

    auto& req = parser_->get();
    keepAlive_ = req.keep_alive();
    version_ = req.version();
    HttpCall call{std::string(req.method_string()), std::string(req.target()), TicketOf(req), address_,
                  std::move(req.body()), &loop_};
    ++served_;
    // A connection that carried a live session keeps its slot when the server is full.
    if (!established_ && !call.ticket.empty()) established_ = shared_->service.KnowsTicket(call.ticket);
    // Written at once when the answer comes on this connection's loop, else handed to it.
    shared_->service.Handle(std::move(call), [self = this->shared_from_this()](Answer answer) {
      net::dispatch(self->stream_.get_executor(),
                    [self, answer = std::move(answer)]() mutable { self->Write(std::move(answer), false); });
    });
  }

  // Answers without the backend, then closes: after a broken or cut-off request it is not known
  // where the next one would begin.
  void Fail(unsigned status, BackendErrorCode code, std::string_view refusalClass, std::string message) {
    shared_->log.Refused(refusalClass, "from " + address_);
    const auto error = backend::api::MakeError(code, "Request", std::move(message));
    Write(Answer{status, backend::api::EncodeError(error)}, true);
  }

  // response_ is a member because async_write refers to it until its handler runs. The connection
  // is kept only if the request allowed it, the caller did not ask to close and nothing is
  // stopping; the handler reads that choice back from response_.
  void Write(Answer answer, bool close) {
    response_ = {};
    response_.version(version_ ? version_ : 11);
    response_.result(answer.status);
    response_.set(http::field::server, "brakmoor-server");
    response_.set(http::field::content_type, "application/json");
    if (answer.retryAfterSeconds > 0) response_.set(http::field::retry_after, std::to_string(answer.retryAfterSeconds));
    response_.body() = std::move(answer.body);
    response_.keep_alive(keepAlive_ && !close && !closing_ && !shared_->stopping);
    response_.prepare_payload();
    Lowest().expires_after(Ms(shared_->options.limits.requestTimeoutSeconds));
    http::async_write(stream_, response_, [self = this->shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec || !self->response_.keep_alive()) return self->Close();
      // Ready for the next request: it counts as waiting from now, and may make room only if no
      // live session was ever on it.
      self->begun_ = false;
      self->MarkWaiting(!self->established_);
      self->Wait();
    });
  }

  // Plain HTTP on the TLS port hears so in plain HTTP.
  void RefusePlainHttp() {
    shared_->log.Refused("plain HTTP on the TLS port (400)", "from " + address_);
    WritePlainAndClose(PlainAnswer(400, "Bad Request", BackendErrorCode::InvalidRequest,
                                   "this port speaks HTTPS; connect with TLS", 0));
  }

  // Writes to the TCP stream below TLS, because the peer is not speaking TLS or has not begun. One
  // second bounds how long a slow peer can hold a refused connection; plain_ keeps the bytes alive
  // meanwhile.
  void WritePlainAndClose(std::string text) {
    plain_ = std::move(text);
    Lowest().expires_after(std::chrono::seconds(1));
    net::async_write(Lowest(), net::buffer(plain_),
                     [self = this->shared_from_this()](beast::error_code, std::size_t) { self->Close(); });
  }

  // May run more than once, for example when Shutdown closes and the cancelled read's handler
  // closes again. Closing ends pending operations, whose handlers then let go of the session.
  void Close() {
    beast::error_code ec;
    Lowest().socket().shutdown(tcp::socket::shutdown_both, ec);
    Lowest().close();
  }

  // Declared before stream_, so it is destroyed after it and the TLS context outlives the TLS
  // stream.
  std::shared_ptr<Shared> shared_;
  NetworkLoop& loop_;
  std::string address_;
  std::string key_;  // its AddressKey
  bool trusted_;     // the peer is a balancer whose PROXY header is believed
  Stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::string_body> response_;
  bool keepAlive_ = true;
  unsigned version_ = 11;
  bool idle_ = false;
  bool closing_ = false;
  bool begun_ = false;        // the first bytes of the next request are in
  bool established_ = false;  // it carried a request of a live session
  std::uint64_t served_ = 0;  // requests read whole
  SteadyClock::time_point lineDeadline_, requestStart_;
  std::string plain_;  // an answer written before TLS
};

// A connection past a cap hears why before it is closed.
void RefuseConnection(const std::shared_ptr<Shared>& shared, tcp::socket socket, const std::string& address,
                      std::string_view refusalClass, std::string message) {
  shared->log.Refused(refusalClass, "from " + address);
  // No Session is made, so nothing is counted; the handler's copies keep stream and text alive
  // until the write ends or the second is over.
  auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
  auto text = std::make_shared<std::string>(
      PlainAnswer(503, "Service Unavailable", BackendErrorCode::ServiceUnavailable, std::move(message), 1));
  stream->expires_after(std::chrono::seconds(1));
  net::async_write(*stream, net::buffer(*text), [stream, text](beast::error_code, std::size_t) {
    beast::error_code ec;
    stream->socket().shutdown(tcp::socket::shutdown_both, ec);
    stream->close();
  });
}

template <class Stream, class... Args>
void StartSession(const std::shared_ptr<Shared>& shared, NetworkLoop& loop, const std::string& address,
                  const std::string& key, bool trusted, Args&&... args) {
  // Counted before the session exists, as its destructor lowers the count. The table entries come
  // before Run, because the session may end on its loop as soon as Run has started it.
  ++shared->active;
  auto session = std::make_shared<Session<Stream>>(shared, loop, address, key, trusted, std::forward<Args>(args)...);
  {
    std::lock_guard lock(shared->mutex);
    shared->connections[session.get()] = session;
    ++shared->perAddress[key];
  }
  session->Run();
}

// At the cap: the connection that has waited longest with no live session on it makes room.
bool MakeRoom(const std::shared_ptr<Shared>& shared) {
  std::shared_ptr<Connection> victim;
  {
    std::lock_guard lock(shared->mutex);
    for (auto& [raw, weak] : shared->connections) {
      if (!raw->evictable || raw->evicted) continue;
      if (!victim || raw->waitingSince < victim->waitingSince)
        if (auto c = weak.lock()) victim = std::move(c);
    }
    if (victim) victim->evicted = true;
  }
  if (!victim) return false;
  // It closes later, on its own loop, so true means that one was picked and asked to go, and
  // `active` has not fallen yet.
  victim->Evict();
  return true;
}

std::size_t ConnectionsFrom(const std::shared_ptr<Shared>& shared, const std::string& key) {
  std::lock_guard lock(shared->mutex);
  const auto it = shared->perAddress.find(key);
  return it == shared->perAddress.end() ? 0 : it->second;
}

void Accept(const std::shared_ptr<Shared>& shared) {
  // A connection lives on one loop, and each loop runs on one thread: its handlers never
  // run at the same time, with no strand to pay for.
  NetworkLoop& loop = shared->io.Next();
  // The socket is made on `loop`, while this handler runs on the acceptor's strand. One accept is
  // pending at a time; the handler starts the next after it has dealt with its connection.
  shared->acceptor.async_accept(loop, [shared, &loop](beast::error_code ec, tcp::socket socket) {
    if (shared->stopping) return;
    if (ec) {
      // Out of descriptors or a connection reset before it was taken: go on accepting.
      if (ec != net::error::operation_aborted) Accept(shared);
      return;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    // The peer can be gone already. Its address is then "unknown", and such connections share that
    // one key.
    const auto remote = socket.remote_endpoint(ignored);
    const std::string address = ignored ? std::string("unknown") : remote.address().to_string();
    const std::string key = ignored ? address : AddressKey(remote.address());
    const Limits& limits = shared->options.limits;
    // A balancer's connections are counted under the clients their headers name.
    const bool trusted = !ignored && AnyContains(shared->options.trustedProxies, remote.address());
    // A trusted peer is checked in Readdress instead, once its header has named the client.
    // MakeRoom is tried only at the total cap, not for an address over its share.
    if (!trusted && limits.maxConnectionsPerAddress > 0 && ConnectionsFrom(shared, key) >= limits.maxConnectionsPerAddress)
      RefuseConnection(shared, std::move(socket), address, "connections per address (503)",
                       "this address has as many connections as it may; try again in 1 second");
    else if (shared->active >= limits.maxConnections && !MakeRoom(shared))
      RefuseConnection(shared, std::move(socket), address, "connection limit (503)",
                       "the server has as many connections as it takes; try again in 1 second");
    else if (shared->tls)
      StartSession<beast::ssl_stream<beast::tcp_stream>>(shared, loop, address, key, trusted, std::move(socket),
                                                         *shared->tls);
    else
      StartSession<beast::tcp_stream>(shared, loop, address, key, trusted, std::move(socket));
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

// Certificate and key are loaded before the port is taken, so a bad file fails without listening.
// It must succeed before Start.
bool HttpListener::Open(std::string* error) {
  auto fail = [&](std::string why) {
    if (error) *error = std::move(why);
    return false;
  };
  const auto& o = shared_->options;
  if (!o.tlsCert.empty() || !o.tlsKey.empty()) {
    if (o.tlsCert.empty() || o.tlsKey.empty()) return fail("TLS needs both --tls-cert and --tls-key");
    shared_->tls.emplace(ssl::context::tls_server);
    beast::error_code ec;
    shared_->tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 | ssl::context::no_sslv3 |
                              ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
    shared_->tls->use_certificate_chain_file(o.tlsCert, ec);
    if (ec) return fail("cannot use the certificate " + o.tlsCert + ": " + ec.message());
    shared_->tls->use_private_key_file(o.tlsKey, ssl::context::pem, ec);
    if (ec) return fail("cannot use the key " + o.tlsKey + ": " + ec.message());
  }
  beast::error_code ec;
  auto& a = shared_->acceptor;
  a.open(o.endpoint.protocol(), ec);
  // Lets a restarted server bind while old connections of the port are still in TIME_WAIT; it has
  // to be set before bind.
  if (!ec) a.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(o.endpoint, ec);
  if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
  if (ec) return fail("cannot listen on " + o.endpoint.address().to_string() + ":" + std::to_string(o.endpoint.port()) +
                      ": " + ec.message());
  return true;
}

// After Open with port 0 this gives the port the system picked; on an error it gives an empty
// endpoint.
tcp::endpoint HttpListener::local() const {
  beast::error_code ec;
  return shared_->acceptor.local_endpoint(ec);
}

void HttpListener::Start() {
  net::post(shared_->acceptor.get_executor(), [shared = shared_] { Accept(shared); });
}

// Returns without waiting; the caller can poll Idle. `stopping` is set first, so an accept
// finishing meanwhile starts nothing and answers built from now on close their connections.
void HttpListener::BeginStop() {
  shared_->stopping = true;
  net::post(shared_->acceptor.get_executor(), [shared = shared_] {
    beast::error_code ec;
    shared->acceptor.close(ec);
  });
  // Collected first and told after the lock is released, because dropping the last reference runs
  // ~Session, which takes the same mutex.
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
  const std::string host = e.address().is_v6() ? "[" + e.address().to_string() + "]" : e.address().to_string();
  std::string text =
      std::string("backend ") + (shared_->tls ? "HTTPS" : "HTTP") + " on " + host + ":" + std::to_string(e.port());
  const auto& proxies = shared_->options.trustedProxies;
  for (std::size_t i = 0; i < proxies.size(); ++i)
    text += (i == 0 ? " (PROXY headers from " : ",") + proxies[i].address.to_string() + "/" +
            std::to_string(proxies[i].prefix) + (i + 1 == proxies.size() ? ")" : "");
  return text;
}

// The unit connections are counted by: one IPv4 address, or one IPv6 /64, since a single host
// commonly has a whole /64 to pick from. The last 8 of the 16 bytes are zeroed, so ::1 and ::2
// both give "::/64". A mapped IPv4 address gives the key of its IPv4 form.
std::string AddressKey(const net::ip::address& address) {
  if (address.is_v4()) return address.to_string();
  const auto v6 = address.to_v6();
  if (v6.is_v4_mapped()) return net::ip::make_address_v4(net::ip::v4_mapped, v6).to_string();
  auto bytes = v6.to_bytes();
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return net::ip::address_v6(bytes).to_string() + "/64";
}

// Splits `text` into host and port, then checks both. "[::1]:80" gives ::1 and 80, and "[::1]"
// keeps the default port. Without brackets the last colon splits, so a bare "::1" becomes ":" and
// "1" and is refused. Names other than localhost are refused, as nothing is looked up.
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
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  if (host == "localhost") host = "127.0.0.1";
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
  // The whole text must be digits: "80x" stops early and an empty port is an error. 65535 is the
  // largest value that fits the cast below.
  if (ec != std::errc() || end != port.data() + port.size() || value > 65535) return fail("the port must be 0 to 65535");
  beast::error_code bad;
  const auto address = net::ip::make_address(host, bad);
  if (bad) return fail("not a numeric IP address");
  return tcp::endpoint(address, static_cast<unsigned short>(value));
}

}  // namespace brakmoor::server
