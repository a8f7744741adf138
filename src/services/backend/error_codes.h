/*
 * Keeps the mapping between error codes, their names and HTTP statuses in one table, with a linear
 * lookup in each direction. Names identify a code uniquely but statuses do not: 404 belongs to
 * four rows, so a receiver has to go by the name.
 */
#pragma once
// The backend's error codes by name, with the HTTP status each one answers with over the
// network: one table for the core's reports, the server and the network client.

#include <optional>
#include <string_view>

#include "platform/clients/backend_client.h"

namespace brakmoor::backend {

struct ErrorCodeRow {
  BackendErrorCode code;
  std::string_view name;
  unsigned httpStatus;
};

// ServiceUnavailable must stay last, because ErrorCodeOf falls back to the final row.
inline constexpr ErrorCodeRow kErrorCodes[] = {
    {BackendErrorCode::NotSignedIn, "NotSignedIn", 401},
    {BackendErrorCode::InvalidRequest, "InvalidRequest", 400},
    {BackendErrorCode::UnknownFunction, "UnknownFunction", 404},
    {BackendErrorCode::RequestTooLarge, "RequestTooLarge", 413},
    {BackendErrorCode::UnknownStatistic, "UnknownStatistic", 404},
    {BackendErrorCode::AccountNotFound, "AccountNotFound", 404},
    {BackendErrorCode::PlayerNotFound, "PlayerNotFound", 404},
    {BackendErrorCode::InvalidCredentials, "InvalidCredentials", 403},
    {BackendErrorCode::ExpiredCredentials, "ExpiredCredentials", 403},
    {BackendErrorCode::ReusedCredentials, "ReusedCredentials", 403},
    {BackendErrorCode::NameNotAvailable, "NameNotAvailable", 409},
    {BackendErrorCode::InvalidName, "InvalidName", 400},
    {BackendErrorCode::AlreadyFriends, "AlreadyFriends", 409},
    {BackendErrorCode::CannotAddSelf, "CannotAddSelf", 400},
    {BackendErrorCode::LimitReached, "LimitReached", 429},
    {BackendErrorCode::ServiceUnavailable, "ServiceUnavailable", 503},
};

// Always returns a row with static lifetime. A code missing from the table is answered as
// ServiceUnavailable with 503.
inline const ErrorCodeRow& ErrorCodeOf(BackendErrorCode code) {
  for (const auto& row : kErrorCodes)
    if (row.code == code) return row;
  return kErrorCodes[std::size(kErrorCodes) - 1];
}

// The match is exact and case-sensitive. An unknown name gives nullopt instead of a fallback, so
// the caller can tell that the code was not understood.
inline std::optional<BackendErrorCode> ErrorCodeByName(std::string_view name) {
  for (const auto& row : kErrorCodes)
    if (row.name == name) return row.code;
  return std::nullopt;
}

}  // namespace brakmoor::backend
