#pragma once
// The metrics' own HTTP listener (`--metrics-listen`, loopback by default), apart from the
// public port: GET /metrics answers the metrics in the Prometheus text format; anything else
// is answered 404 (or 405), and every connection closes after its one answer.

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <atomic>
#include <memory>
#include <string>

#include "services/net/listener.h"
#include "services/net/metrics.h"

namespace brakmoor::server {

class MetricsListener : public Listener {
 public:
  MetricsListener(boost::asio::io_context& loop, boost::asio::ip::tcp::endpoint at, const ServerMetrics& metrics);
  ~MetricsListener() override;
  // False (and why) when the address cannot be bound.
  bool Open(std::string* error);
  void Start() override;
  void BeginStop() override;
  bool Idle() const override { return true; }  // a scrape in flight may be cut short
  std::string Describe() const override;
  boost::asio::ip::tcp::endpoint local() const;

 private:
  void Accept();
  boost::asio::io_context& loop_;
  boost::asio::ip::tcp::endpoint at_;
  const ServerMetrics& metrics_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::atomic<bool> stopping_{false};
};

}  // namespace brakmoor::server
