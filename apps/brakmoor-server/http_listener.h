#pragma once
// The backend's HTTP listener on Asio: many keep-alive connections served by a few threads,
// TLS when a certificate is given. Each connection reads one request at a time; a request
// must arrive whole within the request timeout from its first byte, a connection without a
// request is closed after the idle timeout, bodies and headers over their caps are refused
// before they are parsed, and connections past the cap are answered 503 and closed.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <string>

#include "backend_service.h"
#include "io_pool.h"
#include "listener.h"
#include "server_log.h"
#include "server_settings.h"

namespace brakmoor::server {

struct HttpOptions {
  boost::asio::ip::tcp::endpoint endpoint;
  std::string tlsCert, tlsKey;  // both empty: plain HTTP
  Limits limits;
};

class HttpListener final : public Listener {
 public:
  HttpListener(IoPool& io, HttpOptions options, BackendService& service, ServerLog& log);
  ~HttpListener() override;
  // Binds and listens; false (and why) when the address or the certificate cannot be used.
  bool Open(std::string* error);
  boost::asio::ip::tcp::endpoint local() const;

  void Start() override;
  void BeginStop() override;
  bool Idle() const override;
  std::string Describe() const override;

  struct Shared;  // what the connections share with the listener

 private:
  std::shared_ptr<Shared> shared_;
};

// "HOST:PORT" (IPv6 as "[::1]:7450"); none when it is not one.
std::optional<boost::asio::ip::tcp::endpoint> ParseEndpoint(const std::string& text, std::string* error);

}  // namespace brakmoor::server
