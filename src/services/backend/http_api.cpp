/*
 * Translates the backend's requests, results and errors to and from the JSON bodies exchanged over
 * HTTP. A sender uses EncodeRequest, and DecodeRequest finds the operation by path, parses the
 * body strictly and returns either a filled Request or a ready error. Answers go back through the
 * EncodeResult family or EncodeError, and are read by the matching decoders. Request decoding and
 * DecodeError report bad input as values, while the decoders of successful answers throw on
 * malformed JSON or missing members, so their callers must catch. The member names on the two
 * sides must be changed together.
 */
#include "services/backend/http_api.h"

#include <cctype>
#include <limits>
#include <stdexcept>
#include <nlohmann/json.hpp>
#include <vector>

#include "services/backend/error_codes.h"

namespace brakmoor::backend::api {
namespace {

using nlohmann::json;

// Each operation has one row, giving its path and the name that starts its error reports. The
// first row doubles as the fallback of EndpointOf.
constexpr Endpoint kEndpoints[] = {
    {Operation::SignInByCustomIdentifier, "/v1/login/custom", "SignInByCustomIdentifier", true},
    {Operation::SignInByGoogle, "/v1/login/google", "SignInByGoogle", true},
    {Operation::SignInByFacebook, "/v1/login/facebook", "SignInByFacebook", true},
    {Operation::ReadPlayerStatistics, "/v1/statistics", "ReadPlayerStatistics", false},
    {Operation::CallServerFunction, "/v1/function", "CallServerFunction", false},
    {Operation::ReadLeaderboard, "/v1/leaderboard", "ReadLeaderboard", false},
    {Operation::ReadFriendList, "/v1/friends", "ReadFriendList", false},
    {Operation::AddFriend, "/v1/friends/add", "AddFriend", false},
    {Operation::UpdateDisplayName, "/v1/display-name", "UpdateDisplayName", false},
    {Operation::GetOtherPlayerStatistics, "/v1/players/statistics", "GetOtherPlayerStatistics", false},
    {Operation::IssueStandInCredential, "/v1/stand-in/credential", "IssueStandInCredential", true},
    {Operation::OperatorReport, "/v1/operator/report", "OperatorReport", false},
    {Operation::LocateServices, "/v1/services", "LocateServices", false},
    {Operation::IssueStandInReceipt, "/v1/stand-in/receipt", "IssueStandInReceipt", false},
};

// Used in both directions: DecodeRequest looks up the kind by name, and EncodeRequest looks up the
// name by kind.
constexpr std::pair<FriendIdKind, std::string_view> kFriendKinds[] = {
    {FriendIdKind::PlayerId, "playerId"},
    {FriendIdKind::Username, "username"},
    {FriendIdKind::Email, "email"},
    {FriendIdKind::DisplayName, "displayName"},
};

// Nesting deeper than any request needs is refused before parsing, so a hostile body
// cannot make the parser or the value's destruction go deep.
constexpr int kMaxDepth = 8;

// Scans the text without parsing it. Eight nested brackets pass and the ninth opening one is
// refused. Malformed text may pass here and is left for the parser to reject.
bool TooDeep(std::string_view text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    // Brackets inside strings are not nesting, so strings are skipped. The escape flag keeps a
    // quote written as \" from ending the string too early.
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      if (++depth > kMaxDepth) return true;
    } else if (c == '}' || c == ']') {
      --depth;
    }
  }
  return false;
}

// Parses JSON, refusing a duplicate member in any object (a plain parse keeps the last one
// and hides what the sender wrote).
std::optional<json> ParseStrict(std::string_view text) {
  if (TooDeep(text)) return std::nullopt;
  // One list of names per object that is still open, innermost last. This lets {"a":1,"b":{"a":2}}
  // pass, since the two names sit in different objects, while {"a":1,"a":2} is refused.
  std::vector<std::vector<std::string>> keys;
  bool duplicate = false;
  json::parser_callback_t check = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) {
      keys.emplace_back();
    } else if (event == json::parse_event_t::object_end) {
      if (!keys.empty()) keys.pop_back();
    } else if (event == json::parse_event_t::key && !keys.empty()) {
      const auto& k = parsed.get_ref<const std::string&>();
      for (const auto& seen : keys.back())
        if (seen == k) duplicate = true;
      keys.back().push_back(k);
    }
    // Returning true keeps every value. A duplicate is only noted, and the whole document is
    // refused after the parse.
    return true;
  };
  // With exceptions switched off, a syntax error gives a discarded value, which the next line
  // turns into nullopt.
  json doc = json::parse(text.begin(), text.end(), check, false);
  if (doc.is_discarded() || duplicate) return std::nullopt;
  return doc;
}

// Writes compact JSON and puts a replacement character in place of invalid UTF-8, where the
// default handler would throw.
std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

// Gives text from the sender as a JSON string, so quotes and control characters in it appear
// escaped inside an error message.
std::string Quoted(std::string_view s) { return Dump(json(std::string(s))); }

// Reads the members of one request object; remembers the first problem.
class Members {
 public:
  // Keeps a reference to the document and a view of the operation name, so both must outlive this
  // object. The document must be a JSON object.
  Members(const json& doc, std::string_view operation) : doc_(doc), operation_(operation) {}

  // When the member is absent or of the wrong type, out keeps its value, so a default can be set
  // before the call. A JSON null is not a string and is refused.
  void String(const char* name, std::string& out, bool required = true) {
    const json* v = Find(name, required);
    if (!v) return;
    if (!v->is_string()) return Fail(std::string("the member \"") + name + "\" must be a string");
    out = v->get<std::string>();
  }
  // An absent flag is not a problem: out then keeps the default it came with.
  void Bool(const char* name, bool& out) {
    const json* v = Find(name, false);
    if (!v) return;
    if (!v->is_boolean()) return Fail(std::string("the member \"") + name + "\" must be true or false");
    out = v->get<bool>();
  }
  // The member is required and must be written as an integer: 5 is accepted, but 5.0 is parsed as
  // a floating-point number and refused.
  void Int32(const char* name, std::int32_t& out) {
    const json* v = Find(name, true);
    if (!v) return;
    // The parser stores non-negative integers as unsigned, and those also count as integers, hence
    // two separate branches. Comparing as unsigned first matters for large input:
    // 18446744073709551615 is refused here, whereas read as int64 it would become -1 and seem to
    // fit.
    const bool fits = (v->is_number_unsigned() && v->get<std::uint64_t>() <= 2147483647u) ||
                      (v->is_number_integer() && !v->is_number_unsigned() &&
                       v->get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                       v->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max());
    if (!fits) return Fail(std::string("the member \"") + name + "\" must be an integer in the int32 range");
    out = static_cast<std::int32_t>(v->get<std::int64_t>());
  }
  // Unknown members are refused, so a misspelt one is not silently ignored.
  std::optional<BackendError> Finish() {
    // Call this after every member has been asked for, because any name not yet looked up counts
    // as unexpected. A missing or mistyped member is reported ahead of an unexpected one.
    if (!problem_.empty()) return MakeError(BackendErrorCode::InvalidRequest, operation_, problem_);
    for (const auto& [name, value] : doc_.items()) {
      bool known = false;
      for (const auto& k : seen_) known = known || k == name;
      if (!known)
        return MakeError(BackendErrorCode::InvalidRequest, operation_, "unexpected member " + Quoted(name));
    }
    return std::nullopt;
  }

 private:
  const json* Find(const char* name, bool required) {
    // The name is recorded even if the member is absent, since this list defines what Finish
    // accepts.
    seen_.emplace_back(name);
    auto it = doc_.find(name);
    if (it == doc_.end()) {
      if (required) Fail(std::string("the member \"") + name + "\" is missing");
      return nullptr;
    }
    return &*it;
  }
  void Fail(std::string why) {
    // Later problems are dropped, so the sender is told about the first one in reading order.
    if (problem_.empty()) problem_ = std::move(why);
  }

  const json& doc_;
  std::string_view operation_;
  std::vector<std::string> seen_;
  std::string problem_;
};

}  // namespace

std::span<const Endpoint> Endpoints() { return kEndpoints; }

// The whole path must match exactly. The pointer refers to the static table and stays valid; null
// means there is no such endpoint.
const Endpoint* FindEndpoint(std::string_view path) {
  for (const auto& e : kEndpoints)
    if (e.path == path) return &e;
  return nullptr;
}

// An operation without a row gets the first endpoint, so a new operation needs its row in the
// table before this is used for it.
const Endpoint& EndpointOf(Operation operation) {
  for (const auto& e : kEndpoints)
    if (e.operation == operation) return e;
  return kEndpoints[0];
}

BackendError MakeError(BackendErrorCode code, std::string_view operation, std::string message) {
  BackendError e;
  e.code = code;
  // The report must be built before message is moved from on the next line. A CannotAddSelf error
  // of AddFriend reads "AddFriend failed (CannotAddSelf): " followed by the message.
  e.report = std::string(operation) + " failed (" + std::string(ErrorCodeOf(code).name) + "): " + message;
  e.errorMessage = std::move(message);
  return e;
}

// Looks up the path first, so that later errors can name the operation, then checks the body's
// form, then its members. Reading members never stops the switch; problems gather in m, and Finish
// must have been consulted before the request is returned.
std::variant<Request, BackendError> DecodeRequest(std::string_view path, std::string_view body) {
  const Endpoint* endpoint = FindEndpoint(path);
  if (!endpoint) return MakeError(BackendErrorCode::InvalidRequest, "Request", "there is no endpoint " + Quoted(path));
  const std::string_view op = endpoint->name;
  const auto doc = ParseStrict(body);
  // An empty body is refused too: even an operation without members needs {}.
  if (!doc || !doc->is_object())
    return MakeError(BackendErrorCode::InvalidRequest, op,
                     "the request body must be one JSON object without duplicate members");
  Request r;
  r.operation = endpoint->operation;
  Members m(*doc, op);
  std::string kind;
  switch (r.operation) {
    case Operation::SignInByCustomIdentifier:
      m.String("customId", r.credential);
      m.Bool("createAccount", r.createAccount);
      break;
    case Operation::SignInByGoogle:
      m.String("serverAuthCode", r.credential);
      m.Bool("createAccount", r.createAccount);
      break;
    case Operation::SignInByFacebook:
      m.String("accessToken", r.credential);
      m.Bool("createAccount", r.createAccount);
      break;
    case Operation::ReadPlayerStatistics:
    case Operation::LocateServices:
      break;
    case Operation::CallServerFunction:
      // The default is set before reading, so a call that omits the argument passes an empty JSON
      // object as its text.
      r.argument = "{}";
      m.String("functionName", r.functionName);
      m.String("argument", r.argument, false);
      m.Bool("recordEvent", r.recordEvent);
      break;
    case Operation::ReadLeaderboard:
      m.String("statisticName", r.leaderboard.statisticName);
      m.Int32("startPosition", r.leaderboard.startPosition);
      m.Int32("maxResultsCount", r.leaderboard.maxResultsCount);
      break;
    case Operation::ReadFriendList:
      m.Bool("excludeOtherNetworkFriends", r.friends.excludeOtherNetworkFriends);
      break;
    case Operation::AddFriend: {
      m.String("kind", kind);
      m.String("id", r.addFriend.id);
      // Finish runs before the kind is looked up, so a missing kind is reported as missing and not
      // as a wrong value.
      if (auto bad = m.Finish()) return *bad;
      for (const auto& [k, name] : kFriendKinds)
        if (name == kind) {
          r.addFriend.kind = k;
          return r;
        }
      return MakeError(BackendErrorCode::InvalidRequest, op,
                       "the member \"kind\" must be \"playerId\", \"username\", \"email\" or \"displayName\"");
    }
    case Operation::UpdateDisplayName:
      m.String("displayName", r.displayName);
      break;
    case Operation::GetOtherPlayerStatistics:
      m.String("playerId", r.playerId);
      break;
    case Operation::IssueStandInCredential:
      m.String("provider", r.provider);
      m.String("account", r.account);
      // As with AddFriend, the members are checked first and the allowed values after, which is
      // why this case returns by itself.
      if (auto bad = m.Finish()) return *bad;
      if (r.provider != "google" && r.provider != "facebook")
        return MakeError(BackendErrorCode::InvalidRequest, op, "the member \"provider\" must be \"google\" or \"facebook\"");
      return r;
    case Operation::OperatorReport:
      m.String("command", r.command);
      m.String("player", r.playerId, false);
      break;
    case Operation::IssueStandInReceipt:
      m.String("productId", r.productId);
      break;
  }
  // Operations that read no members also come through here, so anything but an empty object is
  // refused for them.
  if (auto bad = m.Finish()) return *bad;
  return r;
}

// Writes the member names that DecodeRequest reads for the same operation. The path is not part of
// the body; the sender gets it from the endpoint.
std::string EncodeRequest(const Request& r) {
  // Starting from an object makes operations without members send {}. A default-constructed value
  // would be written as null, which DecodeRequest refuses.
  json j = json::object();
  switch (r.operation) {
    case Operation::SignInByCustomIdentifier:
      j = {{"customId", r.credential}, {"createAccount", r.createAccount}};
      break;
    case Operation::SignInByGoogle:
      j = {{"serverAuthCode", r.credential}, {"createAccount", r.createAccount}};
      break;
    case Operation::SignInByFacebook:
      j = {{"accessToken", r.credential}, {"createAccount", r.createAccount}};
      break;
    case Operation::ReadPlayerStatistics:
    case Operation::LocateServices:
      break;
    case Operation::CallServerFunction:
      j = {{"functionName", r.functionName}, {"argument", r.argument}, {"recordEvent", r.recordEvent}};
      break;
    case Operation::ReadLeaderboard:
      j = {{"statisticName", r.leaderboard.statisticName},
           {"startPosition", r.leaderboard.startPosition},
           {"maxResultsCount", r.leaderboard.maxResultsCount}};
      break;
    case Operation::ReadFriendList:
      j = {{"excludeOtherNetworkFriends", r.friends.excludeOtherNetworkFriends}};
      break;
    case Operation::AddFriend:
      for (const auto& [k, name] : kFriendKinds)
        if (k == r.addFriend.kind) j["kind"] = name;
      // A kind missing from the table is still sent, under a name DecodeRequest does not accept,
      // so the sender gets an InvalidRequest answer.
      if (!j.contains("kind")) j["kind"] = "unknown";
      j["id"] = r.addFriend.id;
      break;
    case Operation::UpdateDisplayName:
      j = {{"displayName", r.displayName}};
      break;
    case Operation::GetOtherPlayerStatistics:
      j = {{"playerId", r.playerId}};
      break;
    case Operation::IssueStandInCredential:
      j = {{"provider", r.provider}, {"account", r.account}};
      break;
    case Operation::OperatorReport:
      j = {{"command", r.command}, {"player", r.playerId}};
      break;
    case Operation::IssueStandInReceipt:
      j = {{"productId", r.productId}};
      break;
  }
  return Dump(j);
}

namespace {

json EncodeAddress(const ServiceAddress& a) { return json{{"host", a.host}, {"port", a.port}}; }

// A host is what a resolver takes: letters, digits, '.', '-', ':' (an IPv6 address), at most
// 253 bytes; anything else in a server's answer is refused rather than handed on.
ServiceAddress DecodeAddress(const json& j) {
  ServiceAddress a;
  a.host = j.at("host").get<std::string>();
  // The port is read into a wide type and checked before it is narrowed. Cast directly to 16 bits,
  // 70000 would silently become 4464.
  const auto port = j.at("port").get<std::int64_t>();
  if (port < 1 || port > 65535) throw std::invalid_argument("a service port must be 1 to 65535");
  a.port = static_cast<std::uint16_t>(port);
  if (a.host.size() > 253) throw std::invalid_argument("a service host is at most 253 bytes");
  // The cast to unsigned char is needed because isalnum is undefined for negative values, which
  // bytes above 127 can be where char is signed.
  for (char c : a.host)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':')
      throw std::invalid_argument("a service host holds only letters, digits, '.', '-' and ':'");
  return a;
}

}  // namespace

std::string EncodeServiceAddresses(const ServiceAddresses& a) {
  return Dump(json{{"rooms", EncodeAddress(a.rooms)}, {"chat", EncodeAddress(a.chat)}});
}

// Throws if either address is missing or invalid, so a caller never receives just one of the two.
ServiceAddresses DecodeServiceAddresses(std::string_view body) {
  const json j = json::parse(body);
  return ServiceAddresses{DecodeAddress(j.at("rooms")), DecodeAddress(j.at("chat"))};
}

// The code travels by name, which is what DecodeError looks up. The HTTP status is not part of the
// body.
std::string EncodeError(const BackendError& e) {
  return Dump(json{{"code", ErrorCodeOf(e.code).name}, {"errorMessage", e.errorMessage}, {"report", e.report}});
}

// Never relies on the body being JSON, since something other than the backend may have answered.
// The status does not choose the code; it only appears in the fallback message. An HTML page with
// status 502 thus becomes ServiceUnavailable with "HTTP status 502" in its text.
BackendError DecodeError(std::string_view operation, unsigned status, std::string_view body) {
  const json doc = json::parse(body.begin(), body.end(), nullptr, false);
  // The presence tests must come first, because reading an absent member of a const JSON object
  // with [] is undefined.
  if (doc.is_object() && doc.contains("code") && doc["code"].is_string() && doc.contains("errorMessage") &&
      doc["errorMessage"].is_string()) {
    if (auto code = ErrorCodeByName(doc["code"].get<std::string>())) {
      BackendError e;
      e.code = *code;
      e.errorMessage = doc["errorMessage"].get<std::string>();
      // The report is optional. Without one, it is rebuilt from the code, the operation and the
      // message.
      e.report = doc.contains("report") && doc["report"].is_string()
                     ? doc["report"].get<std::string>()
                     : MakeError(*code, operation, e.errorMessage).report;
      return e;
    }
  }
  // Reached for unreadable bodies and also for well-formed errors whose code name is not in the
  // table.
  return MakeError(BackendErrorCode::ServiceUnavailable, operation,
                   "the server answered with HTTP status " + std::to_string(status) + " and no error it describes");
}

std::string EncodeLogin(const LoginAnswer& a) {
  return Dump(json{{"sessionTicket", a.sessionTicket},
                   {"playerId", a.login.playerId},
                   {"displayName", a.login.displayName},
                   {"newlyCreated", a.login.newlyCreated}});
}

// All four members are required; a missing one or one of the wrong type throws.
LoginAnswer DecodeLogin(std::string_view body) {
  const json j = json::parse(body);
  return LoginAnswer{j.at("sessionTicket").get<std::string>(),
                     LoginResult{j.at("playerId").get<std::string>(), j.at("displayName").get<std::string>(),
                                 j.at("newlyCreated").get<bool>()}};
}

std::string EncodeResult(const StatisticsResult& r) {
  // Starting from an array makes an empty result [] instead of null. The other list encoders do
  // the same.
  json list = json::array();
  for (const auto& s : r.statistics) list.push_back({{"statisticName", s.statisticName}, {"value", s.value}});
  return Dump(json{{"statistics", std::move(list)}});
}

std::string EncodeResult(const ServerFunctionResult& r) {
  json j = {{"functionName", r.functionName}};
  // The member is written only when there is a result, which lets the decoder tell a function that
  // returned nothing from one that returned JSON null.
  if (r.functionResult) j["functionResult"] = *r.functionResult;
  return Dump(j);
}

std::string EncodeResult(const LeaderboardResult& r) {
  json list = json::array();
  for (const auto& e : r.leaderboard)
    list.push_back(
        {{"position", e.position}, {"displayName", e.displayName}, {"playerId", e.playerId}, {"value", e.value}});
  return Dump(json{{"leaderboard", std::move(list)}});
}

std::string EncodeResult(const FriendListResult& r) {
  json list = json::array();
  for (const auto& f : r.friends)
    list.push_back({{"friendPlayerId", f.friendPlayerId},
                    {"titleDisplayName", f.titleDisplayName},
                    {"profileDisplayName", f.profileDisplayName}});
  return Dump(json{{"friends", std::move(list)}});
}

std::string EncodeResult(const AddFriendResult& r) { return Dump(json{{"created", r.created}}); }

std::string EncodeResult(const UpdateDisplayNameResult& r) { return Dump(json{{"displayName", r.displayName}}); }

// One specialization per result type, so the caller picks the decoder by naming the type it
// expects. A wrong entry throws, and no partial list is returned.
template <>
StatisticsResult DecodeResult(std::string_view body) {
  const json j = json::parse(body);
  StatisticsResult r;
  for (const auto& s : j.at("statistics"))
    r.statistics.push_back(StatisticValue{s.at("statisticName").get<std::string>(), s.at("value").get<std::int32_t>()});
  return r;
}

template <>
ServerFunctionResult DecodeResult(std::string_view body) {
  const json j = json::parse(body);
  ServerFunctionResult r;
  r.functionName = j.at("functionName").get<std::string>();
  // Tests for presence and not for null, to match the encoder.
  if (j.contains("functionResult")) r.functionResult = j["functionResult"];
  return r;
}

template <>
LeaderboardResult DecodeResult(std::string_view body) {
  const json j = json::parse(body);
  LeaderboardResult r;
  // Entries keep the order of the answer; the position is taken from each entry and not from its
  // place in the list.
  for (const auto& e : j.at("leaderboard"))
    r.leaderboard.push_back(LeaderboardEntry{e.at("position").get<std::int32_t>(), e.at("displayName").get<std::string>(),
                                             e.at("playerId").get<std::string>(), e.at("value").get<std::int32_t>()});
  return r;
}

template <>
FriendListResult DecodeResult(std::string_view body) {
  const json j = json::parse(body);
  FriendListResult r;
  for (const auto& f : j.at("friends"))
    r.friends.push_back(FriendInfo{f.at("friendPlayerId").get<std::string>(), f.at("titleDisplayName").get<std::string>(),
                                   f.at("profileDisplayName").get<std::string>()});
  return r;
}

template <>
AddFriendResult DecodeResult(std::string_view body) {
  return AddFriendResult{json::parse(body).at("created").get<bool>()};
}

template <>
UpdateDisplayNameResult DecodeResult(std::string_view body) {
  return UpdateDisplayNameResult{json::parse(body).at("displayName").get<std::string>()};
}

std::string EncodeCredential(const std::string& credential) { return Dump(json{{"credential", credential}}); }

// Throws like the result decoders when the body is not JSON or has no such string.
std::string DecodeCredential(std::string_view body) { return json::parse(body).at("credential").get<std::string>(); }

std::string EncodeReceipt(const std::string& receipt) { return Dump(json{{"receipt", receipt}}); }

std::string DecodeReceipt(std::string_view body) { return json::parse(body).at("receipt").get<std::string>(); }

}  // namespace brakmoor::backend::api
