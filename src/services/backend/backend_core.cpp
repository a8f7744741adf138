/*
 * Answers a game client's requests, turning each into a value or a `BackendError`. The sign-in
 * entry points check an identifier or a signed credential, meet in `SignIn`, and leave with a
 * session ticket from `NewSession`; the other requests begin by handing that ticket to
 * `FindSession`. Requests that change data put their work in a lambda run by `InTransaction`, so a
 * refusal or a storage exception undoes it as a whole. `mutex_` guards the storage and is taken by
 * the public entry points, while the helpers they share expect it to be held already. Ticket
 * bookkeeping has its own `sessionsMutex_`, taken last and briefly, so a ticket can be checked
 * while another request is busy with the database.
 */
#include "services/backend/backend_core.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "services/backend/error_codes.h"
#include "services/backend/functions.h"

namespace brakmoor::backend {
namespace {

using nlohmann::json;
using signin::CredentialCheck;

std::string_view CodeName(BackendErrorCode c) { return ErrorCodeOf(c).name; }

// Builds both texts of an error: `errorMessage` is the bare message, and `report` puts the
// operation and the code's name before it, as in "AddFriend failed (<code name>): <message>". The
// report is put together first because the message is moved away afterwards.
BackendError Error(BackendErrorCode code, std::string_view operation, std::string message) {
  BackendError e;
  e.code = code;
  e.report = std::string(operation) + " failed (" + std::string(CodeName(code)) + "): " + message;
  e.errorMessage = std::move(message);
  return e;
}

// One answer for every ticket `FindSession` turns down, whether empty, badly signed, expired or
// dropped, so the caller does not learn which it was.
BackendError NotSignedIn(std::string_view operation) {
  return Error(BackendErrorCode::NotSignedIn, operation, "the call carries no valid session ticket; sign in first");
}

BackendError TooLong(std::string_view operation, std::string_view field, std::size_t size, std::size_t limit) {
  return Error(
      BackendErrorCode::RequestTooLarge, operation,
      std::string(field) + " is " + std::to_string(size) + " bytes, over the limit of " + std::to_string(limit));
}

// Changes A to Z only and leaves every other byte alone, so the result does not depend on the
// locale and multi-byte UTF-8 text passes through intact.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Makes the lookup key for display names and provider accounts. The side that stores a key and the
// side that looks it up must both fold this way; changing it would leave keys already stored out
// of reach.
std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// Letters and digits of ASCII, space, '_' and '-'; no space at either end.
bool ValidDisplayName(std::string_view name) {
  // The length test comes first because `front()` and `back()` must not be called on an empty
  // name. The limits count bytes, which equal characters here since only ASCII passes.
  if (name.size() < kMinDisplayName || name.size() > kMaxDisplayName) return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  // Explicit ranges instead of `isalnum`, which depends on the locale and is undefined for
  // negative `char` values. Bytes of a multi-byte UTF-8 character match none of the ranges, so
  // such names are refused.
  for (char c : name) {
    const bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Accepts 0x21 to 0x7e, which leaves out the space (0x20). Bytes from 0x80 up fail whether `char`
// is signed (they are negative) or unsigned (they exceed 0x7e). An empty string passes, so the
// caller tests for that itself.
bool PrintableAscii(std::string_view s) {
  for (char c : s)
    if (c < 0x21 || c > 0x7e) return false;
  return true;
}

std::string Quoted(std::string_view s) {
  return json(std::string(s)).dump(-1, ' ', true, json::error_handler_t::replace);
}

// Parses the argument object, refusing duplicate members (which a plain parse would fold
// into one, hiding what the caller sent).
std::optional<json> ParseArgument(std::string_view text, bool& duplicate) {
  // Counts the members of the outermost object as they are read; keys of nested objects arrive at
  // a greater depth and are not counted. For {"a":1,"a":2} the count is 2 while the parsed object
  // holds 1 member, which marks a duplicate.
  std::size_t topLevelKeys = 0;
  json::parser_callback_t count = [&](int depth, json::parse_event_t event, json&) {
    if (event == json::parse_event_t::key && depth == 1) ++topLevelKeys;
    return true;
  };
  // The last argument turns exceptions off, so malformed text gives a discarded value, reported as
  // an empty optional. `duplicate` is written only when parsing succeeds.
  json doc = json::parse(text.begin(), text.end(), count, false);
  if (doc.is_discarded()) return std::nullopt;
  duplicate = doc.is_object() && topLevelKeys != doc.size();
  return doc;
}

std::optional<std::int32_t> AsInt32(const json& v) {
  // The parser stores non-negative integers as unsigned, and `is_number_integer` is true for those
  // too. Testing unsigned first keeps a value above the 64-bit signed range from wrapping to a
  // negative one that might pass the check below. So 2147483647 passes and 2147483648 does not.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    return static_cast<std::int32_t>(u);
  }
  // Negative integers arrive here; -2147483648 is the lowest accepted. Anything stored as floating
  // point, such as 5.0, falls through to the refusal, as do strings and booleans.
  if (v.is_number_integer()) {
    const auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    return static_cast<std::int32_t>(i);
  }
  return std::nullopt;
}

std::string NewPlayerId() {
  // Hex digits 0 to 9 sort below 'a' in ASCII, so the loop changes letters only. Uniqueness is not
  // settled here; `SignIn` draws again while the identifier is taken.
  std::string id = signin::RandomHex(8);
  for (char& c : id) c = c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
  return id;
}

// Runs `work` inside one transaction (or, inside a batch, one savepoint of the batch's
// transaction); a refusal or a storage failure rolls it back, a failure becomes an error.
template <class T, class F>
Outcome<T> InTransaction(Storage& storage, std::string_view operation, F&& work, bool nested = false) {
  try {
    // With `nested`, the batch's `Begin` must already have run, and each step below uses the
    // savepoint form so that undoing this work leaves earlier calls of the batch in place.
    nested ? storage.Savepoint() : storage.Begin();
    Outcome<T> out = work();
    // A refusal comes back as an error value, not as an exception, and still rolls back. `work`
    // may therefore write first and refuse later without leaving a trace.
    if (out.ok())
      nested ? storage.Release() : storage.Commit();
    else
      nested ? storage.RollbackToSavepoint() : storage.Rollback();
    return out;
  } catch (const std::exception& e) {
    // A commit that throws ends up here as well, so success is returned only after `Commit` or
    // `Release` went through. Only exceptions are noted as write failures; ordinary refusals say
    // nothing about the database's health.
    nested ? storage.RollbackToSavepoint() : storage.Rollback();
    storage.NoteWriteFailure(e);
    return Error(BackendErrorCode::ServiceUnavailable, operation, std::string("storage failure: ") + e.what());
  }
}

}  // namespace

// Opens the storage first and builds the object only once nothing more can fail, so a caller gets
// either a usable backend or null. The storage settings are copied out of `options` before it is
// moved into the backend.
std::shared_ptr<Backend> Backend::Open(BackendOptions options, std::string* error) {
  StorageOptions so;
  so.path = options.databasePath;
  so.schemaVersion = options.schemaVersion;
  so.checkpointOnOwnThread = options.checkpointOnOwnThread;
  so.databaseUrl = options.databaseUrl;
  auto storage = Storage::Open(so, error);
  if (!storage) return nullptr;
  storage->SetWarning(options.warn);
  // Without a configured key, a random one is made for this object alone: tickets from an earlier
  // run or another backend then fail the signature check, and players must sign in again.
  if (options.sessionKey.bytes.empty()) {
    options.sessionKey.bytes.resize(signin::kMinKeyBytes);
    if (!signin::RandomBytes(options.sessionKey.bytes)) {
      if (error) *error = "the random generator failed";
      return nullptr;
    }
  }
  // The constructor is private, so `std::make_shared` could not call it.
  std::shared_ptr<Backend> b(new Backend(std::move(options)));
  b->storage_ = std::move(storage);
  // Kept in a member of its own so that `writeHealth()` can be read from any thread without taking
  // `mutex_` to reach the storage.
  b->health_ = b->storage_->sharedHealth();
  return b;
}

Backend::~Backend() = default;

namespace {

// A session ticket names the player by its row and its identifier.
std::string SessionAccount(std::int64_t row, const std::string& playerId) {
  return std::to_string(row) + ":" + playerId;
}

}  // namespace

// Decides from the signature, the expiry and the dropped list, without touching the database. It
// does not ask whether this backend issued the ticket, so tickets of another backend with the same
// key work. It must not take `mutex_`: most callers hold it already, and `PlayerOfTicket` relies
// on not waiting for it.
std::optional<Backend::Session> Backend::FindSession(std::string_view ticket) {
  if (ticket.empty()) return std::nullopt;
  const std::int64_t now = options_.clock();
  const auto checked = signin::VerifyCredential(options_.sessionKey, signin::Provider::Session, ticket, now);
  if (checked.status != signin::CredentialCheck::Ok) return std::nullopt;
  const std::string& account = checked.credential.account;
  // Undoes `SessionAccount`: "42:AB" has its colon at 2, and the digits before it give row 42.
  // `std::min` keeps the parse inside the string when there is no colon, and the `npos` test comes
  // first below so that `data() + colon` is not formed then. "4x:AB" is refused because parsing
  // stops before the colon, and "0:AB" because rows must be positive.
  const auto colon = account.find(':');
  std::int64_t row = 0;
  const auto [end, ec] = std::from_chars(account.data(), account.data() + std::min(colon, account.size()), row);
  if (colon == std::string::npos || ec != std::errc() || end != account.data() + colon || row <= 0)
    return std::nullopt;
  {
    // A dropped ticket still carries a good signature, so this list is what ends it early. The
    // lock covers just the lookup.
    std::lock_guard sessionsLock(sessionsMutex_);
    if (dropped_.contains(std::string(ticket))) return std::nullopt;
  }
  return Session{row, account.substr(colon + 1), checked.credential.expiresAtMs};
}

// Records and returns a new ticket, making room under the per-player cap first. `SignIn` calls it
// after its transaction has committed, so no ticket is made for an account that was rolled back.
std::string Backend::NewSession(std::int64_t row, const std::string& playerId) {
  const std::int64_t now = options_.clock();
  std::lock_guard sessionsLock(sessionsMutex_);
  auto& list = sessionsByPlayer_[row];
  // Forget the player's expired tickets and, past the cap, drop the oldest ones: a client
  // that signs in again and again does not grow the table, and its old tickets stop working.
  std::erase_if(list, [&](const Issued& t) { return now >= t.expiresAtMs; });
  // New tickets go in at the back, so the front is the one issued longest ago. With the default
  // cap of 16, the 17th live sign-in drops the first. The `empty` test ends the loop for a cap of
  // 0, where `size() >= 0` would hold for ever.
  while (!list.empty() && list.size() >= options_.maxSessionsPerPlayer) {
    dropped_[list.front().ticket] = list.front().expiresAtMs;
    list.pop_front();
  }
  // Expired entries are cleared only when the table reaches a threshold, which then moves to twice
  // what survived, so the cost of a full sweep is spread over many insertions. If 3000 entries
  // survive, the next sweep is at 6000; if 1000 survive, it is at 4096.
  if (dropped_.size() >= sweepDroppedAt_) {
    std::erase_if(dropped_, [&](const auto& d) { return now >= d.second; });
    sweepDroppedAt_ = std::max<std::size_t>(4096, dropped_.size() * 2);
  }
  const std::int64_t expires = now + options_.sessionLifetimeMs;
  // The random part makes tickets differ even when one player gets two in the same millisecond.
  // They are told apart by their text in `dropped_`, so equal tickets would be dropped together.
  std::string ticket = signin::IssueCredential(
      options_.sessionKey,
      signin::Credential{signin::Provider::Session, SessionAccount(row, playerId), expires, signin::RandomHex(16)});
  list.push_back(Issued{ticket, expires});
  return ticket;
}

// The shared end of all sign-ins; the caller holds `mutex_` and has validated the subject.
// `oneTime` is the verified credential to use up, or null for custom identifiers, which may be
// presented again and again.
Outcome<SignedIn> Backend::SignIn(std::string_view operation, std::string_view provider, std::string_view subject,
                                  bool createAccount, const signin::Credential* oneTime) {
  const std::int64_t now = options_.clock();
  bool created = false;
  auto out = InTransaction<PlayerRow>(*storage_, operation, [&]() -> Outcome<PlayerRow> {
    // Spending happens in the same transaction as the account lookup. If the sign-in is then
    // refused because no account exists, the spending is rolled back, and the same credential can
    // be sent again with `createAccount` set.
    if (oneTime && !storage_->SpendCredential(oneTime->nonce, oneTime->expiresAtMs, now))
      return Error(BackendErrorCode::ReusedCredentials, operation, "this credential was used before; get a new one");
    std::optional<std::int64_t> row = storage_->FindIdentity(provider, subject);
    if (!row) {
      if (!createAccount)
        return Error(BackendErrorCode::AccountNotFound, operation, "no account is linked to this sign-in");
      std::string id = NewPlayerId();
      while (storage_->PlayerIdTaken(id)) id = NewPlayerId();
      row = storage_->CreatePlayer(id, now);
      // The player and the identity that leads to it are committed together, so a failure between
      // the two leaves no player without a sign-in.
      storage_->AddIdentity(provider, subject, *row);
      created = true;
    }
    auto player = storage_->PlayerByRow(*row);
    // Stored data that contradicts itself is thrown rather than returned, which makes
    // `InTransaction` roll back and report the service as unavailable instead of blaming the
    // credential.
    if (!player) throw StorageError("an identity names a missing player");
    return std::move(*player);
  });
  if (!out.ok()) return out.error();
  const PlayerRow& p = out.value();
  return SignedIn{NewSession(p.row, p.playerId), LoginResult{p.playerId, p.displayName, created}};
}

// The identifier is used exactly as sent, without the case folding that provider accounts get.
// Length is tested first so that an oversized one is answered as too large rather than as invalid.
Outcome<SignedIn> Backend::SignInByCustomIdentifier(std::string_view customId, bool createAccount) {
  constexpr std::string_view op = "SignInByCustomIdentifier";
  if (customId.size() > kMaxCustomIdBytes)
    return TooLong(op, "the custom identifier", customId.size(), kMaxCustomIdBytes);
  if (customId.empty() || !PrintableAscii(customId))
    return Error(BackendErrorCode::InvalidRequest, op,
                 "the custom identifier must be 1 to 100 printable ASCII characters without spaces");
  std::lock_guard lock(mutex_);
  return SignIn(op, "custom", customId, createAccount, nullptr);
}

Outcome<SignedIn> Backend::LoginWithProvider(std::string_view op, signin::Provider provider,
                                             std::string_view credential, bool createAccount) {
  if (credential.size() > signin::kMaxCredentialBytes)
    return TooLong(op, "the credential", credential.size(), signin::kMaxCredentialBytes);
  // A missing or too short key turns the provider off before any credential is looked at.
  if (options_.signinKey.bytes.size() < signin::kMinKeyBytes)
    return Error(BackendErrorCode::InvalidCredentials, op, "sign-in with this provider is not configured");
  std::lock_guard lock(mutex_);
  // The time is read after the lock is obtained, so time spent waiting for other requests counts
  // towards the credential's expiry.
  const std::int64_t now = options_.clock();
  const auto checked = signin::VerifyCredential(options_.signinKey, provider, credential, now);
  switch (checked.status) {
    case CredentialCheck::Ok:
      break;
    case CredentialCheck::Malformed:
      return Error(BackendErrorCode::InvalidCredentials, op, "the credential is malformed");
    case CredentialCheck::BadSignature:
      return Error(BackendErrorCode::InvalidCredentials, op, "the credential's signature does not hold");
    case CredentialCheck::WrongProvider:
      return Error(BackendErrorCode::InvalidCredentials, op, "the credential was issued for another provider");
    case CredentialCheck::Expired:
      return Error(BackendErrorCode::ExpiredCredentials, op, "the credential has expired; get a new one");
  }
  // Provider accounts are e-mail addresses: one account whatever the case it is typed in.
  return SignIn(op, signin::ProviderName(provider), LowerAscii(checked.credential.account), createAccount,
                &checked.credential);
}

// The argument is checked as a credential signed with `signinKey` that must name this provider.
// Errors carry the operation name "SignInByGoogle", not the method's name.
Outcome<SignedIn> Backend::LoginWithGoogle(std::string_view serverAuthCode, bool createAccount) {
  return LoginWithProvider("SignInByGoogle", signin::Provider::Google, serverAuthCode, createAccount);
}

Outcome<SignedIn> Backend::SignInByFacebook(std::string_view accessToken, bool createAccount) {
  return LoginWithProvider("SignInByFacebook", signin::Provider::Facebook, accessToken, createAccount);
}

Outcome<StatisticsResult> Backend::ReadPlayerStatistics(std::string_view ticket) {
  constexpr std::string_view op = "ReadPlayerStatistics";
  std::lock_guard lock(mutex_);
  const auto s = FindSession(ticket);
  if (!s) return NotSignedIn(op);
  try {
    StatisticsResult r;
    storage_->ReadStatistics(s->row, r.statistics);
    return r;
  } catch (const std::exception& e) {
    return Error(BackendErrorCode::ServiceUnavailable, op, std::string("storage failure: ") + e.what());
  }
}

Outcome<ServerFunctionResult> Backend::CallServerFunction(std::string_view ticket, std::string_view name,
                                                        std::string_view argumentJson, bool recordEvent) {
  std::lock_guard lock(mutex_);
  return ExecuteFunctionLocked(ticket, name, argumentJson, recordEvent, false);
}

// Answers line up with `calls` by index. A storage failure inside one call becomes that call's own
// error in `InTransaction` and the batch goes on, whereas a failing `Begin` or `Commit` reaches
// the handler below and affects the whole batch.
std::vector<Outcome<ServerFunctionResult>> Backend::ExecuteFunctions(std::span<const FunctionCall> calls) {
  std::vector<Outcome<ServerFunctionResult>> out;
  out.reserve(calls.size());
  std::lock_guard lock(mutex_);
  std::string failure;
  try {
    storage_->Begin();
    for (const auto& c : calls)
      out.push_back(ExecuteFunctionLocked(c.ticket, c.functionName, c.argument, c.recordEvent, true));
    storage_->Commit();
    return out;
  } catch (const std::exception& e) {
    failure = e.what();
    storage_->NoteWriteFailure(e);
  }
  // Nothing of the batch was kept: every call that had worked fails now.
  storage_->Rollback();
  // Suppose three calls ran, the second was refused, and the commit failed: the first and third
  // now report the storage failure, while the second keeps its own refusal. Calls that were never
  // reached, as when `Begin` fails, have no answer yet and get one appended.
  for (std::size_t i = 0; i < calls.size(); ++i) {
    BackendError e = Error(BackendErrorCode::ServiceUnavailable, calls[i].functionName, "storage failure: " + failure);
    if (i >= out.size())
      out.emplace_back(std::move(e));
    else if (out[i].ok())
      out[i] = Outcome<ServerFunctionResult>(std::move(e));
  }
  return out;
}

// Expects `mutex_` to be held. Checks run from cheap to specific: ticket, name, argument size,
// JSON shape, then the value the function's kind wants. Errors name the general operation until
// the function is known, and the function itself after that.
Outcome<ServerFunctionResult> Backend::ExecuteFunctionLocked(std::string_view ticket, std::string_view name,
                                                              std::string_view argumentJson, bool recordEvent,
                                                              bool nested) {
  constexpr std::string_view op = "CallServerFunction";
  const auto s = FindSession(ticket);
  if (!s) return NotSignedIn(op);
  if (name.size() > kMaxFunctionNameBytes) return TooLong(op, "the function name", name.size(), kMaxFunctionNameBytes);
  const ServerFunction* f = FindServerFunction(name);
  if (!f) return Error(BackendErrorCode::UnknownFunction, op, "there is no server function named " + Quoted(name));
  const std::string fname(f->name);
  if (argumentJson.size() > options_.maxArgumentBytes)
    return TooLong(fname, "the argument object", argumentJson.size(), options_.maxArgumentBytes);

  bool duplicate = false;
  const auto arg = ParseArgument(argumentJson, duplicate);
  const std::string expects = "an object with exactly one member " + Quoted(f->argument);
  if (!arg)
    return Error(BackendErrorCode::InvalidRequest, fname, "the argument is not valid JSON; expected " + expects);
  if (!arg->is_object() || arg->size() != 1 || duplicate || !arg->contains(f->argument))
    return Error(BackendErrorCode::InvalidRequest, fname, "the argument must be " + expects);
  // Refers into `arg`, which lives until the method returns. Taking the first member is enough
  // because the check above left exactly one, with the expected name.
  const json& value = arg->begin().value();

  ServerFunctionResult result;
  result.functionName = fname;
  // One reading of the clock serves the whole call, so the change and its recorded event bear the
  // same time.
  const std::int64_t now = options_.clock();
  const std::int64_t caller = s->row;

  if (f->kind == FunctionKind::SetStatistic) {
    const auto v = AsInt32(value);
    if (!v)
      return Error(BackendErrorCode::InvalidRequest, fname,
                   "the member " + Quoted(f->argument) + " must be an integer from -2147483648 to 2147483647; got " +
                       value.dump(-1, ' ', true, json::error_handler_t::replace));
    // The statistic and its event are written together, so neither is kept without the other. The
    // `bool` carries no information; only `ok()` is looked at.
    auto out = InTransaction<bool>(*storage_, fname, [&]() -> Outcome<bool> {
      storage_->SetStatistic(caller, f->statistic, *v, now);
      if (recordEvent) storage_->RecordEvent(caller, fname, arg->dump(), now);
      return true;
    }, nested);
    if (!out.ok()) return out.error();
    result.functionResult = json{{"messageValue", std::string(f->statistic) + " set to " + std::to_string(*v)}};
    return result;
  }

  if (f->kind == FunctionKind::RedeemGoldPack) {
    auto out = RedeemGoldPack(*f, caller, value, recordEvent, now, nested);
    if (!out.ok()) return out.error();
    result.functionResult = json{{"messageValue", std::string(f->statistic) + " set to " + std::to_string(out.value())}};
    return result;
  }

  // The other player's multiplayer totals (absent statistics read 0).
  if (!value.is_string() || value.get_ref<const std::string&>().empty() ||
      value.get_ref<const std::string&>().size() > kMaxFriendIdBytes)
    return Error(BackendErrorCode::InvalidRequest, fname,
                 "the member " + Quoted(f->argument) + " must be a player identifier (a non-empty string)");
  // The reads and the event share one transaction. An unknown player is a refusal, so it leaves no
  // event behind.
  auto out = InTransaction<json>(*storage_, fname, [&]() -> Outcome<json> {
    const auto other = storage_->PlayerById(value.get_ref<const std::string&>());
    if (!other) return Error(BackendErrorCode::PlayerNotFound, fname, "there is no player " + value.dump());
    json r = json::object();
    // The table pairs each member name of the answer with the statistic it is read from, so the
    // answer has the same members for every player.
    for (const auto& m : OtherPlayerMembers())
      r[std::string(m.member)] = storage_->ReadStatistic(other->row, m.statistic).value_or(0);
    // Filed under the caller, not under the player whose totals were read.
    if (recordEvent) storage_->RecordEvent(caller, fname, arg->dump(), now);
    return r;
  }, nested);
  if (!out.ok()) return out.error();
  result.functionResult = std::move(out.value());
  return result;
}

// A bought gold pack: the store's receipt is checked (signature, product, expiry), spent, and
// the pack's gold added to the player's, all in one transaction. A receipt is credited once;
// presenting it again is refused and changes nothing. The event records the product only.
Outcome<std::int32_t> Backend::RedeemGoldPack(const ServerFunction& f, std::int64_t player, const json& receipt,
                                               bool recordEvent, std::int64_t now, bool nested) {
  const std::string fname(f.name);
  if (!receipt.is_string())
    return Error(BackendErrorCode::InvalidRequest, fname, "the member " + Quoted(f.argument) + " must be a receipt");
  // Checked before the receipt, so a backend without a purchase key credits nothing.
  if (options_.purchaseKey.bytes.size() < signin::kMinKeyBytes)
    return Error(BackendErrorCode::InvalidCredentials, fname, "purchases are not configured");
  const auto checked =
      signin::VerifyCredential(options_.purchaseKey, signin::Provider::Store, receipt.get_ref<const std::string&>(), now);
  switch (checked.status) {
    case CredentialCheck::Ok:
      break;
    case CredentialCheck::Expired:
      return Error(BackendErrorCode::ExpiredCredentials, fname, "the receipt has expired");
    // Malformed, wrongly signed and wrong-provider receipts share one answer; only expiry is told
    // apart.
    default:
      return Error(BackendErrorCode::InvalidCredentials, fname, "the receipt is not one the store signed");
  }
  // In a store receipt the credential's account field holds the product. An unknown product is
  // refused before the receipt is spent.
  const GoldPack* pack = FindGoldPack(checked.credential.account);
  if (!pack) return Error(BackendErrorCode::InvalidRequest, fname, "the receipt is for no gold pack");
  return InTransaction<std::int32_t>(*storage_, fname, [&]() -> Outcome<std::int32_t> {
    // Spending and crediting stand or fall together: if adding the gold fails, the receipt is
    // unspent again and can be presented once more.
    if (!storage_->SpendCredential(checked.credential.nonce, checked.credential.expiresAtMs, now))
      return Error(BackendErrorCode::ReusedCredentials, fname, "this receipt has been credited before");
    const std::int32_t gold = storage_->AddToStatistic(player, f.statistic, pack->gold, now);
    if (recordEvent) storage_->RecordEvent(player, fname, json{{"product", pack->product}}.dump(), now);
    return gold;
  }, nested);
}

Outcome<LeaderboardResult> Backend::ReadLeaderboard(std::string_view ticket, const LeaderboardRequest& request) {
  constexpr std::string_view op = "ReadLeaderboard";
  std::lock_guard lock(mutex_);
  if (!FindSession(ticket)) return NotSignedIn(op);
  if (!IsKnownStatistic(request.statisticName))
    return Error(BackendErrorCode::UnknownStatistic, op,
                 "there is no statistic named " + Quoted(request.statisticName));
  if (request.startPosition < 0)
    return Error(BackendErrorCode::InvalidRequest, op, "the start position must not be negative");
  if (request.maxResultsCount < 1 || request.maxResultsCount > kMaxLeaderboardResults)
    return Error(BackendErrorCode::InvalidRequest, op, "the maximum result count must be from 1 to 100");
  try {
    LeaderboardResult r;
    // Positions continue from the requested start: a request from 20 that finds three rows numbers
    // them 20, 21 and 22. Rows with equal values still get different positions.
    std::int32_t position = request.startPosition;
    for (auto& row : storage_->Leaderboard(request.statisticName, request.startPosition, request.maxResultsCount))
      r.leaderboard.push_back(
          LeaderboardEntry{position++, std::move(row.displayName), std::move(row.playerId), row.value});
    return r;
  } catch (const std::exception& e) {
    return Error(BackendErrorCode::ServiceUnavailable, op, std::string("storage failure: ") + e.what());
  }
}

Outcome<FriendListResult> Backend::ReadFriendList(std::string_view ticket, const FriendListRequest&) {
  constexpr std::string_view op = "ReadFriendList";
  std::lock_guard lock(mutex_);
  const auto s = FindSession(ticket);
  if (!s) return NotSignedIn(op);
  try {
    FriendListResult r;
    // The display name fills two fields because it also serves as the user name.
    for (auto& p : storage_->Friends(s->row)) r.friends.push_back(FriendInfo{p.playerId, p.displayName, p.displayName});
    return r;
  } catch (const std::exception& e) {
    return Error(BackendErrorCode::ServiceUnavailable, op, std::string("storage failure: ") + e.what());
  }
}

Outcome<AddFriendResult> Backend::AddFriend(std::string_view ticket, const AddFriendRequest& request) {
  constexpr std::string_view op = "AddFriend";
  std::lock_guard lock(mutex_);
  const auto s = FindSession(ticket);
  if (!s) return NotSignedIn(op);
  if (request.id.size() > kMaxFriendIdBytes)
    return TooLong(op, "the friend identifier", request.id.size(), kMaxFriendIdBytes);
  if (request.id.empty()) return Error(BackendErrorCode::InvalidRequest, op, "the friend identifier is empty");
  const std::int64_t caller = s->row;
  const std::int64_t now = options_.clock();
  // The lookup, the checks and the insertion share one transaction under `mutex_`, so no other
  // request to this backend can change the friend list between the count and the insertion.
  return InTransaction<AddFriendResult>(*storage_, op, [&]() -> Outcome<AddFriendResult> {
    std::optional<PlayerRow> other;
    std::string_view kind;
    switch (request.kind) {
      case FriendIdKind::PlayerId:
        other = storage_->PlayerById(request.id), kind = "player identifier";
        break;
      // A player's display name is its user name.
      case FriendIdKind::Username:
        // Folded the same way `UpdateDisplayName` folds the key it stores, so "ANNA" finds the
        // player called "Anna".
        other = storage_->PlayerByNameKey(LowerAscii(request.id)), kind = "user name";
        break;
      case FriendIdKind::DisplayName:
        other = storage_->PlayerByNameKey(LowerAscii(request.id)), kind = "display name";
        break;
      case FriendIdKind::Email:
        // Matches because `LoginWithProvider` folds provider accounts before they are stored as
        // identities.
        other = storage_->PlayerByIdentitySubject(LowerAscii(request.id)), kind = "e-mail";
        break;
      default:
        return Error(BackendErrorCode::InvalidRequest, op, "unknown kind of friend identifier");
    }
    if (!other)
      return Error(BackendErrorCode::PlayerNotFound, op,
                   "there is no player with the " + std::string(kind) + " " + Quoted(request.id));
    if (other->row == caller)
      return Error(BackendErrorCode::CannotAddSelf, op, "a player cannot add itself as a friend");
    // Tested before the limit, so adding an existing friend to a full list is answered with
    // "already a friend" rather than "the list is full".
    if (storage_->IsFriend(caller, other->row))
      return Error(BackendErrorCode::AlreadyFriends, op, Quoted(request.id) + " is already a friend");
    // With the default of 200, a caller with 199 friends may add one more, and the next attempt is
    // refused.
    if (storage_->FriendCount(caller) >= options_.maxFriends)
      return Error(BackendErrorCode::LimitReached, op,
                   "the friend list is full (" + std::to_string(options_.maxFriends) + " friends)");
    storage_->AddFriend(caller, other->row, now);
    return AddFriendResult{true};
  });
}

// Takes `mutex_`, so it waits for a request in progress. A storage exception becomes a false
// result, and `why` may be null.
bool Backend::ProbeWrite(std::string* why) {
  std::lock_guard lock(mutex_);
  try {
    storage_->ProbeWrite();
    return true;
  } catch (const std::exception& e) {
    if (why) *why = e.what();
    return false;
  }
}

// Leaves `mutex_` alone on purpose, so nothing here may touch `storage_`, which that mutex guards.
std::optional<std::string> Backend::PlayerOfTicket(std::string_view ticket) {
  const auto s = FindSession(ticket);
  if (!s) return std::nullopt;
  return s->playerId;
}

Outcome<LoginResult> Backend::WhoIs(std::string_view ticket) {
  constexpr std::string_view op = "WhoIs";
  std::lock_guard lock(mutex_);
  const auto s = FindSession(ticket);
  if (!s) return NotSignedIn(op);
  try {
    // The display name is not part of the ticket and can change during its life, so it is read
    // from the database. A valid ticket whose player row is gone counts as not signed in.
    auto p = storage_->PlayerByRow(s->row);
    if (!p) return NotSignedIn(op);
    return LoginResult{p->playerId, p->displayName, false};
  } catch (const std::exception& e) {
    return Error(BackendErrorCode::ServiceUnavailable, op, std::string("storage failure: ") + e.what());
  }
}

Outcome<UpdateDisplayNameResult> Backend::UpdateDisplayName(std::string_view ticket, std::string_view displayName) {
  constexpr std::string_view op = "UpdateDisplayName";
  std::lock_guard lock(mutex_);
  const auto s = FindSession(ticket);
  if (!s) return NotSignedIn(op);
  if (!ValidDisplayName(displayName))
    return Error(BackendErrorCode::InvalidName, op,
                 "A display name has 3 to 25 letters, digits, spaces, '_' or '-', and no space at either end");
  const std::int64_t caller = s->row;
  return InTransaction<UpdateDisplayNameResult>(*storage_, op, [&]() -> Outcome<UpdateDisplayNameResult> {
    // The name is passed as typed along with its folded key. "Anna" and "ANNA" share the key
    // "anna", and a false result is reported as the name being taken.
    if (!storage_->SetDisplayName(caller, displayName, LowerAscii(displayName)))
      return Error(BackendErrorCode::NameNotAvailable, op, "The name " + Quoted(displayName) + " is already taken");
    return UpdateDisplayNameResult{std::string(displayName)};
  });
}

std::filesystem::path BackendDirectory(const std::filesystem::path& dataDir) { return dataDir / "backend"; }
std::filesystem::path BackendDatabasePath(const std::filesystem::path& dataDir) {
  return BackendDirectory(dataDir) / "backend.sqlite3";
}
std::filesystem::path PurchaseKeyPath(const std::filesystem::path& dataDir) {
  return BackendDirectory(dataDir) / "purchase.key";
}
std::filesystem::path SessionKeyPath(const std::filesystem::path& dataDir) {
  return BackendDirectory(dataDir) / "session.key";
}

// The settings are loaded first because they name the sign-in key file. The first step that fails
// ends the work with an empty result. `databaseUrl` stays empty, so these options select the
// SQLite file in the data folder, and limits and lifetimes keep their defaults.
std::optional<BackendOptions> BackendOptionsForDataDir(const std::filesystem::path& dataDir, std::string* error) {
  const auto settings = signin::LoadSigninSettings(BackendDirectory(dataDir), error);
  if (!settings) return std::nullopt;
  auto key = signin::LoadOrCreateSigningKey(settings->keyFile, error);
  if (!key) return std::nullopt;
  auto purchaseKey = signin::LoadOrCreateSigningKey(PurchaseKeyPath(dataDir), error);
  if (!purchaseKey) return std::nullopt;
  auto sessionKey = signin::LoadOrCreateSigningKey(SessionKeyPath(dataDir), error);
  if (!sessionKey) return std::nullopt;
  BackendOptions o;
  o.sessionKey = std::move(*sessionKey);
  o.databasePath = BackendDatabasePath(dataDir);
  o.signinKey = std::move(*key);
  o.purchaseKey = std::move(*purchaseKey);
  return o;
}

}  // namespace brakmoor::backend
