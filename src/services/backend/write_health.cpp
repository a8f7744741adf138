/*
 * Sorts SQLite result codes into kinds of storage fault and keeps the latest fault under a mutex,
 * with an atomic copy beside it, telling a listener of new kinds and of recovery.
 */
#include "services/backend/write_health.h"

#include <sqlite3.h>

namespace brakmoor::backend {

std::string_view WriteFaultName(WriteFault fault) {
  switch (fault) {
    case WriteFault::None: return "none";
    case WriteFault::ReadOnly: return "read-only";
    case WriteFault::DiskFull: return "disk full";
    case WriteFault::InputOutput: return "input/output error";
    case WriteFault::Damaged: return "damaged";
    case WriteFault::Unreachable: return "unreachable";
  }
  return "none";
}

WriteFault WriteFaultOf(int sqliteCode) {
  // The low byte of an extended code is its primary code: SQLITE_IOERR_READ, 266, gives 266 & 0xff
  // = 10, which is SQLITE_IOERR.
  switch (sqliteCode & 0xff) {
    case SQLITE_READONLY:
    case SQLITE_PERM:
      return WriteFault::ReadOnly;
    case SQLITE_FULL:
      return WriteFault::DiskFull;
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
      return WriteFault::InputOutput;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
      return WriteFault::Damaged;
    default:
      return WriteFault::None;
  }
}

WriteHealth::State WriteHealth::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void WriteHealth::SetListener(Listener listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

void WriteHealth::Wrote() {
  // The listener is copied under the lock and called after its release, so it may call state()
  // without deadlock.
  Listener tell;
  {
    std::lock_guard lock(mutex_);
    if (state_.fault == WriteFault::None) return;
    if (toldCurrent_) tell = listener_;
    state_ = {};
    fault_ = WriteFault::None;
    toldCurrent_ = false;
  }
  if (tell) tell(WriteFault::None, {});
}

void WriteHealth::Failed(WriteFault fault, std::string detail) {
  if (fault == WriteFault::None) return;
  Listener tell;
  {
    std::lock_guard lock(mutex_);
    const unsigned bit = 1u << static_cast<unsigned>(fault);
    // ReadOnly is 1, so its bit is 1u << 1 = 2. Wrote() leaves toldKinds_ as it is, so a second
    // read-only spell is not told again.
    if (!(toldKinds_ & bit)) {
      toldKinds_ |= bit;
      toldCurrent_ = true;
      tell = listener_;
    }
    state_ = {fault, detail};
    fault_ = fault;
  }
  if (tell) tell(fault, detail);
}

}  // namespace brakmoor::backend
