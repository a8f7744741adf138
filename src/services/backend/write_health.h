#pragma once
// Whether the database takes writes: what the last write or write probe met. A fault is what
// the storage itself refuses (a read-only folder or file, a full disk, an input/output error,
// a damaged file, a database server that does not answer); a refused request (a taken name, a busy database) is none. Safe from any
// thread: the database thread records, the server's health answer reads.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace brakmoor::backend {

enum class WriteFault { None, ReadOnly, DiskFull, InputOutput, Damaged, Unreachable };

// "read-only", "disk full", "input/output error", "damaged", "unreachable"; "none".
std::string_view WriteFaultName(WriteFault fault);
// The fault an SQLite result code (primary or extended) stands for.
WriteFault WriteFaultOf(int sqliteCode);

class WriteHealth {
 public:
  struct State {
    WriteFault fault = WriteFault::None;
    std::string detail;  // the database's message for the fault
  };
  // Told the first time each kind of fault happens, and (with WriteFault::None) when writes
  // work again after a fault it was told of; called on the recording thread, no lock held.
  using Listener = std::function<void(WriteFault fault, const std::string& detail)>;

  State state() const;
  WriteFault fault() const { return fault_.load(std::memory_order_relaxed); }
  void SetListener(Listener listener);
  void Wrote();
  void Failed(WriteFault fault, std::string detail);

 private:
  mutable std::mutex mutex_;
  State state_;
  std::atomic<WriteFault> fault_{WriteFault::None};  // state_.fault, read without the lock
  unsigned toldKinds_ = 0;  // a bit per WriteFault
  bool toldCurrent_ = false;
  Listener listener_;
};

}  // namespace brakmoor::backend
