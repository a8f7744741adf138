#pragma once
// The server's metrics, for a Prometheus scraper: counters and latency histograms that the
// services move as they work, and figures read when the metrics are asked for (queue depth,
// commits, chat users, the process's CPU time, memory and open files). One registry per
// process; every service adds its few lines through the calls below, from any thread.

#include <prometheus/counter.h>
#include <prometheus/family.h>
#include <prometheus/histogram.h>
#include <prometheus/registry.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace brakmoor::server {

class ServerMetrics {
 public:
  ServerMetrics();
  ~ServerMetrics();
  ServerMetrics(const ServerMetrics&) = delete;
  ServerMetrics& operator=(const ServerMetrics&) = delete;

  // One answered HTTP request: its endpoint's name (a fixed set, never the raw path), the
  // status and how long it took from its arrival to its answer.
  void Request(std::string_view endpoint, unsigned status, double seconds);
  // A request or player refused under a limit or check (`service`: "backend", "rooms", "chat").
  void Refusal(std::string_view service, std::string_view kind);
  // A member or peer the service put out, and why.
  void Disconnect(std::string_view service, std::string_view cause);
  // The database refused a write (the kind of fault: "disk full", ...).
  void DatabaseError(std::string_view kind);

  // A figure read at every scrape; `counter` marks one that only grows.
  struct Reading {
    std::string name, help;
    bool counter = false;
    std::function<double()> read;
  };
  void AddReading(Reading reading);

  // Everything in the Prometheus text format.
  std::string Text() const;

 private:
  class Readings;
  std::shared_ptr<prometheus::Registry> registry_;
  std::shared_ptr<Readings> readings_;
  prometheus::Family<prometheus::Counter>& requests_;
  prometheus::Family<prometheus::Histogram>& latency_;
  prometheus::Family<prometheus::Counter>& refusals_;
  prometheus::Family<prometheus::Counter>& disconnects_;
  prometheus::Family<prometheus::Counter>& databaseErrors_;
};

}  // namespace brakmoor::server
