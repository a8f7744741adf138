/*
 * Answers HTTP scrapes of the metrics, one request to a connection. Open binds the address, Start
 * begins a chain in which each accept hands its socket to a Scrape and then waits for the next,
 * and BeginStop breaks that chain. A Scrape is owned only by the handlers it has pending, so the
 * listener keeps no list of them and does not wait for them. The read and the timer share a socket
 * without a lock, so the loop must be run by one thread.
 */
#include "services/net/metrics_listener.h"

#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>

namespace brakmoor::server {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

constexpr std::size_t kMaxRequestBytes = 8 * 1024;
constexpr auto kTimeout = std::chrono::seconds(5);

// One connection: reads one request (bounded in size and time), answers it, closes.
class Scrape : public std::enable_shared_from_this<Scrape> {
 public:
  Scrape(tcp::socket socket, const ServerMetrics& metrics)
      : socket_(std::move(socket)), timer_(socket_.get_executor()), metrics_(metrics) {
    parser_.header_limit(kMaxRequestBytes);
    parser_.body_limit(kMaxRequestBytes);
  }
  void Run() {
    auto self = shared_from_this();
    // Set once and not renewed, so reading the request and writing the answer share the same five
    // seconds.
    timer_.expires_after(kTimeout);
    // Closing the socket makes the pending read or write end with an error, and its handler then
    // lets go of the object. A cancelled timer arrives with an error set and does nothing.
    timer_.async_wait([self](boost::system::error_code ec) {
      if (!ec) self->socket_.close(ec);
    });
    http::async_read(socket_, buffer_, parser_, [self](boost::system::error_code ec, std::size_t) {
      // A request that is too large, malformed or broken off gets no answer, only the close.
      if (ec) return self->Close();
      self->Answer(self->parser_.get());
    });
  }

 private:
  // The path is judged before the method: a POST to /metrics is answered 405, a POST elsewhere
  // 404.
  void Answer(const http::request<http::string_body>& request) {
    response_.version(11);
    response_.keep_alive(false);
    const std::string_view target(request.target().data(), request.target().size());
    // Without a '?' find gives npos and the whole target is kept; "/metrics?x=1" becomes
    // "/metrics".
    const std::string_view path = target.substr(0, target.find('?'));
    if (path != "/metrics") {
      response_.result(http::status::not_found);
      response_.set(http::field::content_type, "text/plain; charset=utf-8");
      response_.body() = "there is nothing here but /metrics\n";
    } else if (request.method() != http::verb::get && request.method() != http::verb::head) {
      response_.result(http::status::method_not_allowed);
      response_.set(http::field::allow, "GET, HEAD");
      response_.set(http::field::content_type, "text/plain; charset=utf-8");
      response_.body() = "use GET\n";
    } else {
      response_.result(http::status::ok);
      response_.set(http::field::content_type, "text/plain; version=0.0.4; charset=utf-8");
      response_.body() = metrics_.Text();
      // HEAD reports the length GET would have sent, so it is taken before the body is cleared.
      // prepare_payload is passed over for HEAD below because it would set the length to 0.
      if (request.method() == http::verb::head) {
        response_.content_length(response_.body().size());
        response_.body().clear();
      }
    }
    if (request.method() != http::verb::head) response_.prepare_payload();
    auto self = shared_from_this();
    http::async_write(socket_, response_, [self](boost::system::error_code, std::size_t) { self->Close(); });
  }
  void Close() {
    boost::system::error_code ec;
    socket_.shutdown(tcp::socket::shutdown_both, ec);
    socket_.close(ec);
    // Otherwise the timer's handler would keep this object alive for the rest of its five seconds.
    timer_.cancel();
  }

  tcp::socket socket_;
  net::steady_timer timer_;
  // Held by reference, so the metrics must outlive every scrape still in flight.
  const ServerMetrics& metrics_;
  beast::flat_buffer buffer_{kMaxRequestBytes};
  http::request_parser<http::string_body> parser_;
  http::response<http::string_body> response_;
};

}  // namespace

MetricsListener::MetricsListener(net::io_context& loop, tcp::endpoint at, const ServerMetrics& metrics)
    : loop_(loop), at_(std::move(at)), metrics_(metrics), acceptor_(loop) {}

MetricsListener::~MetricsListener() {
  boost::system::error_code ec;
  acceptor_.close(ec);
}

// Each step runs only if those before it succeeded, so `ec` keeps the first failure. Address reuse
// must be set before the bind to have an effect on it.
bool MetricsListener::Open(std::string* error) {
  boost::system::error_code ec;
  acceptor_.open(at_.protocol(), ec);
  if (!ec) acceptor_.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) acceptor_.bind(at_, ec);
  if (!ec) acceptor_.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    if (error) *error = "cannot serve metrics on " + at_.address().to_string() + ":" + std::to_string(at_.port()) + ": " +
                        ec.message();
    return false;
  }
  return true;
}

void MetricsListener::Start() { Accept(); }

void MetricsListener::Accept() {
  acceptor_.async_accept(loop_, [this](boost::system::error_code ec, tcp::socket socket) {
    // Closing the acceptor completes the pending accept with an error; this check keeps it from
    // starting another. Any other failed accept is passed over and the chain goes on.
    if (stopping_) return;
    if (!ec) std::make_shared<Scrape>(std::move(socket), metrics_)->Run();
    Accept();
  });
}

void MetricsListener::BeginStop() {
  stopping_ = true;
  boost::system::error_code ec;
  acceptor_.close(ec);
}

tcp::endpoint MetricsListener::local() const {
  boost::system::error_code ec;
  auto e = acceptor_.local_endpoint(ec);
  return ec ? tcp::endpoint() : e;
}

std::string MetricsListener::Describe() const {
  const auto e = local();
  // Brackets keep the port apart from the address's own colons, as in "[::1]:8080".
  const auto address = e.address().is_v6() ? "[" + e.address().to_string() + "]" : e.address().to_string();
  return "metrics HTTP on " + address + ":" + std::to_string(e.port());
}

}  // namespace brakmoor::server
