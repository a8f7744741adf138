#pragma once
// The backend's HTTP listener on Asio: many keep-alive connections served by a few threads,
// TLS when a certificate is given. Each connection reads one request at a time; a new
// connection must send its request line within the request-line timeout, a request must
// arrive whole within the request timeout from its first byte, a connection without a
// request is closed after the idle timeout, and bodies and headers over their caps are
// refused before they are parsed. One address (an IPv6 /64) holds at most its share of the
// connections; past it, and past the cap when no connection can make room, a connection is
// answered 503 and closed. At the cap, a new connection takes the place of the longest
// waiting one that has carried no live session: players' kept connections keep their slots,
// and a flood of silent connections cannot lock them out. Plain HTTP on the TLS port is
// answered 400. Behind a load balancer, a connection from a trusted address may begin with a
// PROXY header (version 2) naming the client, which the limits and the log then see; the
// per-address cap is counted once the header is read. A PROXY header from any other peer, or
// one that is malformed or not whole within the request-line timeout, closes the connection.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>
#include <string>

#include "services/backend/server/backend_service.h"
#include "services/net/io_pool.h"
#include "services/net/listener.h"
#include "services/net/proxy_header.h"
#include "services/net/server_log.h"
#include "services/net/server_settings.h"

namespace brakmoor::server {

struct HttpOptions {
  boost::asio::ip::tcp::endpoint endpoint;
  std::string tlsCert, tlsKey;  // both empty: plain HTTP
  Limits limits;
  std::vector<AddressRange> trustedProxies;  // peers whose PROXY header is believed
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

// What connections are counted under for the per-address cap: an IPv4 address (also one
// mapped into IPv6) as itself, an IPv6 address by its /64 (one subscriber's network).
std::string AddressKey(const boost::asio::ip::address& address);

// "HOST:PORT" (IPv6 as "[::1]:7450"); none when it is not one.
std::optional<boost::asio::ip::tcp::endpoint> ParseEndpoint(const std::string& text, std::string* error);

}  // namespace brakmoor::server
