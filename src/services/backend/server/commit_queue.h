#pragma once
// The database thread: requests wait in a bounded queue and run one after the other on the
// backend core. Server function calls that follow each other in the queue are committed in
// one transaction (group commit), and each is answered only after that commit, so an
// acknowledged write is in the database's log. Their answers are encoded and handed to
// their connections on the network loops of those connections (one hand-over per loop and
// batch), so the database thread goes straight on to the next batch. A full queue refuses
// new requests at once instead of letting their wait grow.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "services/backend/backend_core.h"
#include "services/backend/http_api.h"
#include "services/backend/server/answer.h"

namespace boost::asio {
class io_context;
}

namespace brakmoor::server {

// The network loop a connection lives on.
using NetworkLoop = boost::asio::io_context;

struct Job {
  backend::api::Request request;
  std::string ticket;
  std::string address;
  NetworkLoop* loop = nullptr;  // the connection's loop
  // Called once: on `loop` for a server function call, else on the database thread.
  std::function<void(Answer)> done;
};

class CommitQueue {
 public:
  // Runs every job that is not a server function call.
  using Runner = std::function<Answer(const Job&)>;
  // Runs a piece of work on a network loop.
  using Deliver = std::function<void(NetworkLoop&, std::function<void()>)>;
  CommitQueue(std::shared_ptr<backend::Backend> core, Runner runner, Deliver deliver, std::size_t capacity,
              std::size_t maxBatch);
  ~CommitQueue();

  // False (and nothing queued) when the queue is full or stopping.
  bool Submit(Job job);
  // Runs what is queued, then ends the thread.
  void Stop();

  struct Stats {
    std::uint64_t batches = 0, calls = 0, largestBatch = 0;
  };
  Stats stats() const;
  std::size_t depth() const;  // requests waiting now
  std::size_t capacity() const { return capacity_; }

 private:
  void Loop();
  void Flush(std::vector<Job>& calls);

  std::shared_ptr<backend::Backend> core_;
  Runner runner_;
  Deliver deliver_;
  std::size_t capacity_, maxBatch_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Job> queue_;
  bool stopping_ = false;
  Stats stats_;
  std::thread thread_;
};

}  // namespace brakmoor::server
