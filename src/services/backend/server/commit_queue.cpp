/*
 * Moves requests from many threads onto one database thread. Submit and Stop change the shared
 * queue under the mutex and wake the thread; Loop takes a batch out under the lock and runs it
 * without the lock, so submitters do not wait for a commit. Runs of server function calls gather
 * in `calls` and go through Flush, other jobs through the runner. Stop lets the queue drain before
 * it joins.
 */
#include "services/backend/server/commit_queue.h"

#include <pthread.h>

#include <algorithm>

namespace brakmoor::server {

CommitQueue::CommitQueue(std::shared_ptr<backend::Backend> core, Runner runner, Deliver deliver, std::size_t capacity,
                         std::size_t maxBatch)
    : core_(std::move(core)),
      runner_(std::move(runner)),
      deliver_(std::move(deliver)),
      capacity_(capacity),
      maxBatch_(maxBatch < 1 ? 1 : maxBatch) {
  thread_ = std::thread([this] {
    pthread_setname_np(pthread_self(), "brakmoor-db");
    Loop();
  });
}

CommitQueue::~CommitQueue() { Stop(); }

// On false the job is dropped without its `done` being called, so the caller has to answer. Jobs
// already taken into a running batch no longer count towards the capacity.
bool CommitQueue::Submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_ || queue_.size() >= capacity_) return false;
    queue_.push_back(std::move(job));
  }
  wake_.notify_one();
  return true;
}

// A second call finds nothing to join, so the destructor may follow an explicit Stop. It must not
// run on the database thread, which would wait for itself.
void CommitQueue::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

CommitQueue::Stats CommitQueue::stats() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

std::size_t CommitQueue::depth() const {
  std::lock_guard lock(mutex_);
  return queue_.size();
}

void CommitQueue::Loop() {
  std::vector<Job> taken, calls;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;  // stopping, and everything queued has run
      // Everything waiting now, up to a batch: the longer a commit takes, the more the next
      // one carries.
      while (!queue_.empty() && taken.size() < maxBatch_) {
        taken.push_back(std::move(queue_.front()));
        queue_.pop_front();
      }
    }
    // With calls A and B, a sign-in C and a call D taken together, A and B go in one batch, then C
    // runs, then D goes in a second.
    for (Job& job : taken) {
      if (job.request.operation == backend::api::Operation::CallServerFunction) {
        calls.push_back(std::move(job));
        continue;
      }
      Flush(calls);  // requests keep their order
      job.done(runner_(job));
    }
    Flush(calls);
    taken.clear();
  }
}

void CommitQueue::Flush(std::vector<Job>& calls) {
  if (calls.empty()) return;
  std::vector<backend::FunctionCall> batch;
  batch.reserve(calls.size());
  for (Job& j : calls)
    batch.push_back({std::move(j.ticket), std::move(j.request.functionName), std::move(j.request.argument),
                     j.request.recordEvent});
  // outcomes[i] answers calls[i]. Only data of the request and the ticket were moved out above;
  // `loop` and `done` are still needed below.
  auto outcomes = core_->ExecuteFunctions(batch);
  {
    std::lock_guard lock(mutex_);
    ++stats_.batches;
    stats_.calls += calls.size();
    stats_.largestBatch = std::max<std::uint64_t>(stats_.largestBatch, calls.size());
  }
  // Committed: each loop gets its connections' answers in one piece of work, and encodes
  // and sends them itself.
  using Reply = std::pair<std::function<void(Answer)>, backend::Outcome<ServerFunctionResult>>;
  std::vector<std::pair<NetworkLoop*, std::vector<Reply>>> shares;  // as many as there are loops
  for (std::size_t i = 0; i < calls.size(); ++i) {
    auto share = std::find_if(shares.begin(), shares.end(), [&](const auto& s) { return s.first == calls[i].loop; });
    if (share == shares.end()) share = shares.insert(shares.end(), {calls[i].loop, {}});
    share->second.emplace_back(std::move(calls[i].done), std::move(outcomes[i]));
  }
  for (auto& [loop, replies] : shares) {
    auto work = [replies = std::move(replies)] {
      for (const auto& [done, outcome] : replies) done(AnswerOf(outcome));
    };
    if (loop)
      deliver_(*loop, std::move(work));
    else
      work();
  }
  calls.clear();
}

}  // namespace brakmoor::server
