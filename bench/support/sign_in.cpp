/*
 * Talks to the backend with blocking HTTP calls, one request and its whole answer at a time over a
 * reused connection. SignInGuests makes a body per guest, takes the ticket from each answer and
 * stops at the first failure, keeping what it has. BackendLine holds the same kind of connection
 * open between separate Post calls, and lets the exceptions of connecting, writing and reading
 * reach its caller.
 */
#include "support/sign_in.h"

#include <utility>  // before Asio, whose coroutine header needs std::exchange
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

namespace brakmoor::bench {

std::string SignInBody(const std::string& customId) {
  return nlohmann::json{{"customId", customId}, {"createAccount", true}}.dump();
}

std::string TicketOf(const std::string& answerBody) {
  const auto answer = nlohmann::json::parse(answerBody, nullptr, false);
  // With exceptions off, malformed JSON parses to a discarded value, which is no object and so
  // ends here too. The contains test must come before the lookup: operator[] on a const object
  // requires the key to exist.
  if (!answer.is_object() || !answer.contains("sessionTicket") || !answer["sessionTicket"].is_string()) return {};
  return answer["sessionTicket"].get<std::string>();
}

std::vector<std::string> SignInGuests(std::uint16_t port, const std::string& prefix, int count, std::string* error) {
  namespace beast = boost::beast;
  namespace http = beast::http;
  namespace net = boost::asio;
  std::vector<std::string> tickets;
  try {
    net::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
    stream.socket().set_option(net::ip::tcp::no_delay(true));
    // Shared by all the reads: one read may take in bytes past the end of its answer, and those
    // belong to the next.
    beast::flat_buffer buffer;
    for (int i = 0; i < count; ++i) {
      http::request<http::string_body> req{http::verb::post, kSignInPath, 11};
      req.set(http::field::host, "127.0.0.1");
      req.set(http::field::content_type, "application/json");
      req.keep_alive(true);
      req.body() = SignInBody(prefix + std::to_string(i));
      // Sets Content-Length from the body, so it must follow the body's assignment.
      req.prepare_payload();
      http::write(stream, req);
      http::response<http::string_body> res;
      http::read(stream, buffer, res);
      std::string ticket = res.result_int() == 200 ? TicketOf(res.body()) : std::string();
      // A 200 answer without a ticket is a failure as well.
      if (ticket.empty()) {
        *error = "sign-in " + std::to_string(i) + " answered " + std::to_string(res.result_int()) + ": " + res.body();
        return tickets;
      }
      tickets.push_back(std::move(ticket));
    }
  } catch (const std::exception& e) {
    *error = e.what();
  }
  return tickets;
}

struct BackendLine::Impl {
  boost::asio::io_context io;
  // Built from io, so io must be declared first; it is then also destroyed last.
  boost::beast::tcp_stream stream{io};
  boost::beast::flat_buffer buffer;
};

BackendLine::BackendLine(std::uint16_t port) : impl_(std::make_unique<Impl>()) {
  namespace net = boost::asio;
  impl_->stream.connect(net::ip::tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
  impl_->stream.socket().set_option(net::ip::tcp::no_delay(true));
}

// Defined here because unique_ptr can delete Impl only where that type is complete.
BackendLine::~BackendLine() = default;

std::pair<int, std::string> BackendLine::Post(const std::string& path, const std::string& body,
                                              const std::string& ticket) {
  namespace http = boost::beast::http;
  http::request<http::string_body> req{http::verb::post, path, 11};
  req.set(http::field::host, "127.0.0.1");
  req.set(http::field::content_type, "application/json");
  if (!ticket.empty()) req.set(http::field::authorization, "Bearer " + ticket);
  req.keep_alive(true);
  req.body() = body;
  req.prepare_payload();
  http::write(impl_->stream, req);
  http::response<http::string_body> res;
  http::read(impl_->stream, impl_->buffer, res);
  // Any status is handed back, errors included; the caller has to check it.
  return {res.result_int(), res.body()};
}

}  // namespace brakmoor::bench
