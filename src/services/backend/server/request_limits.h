#pragma once
// Request rates and account creation per key (a client address or a session ticket): a
// token bucket per key that refills at `rate` a second up to `burst`, and a count of the
// accounts an address made in the last hour. Safe from any thread. The tables forget keys
// that have been quiet, so they stay small under a flood of new addresses or tickets.

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace brakmoor::server {

using SteadyClock = std::chrono::steady_clock;

class RateLimiter {
 public:
  RateLimiter(double rate, double burst) : rate_(rate), burst_(burst < 1 ? 1 : burst) {}
  // 0 when the request may go ahead (and takes a token); otherwise the whole seconds after
  // which it would.
  int Take(std::string_view key, SteadyClock::time_point now = SteadyClock::now());
  bool enabled() const { return rate_ > 0; }

 private:
  struct Bucket {
    double tokens;
    SteadyClock::time_point last;
  };
  void Sweep(SteadyClock::time_point now);

  double rate_, burst_;
  std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
  std::size_t sweepAt_ = 4096;
};

class AccountLimiter {
 public:
  explicit AccountLimiter(int perHour) : perHour_(perHour) {}
  // Seconds until `address` may make another account; 0 when it may now.
  int WaitFor(const std::string& address, SteadyClock::time_point now = SteadyClock::now());
  void Made(const std::string& address, SteadyClock::time_point now = SteadyClock::now());

 private:
  void Expire(std::deque<SteadyClock::time_point>& times, SteadyClock::time_point now);

  int perHour_;
  std::mutex mutex_;
  std::unordered_map<std::string, std::deque<SteadyClock::time_point>> made_;
};

}  // namespace brakmoor::server
