/*
 * Both limiters work out what has lapsed from the time passed in, under their own mutex, so no
 * timer runs. Take decides and charges in one step; WaitFor only asks, and an account counts once
 * Made is called.
 */
#include "services/backend/server/request_limits.h"

#include <cmath>

namespace brakmoor::server {

int RateLimiter::Take(std::string_view key, SteadyClock::time_point now) {
  if (rate_ <= 0) return 0;
  std::lock_guard lock(mutex_);
  if (buckets_.size() >= sweepAt_) Sweep(now);
  // A new bucket starts full, and burst_ is at least 1, so a key's first request passes.
  auto [it, added] = buckets_.try_emplace(std::string(key), Bucket{burst_, now});
  Bucket& b = it->second;
  if (!added) {
    b.tokens = std::min(burst_, b.tokens + std::chrono::duration<double>(now - b.last).count() * rate_);
    b.last = now;
  }
  if (b.tokens >= 1) {
    b.tokens -= 1;
    return 0;
  }
  // Rounded up so a refusal never returns 0: at rate 0.5 with 0.25 tokens, 1.5 becomes 2.
  return static_cast<int>(std::ceil((1 - b.tokens) / rate_));
}

// Buckets that would be full again hold nothing worth keeping.
void RateLimiter::Sweep(SteadyClock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) {
    const Bucket& b = entry.second;
    return b.tokens + std::chrono::duration<double>(now - b.last).count() * rate_ >= burst_;
  });
  // Waiting for the table to double spreads the cost of full scans: 3000 left gives 6000, 1000
  // gives 4096.
  sweepAt_ = std::max<std::size_t>(4096, buckets_.size() * 2);
}

void AccountLimiter::Expire(std::deque<SteadyClock::time_point>& times, SteadyClock::time_point now) {
  while (!times.empty() && now - times.front() >= std::chrono::hours(1)) times.pop_front();
}

int AccountLimiter::WaitFor(const std::string& address, SteadyClock::time_point now) {
  if (perHour_ <= 0) return 0;
  std::lock_guard lock(mutex_);
  auto it = made_.find(address);
  if (it == made_.end()) return 0;
  Expire(it->second, now);
  if (it->second.size() < static_cast<std::size_t>(perHour_)) return 0;
  // Made appends, so the front is oldest: if made 50 minutes ago, the wait is 600 seconds.
  const auto wait = std::chrono::hours(1) - (now - it->second.front());
  return static_cast<int>(std::chrono::ceil<std::chrono::seconds>(wait).count());
}

void AccountLimiter::Made(const std::string& address, SteadyClock::time_point now) {
  if (perHour_ <= 0) return;
  std::lock_guard lock(mutex_);
  if (made_.size() > 65536)
    for (auto it = made_.begin(); it != made_.end();) {
      Expire(it->second, now);
      it = it->second.empty() ? made_.erase(it) : std::next(it);
    }
  made_[address].push_back(now);
}

}  // namespace brakmoor::server
