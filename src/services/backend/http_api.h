#pragma once
// The backend's HTTP API, shared by the server and the network client: one POST endpoint per
// operation with a JSON object body, the session ticket in the `Authorization: Bearer` header,
// and answers as JSON (a result with status 200, or an error object with the core's code,
// message and report). Request bodies are untrusted: DecodeRequest checks every member
// before anything reaches the core, and the core then checks the values as it always does.
//
// A server function's argument travels as JSON text (`argument`), exactly as the core takes
// it, so a duplicate member or an oversized argument is refused by the core with the same
// error as in the embedded backend.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/clients/backend_client.h"

namespace brakmoor::backend::api {

enum class Operation {
  SignInByCustomIdentifier,
  SignInByGoogle,
  SignInByFacebook,
  ReadPlayerStatistics,
  CallServerFunction,
  ReadLeaderboard,
  ReadFriendList,
  AddFriend,
  UpdateDisplayName,
  GetOtherPlayerStatistics,
  IssueStandInCredential,  // the sign-in stand-ins: a Google code or a Facebook token
  OperatorReport,          // the operator's tools: players, a player's statistics or events
  LocateServices,          // where this backend's room and chat services are
  IssueStandInReceipt,     // the purchase store's stand-in: a receipt for a product
};

struct Endpoint {
  Operation operation;
  std::string_view path;
  std::string_view name;  // the operation's name in error reports
  bool signIn;            // carries no ticket; counts against the accounts of an address
};

std::span<const Endpoint> Endpoints();
const Endpoint* FindEndpoint(std::string_view path);
const Endpoint& EndpointOf(Operation operation);

inline constexpr std::string_view kHealthPath = "/health";
inline constexpr std::string_view kTicketScheme = "Bearer ";

// One decoded request; only the members of its operation are set.
struct Request {
  Operation operation = Operation::ReadPlayerStatistics;
  std::string credential;  // custom identifier, Google code or Facebook token
  bool createAccount = false;
  std::string functionName;
  std::string argument;  // a server function's argument object, as JSON text
  bool recordEvent = false;
  LeaderboardRequest leaderboard;
  FriendListRequest friends;
  AddFriendRequest addFriend;
  std::string displayName;
  std::string playerId;  // GetOtherPlayerStatistics
  std::string provider;  // IssueStandInCredential: "google" or "facebook"
  std::string account;   // IssueStandInCredential
  std::string command;   // OperatorReport: "players", "stats" or "events" (with playerId)
  std::string productId;  // IssueStandInReceipt
};

// Decodes the body of a request to `path`; an InvalidRequest error when the body is not a
// JSON object of exactly the operation's members with the right types (duplicate members
// included), or when `path` names no endpoint.
std::variant<Request, BackendError> DecodeRequest(std::string_view path, std::string_view body);
// The body the network client sends (the inverse of DecodeRequest).
std::string EncodeRequest(const Request& request);

// An error as the core builds it: "<operation> failed (<code>): <message>".
BackendError MakeError(BackendErrorCode code, std::string_view operation, std::string message);
std::string EncodeError(const BackendError& error);
// The error carried by an answer with a status other than 200; a clear ServiceUnavailable
// error when the body is not one.
BackendError DecodeError(std::string_view operation, unsigned status, std::string_view body);

// Results, as JSON text and back. Decoding a malformed answer throws std::exception.
struct LoginAnswer {
  std::string sessionTicket;
  LoginResult login;
};
std::string EncodeLogin(const LoginAnswer& answer);
LoginAnswer DecodeLogin(std::string_view body);
std::string EncodeResult(const StatisticsResult& result);
std::string EncodeResult(const ServerFunctionResult& result);
std::string EncodeResult(const LeaderboardResult& result);
std::string EncodeResult(const FriendListResult& result);
std::string EncodeResult(const AddFriendResult& result);
std::string EncodeResult(const UpdateDisplayNameResult& result);
template <class T>
T DecodeResult(std::string_view body);
std::string EncodeCredential(const std::string& credential);
std::string EncodeReceipt(const std::string& receipt);
std::string DecodeReceipt(std::string_view body);

// Where a client finds the room and chat services that go with this backend. An empty host
// is the host the client reached the backend on.
struct ServiceAddress {
  std::string host;
  std::uint16_t port = 0;
};
struct ServiceAddresses {
  ServiceAddress rooms{"", 7451};
  ServiceAddress chat{"", 7452};
};
std::string EncodeServiceAddresses(const ServiceAddresses& addresses);
// Throws std::exception when the answer is not one (a port outside 1 to 65535, a host that
// is not a plain host name or address).
ServiceAddresses DecodeServiceAddresses(std::string_view body);
std::string DecodeCredential(std::string_view body);

}  // namespace brakmoor::backend::api
