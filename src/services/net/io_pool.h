#pragma once
// The network threads: one event loop per thread, each connection kept on one of them (in
// turn), so the threads share nothing while they serve. The first loop also carries the
// process's own work (signals, timers, accepting).

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <memory>
#include <thread>
#include <vector>

namespace brakmoor::server {

class IoPool {
 public:
  explicit IoPool(int threads) {
    for (int i = 0; i < (threads < 1 ? 1 : threads); ++i)
      loops_.push_back(std::make_unique<boost::asio::io_context>(1));
  }
  boost::asio::io_context& first() { return *loops_[0]; }
  // The loop for the next connection.
  boost::asio::io_context& Next() { return *loops_[next_++ % loops_.size()]; }
  // Runs every loop, the first on the calling thread, until Stop.
  void Run() {
    std::vector<std::thread> threads;
    std::vector<boost::asio::executor_work_guard<boost::asio::io_context::executor_type>> busy;
    for (auto& l : loops_) busy.push_back(boost::asio::make_work_guard(*l));
    for (std::size_t i = 1; i < loops_.size(); ++i) threads.emplace_back([this, i] { loops_[i]->run(); });
    loops_[0]->run();
    for (auto& t : threads) t.join();
  }
  void Stop() {
    for (auto& l : loops_) l->stop();
  }

 private:
  std::vector<std::unique_ptr<boost::asio::io_context>> loops_;
  std::atomic<std::size_t> next_{0};
};

}  // namespace brakmoor::server
