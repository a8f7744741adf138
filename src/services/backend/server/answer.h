#pragma once
// One answer of the server to one HTTP request, and how the core's outcomes and errors become
// answers: the result as JSON with status 200, or the error object with its code's status.

#include <string>

#include "services/backend/backend_core.h"
#include "services/backend/error_codes.h"
#include "services/backend/http_api.h"

namespace brakmoor::server {

struct Answer {
  unsigned status = 200;
  std::string body;            // JSON
  int retryAfterSeconds = 0;   // sent as Retry-After when set
};

inline unsigned ErrorStatus(const BackendError& error) { return backend::ErrorCodeOf(error.code).httpStatus; }

template <class T>
Answer AnswerOf(const backend::Outcome<T>& outcome) {
  if (!outcome.ok()) return Answer{ErrorStatus(outcome.error()), backend::api::EncodeError(outcome.error())};
  return Answer{200, backend::api::EncodeResult(outcome.value())};
}

}  // namespace brakmoor::server
