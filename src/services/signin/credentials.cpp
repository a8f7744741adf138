#include "services/signin/credentials.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/files.h"

namespace brakmoor::signin {
namespace {

constexpr std::string_view kVersion = "bm1";

// Writes two lowercase digits per byte, high half first: 0x4f becomes "4f".
std::string Hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;  // upper case is not produced, so it is not accepted either
}

// Reverses Hex: "4f" gives 4 * 16 + 15 = 79. Empty text yields an empty vector rather than
// nullopt, so callers that need content must check the size themselves.
std::optional<std::vector<std::uint8_t>> Unhex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<std::uint8_t> out(text.size() / 2);
  for (std::size_t i = 0; i < out.size(); ++i) {
    const int hi = HexDigit(text[2 * i]), lo = HexDigit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return out;
}

std::array<std::uint8_t, 32> Mac(const SigningKey& key, std::string_view text) {
  std::array<std::uint8_t, 32> out{};
  unsigned int len = 0;
  if (!HMAC(EVP_sha256(), key.bytes.data(), static_cast<int>(key.bytes.size()),
            reinterpret_cast<const unsigned char*>(text.data()), text.size(), out.data(), &len) ||
      len != out.size())
    throw std::runtime_error("HMAC-SHA256 failed");
  return out;
}

// Builds the text that the HMAC covers. The account goes in as hex because it may contain a dot,
// which would otherwise add a field: "a.b" becomes "612e62". The field order must match the
// indexes used in VerifyCredential.
std::string SignedPart(const Credential& c) {
  const std::string_view account = c.account;
  return std::string(kVersion) + "." + std::string(ProviderName(c.provider)) + "." +
         Hex({reinterpret_cast<const std::uint8_t*>(account.data()), account.size()}) + "." +
         std::to_string(c.expiresAtMs) + "." + c.nonce;
}

// Keeps empty parts, so "a..b" gives "a", "" and "b", and empty text gives one empty part. The
// views point into the input, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t at = text.find(sep, start);
    parts.push_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return parts;
}

}  // namespace

std::int64_t SystemNowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string_view ProviderName(Provider p) {
  switch (p) {
    case Provider::Google:
      return "google";
    case Provider::Facebook:
      return "facebook";
    case Provider::Store:
      return "store";
    case Provider::Session:
      return "session";
  }
  return "";
}

bool RandomBytes(std::span<std::uint8_t> out) { return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1; }

std::string RandomHex(std::size_t bytes) {
  std::vector<std::uint8_t> buffer(bytes);
  if (!RandomBytes(buffer)) throw std::runtime_error("the random generator failed");
  return Hex(buffer);
}

std::optional<SigningKey> LoadOrCreateSigningKey(const std::filesystem::path& path, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<SigningKey> {
    if (error) *error = path.string() + ": " + why;
    return std::nullopt;
  };
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    std::vector<std::uint8_t> bytes(kMinKeyBytes);
    if (!RandomBytes(bytes)) return fail("the random generator failed");
    std::error_code ec;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    // The key is written whole to a temporary file, then linked into place: the link fails
    // if another process made the key first, and nobody ever reads a half-written key.
    std::string tmp = path.string() + ".tmp-XXXXXX";
    // mkstemp replaces the X's inside tmp, so the later link and unlink use the real name. The
    // file sits beside the target because a hard link cannot cross file systems.
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) return fail("cannot create the key file");
    const std::string text = Hex(bytes) + "\n";
    // The steps stop at the first failure, and a short write counts as one. The data is flushed
    // before the link makes the key visible under its final name.
    const bool ok = ::fchmod(fd, 0600) == 0 &&
                    ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!ok) {
      ::unlink(tmp.c_str());
      return fail("cannot write the key file");
    }
    const bool linked = ::link(tmp.c_str(), path.c_str()) == 0;
    // Saved at once, since the unlink that follows may overwrite errno.
    const int linkErrno = errno;
    ::unlink(tmp.c_str());
    if (linked) return SigningKey{std::move(bytes)};
    if (linkErrno != EEXIST) return fail("cannot create the key file");
    // Another process won the race, so its key is used and the bytes generated here are dropped.
    // The first stat failed and left st unfilled; this one supplies the mode checked below.
    if (::stat(path.c_str(), &st) != 0) return fail("cannot read the key file");
  }
  // Any group or other permission bit is refused: 0600 & 077 is 0, while 0640 & 077 leaves 040.
  if ((st.st_mode & 077) != 0) return fail("the key file may be read or written by others (chmod 600 it)");
  auto data = ReadWholeFile(path, 4096);
  if (!data) return fail("cannot read the key file");
  std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
  auto bytes = Unhex(text);
  if (!bytes) return fail("the key file is not lowercase hex");
  if (bytes->size() < kMinKeyBytes) return fail("the key is shorter than 32 bytes");
  return SigningKey{std::move(*bytes)};
}

// The nonce is inserted as it stands, so it must already be lowercase hex of at least 16 bytes (32
// digits), and the account must be 1 to kMaxAccountBytes long, or VerifyCredential will reject the
// result as malformed.
std::string IssueCredential(const SigningKey& key, const Credential& credential) {
  const std::string signedPart = SignedPart(credential);
  return signedPart + "." + Hex(Mac(key, signedPart));
}

VerifiedCredential VerifyCredential(const SigningKey& key, Provider expected, std::string_view token,
                                    std::int64_t nowMs) {
  VerifiedCredential out;
  if (token.empty() || token.size() > kMaxCredentialBytes) return out;
  const auto parts = Split(token, '.');
  if (parts.size() != 6 || parts[0] != kVersion) return out;
  Provider provider;
  if (parts[1] == "google")
    provider = Provider::Google;
  else if (parts[1] == "facebook")
    provider = Provider::Facebook;
  else if (parts[1] == "store")
    provider = Provider::Store;
  else if (parts[1] == "session")
    provider = Provider::Session;
  else
    return out;
  const auto account = Unhex(parts[2]);
  std::int64_t expires = 0;
  const auto [end, ec] = std::from_chars(parts[3].data(), parts[3].data() + parts[3].size(), expires);
  const auto nonce = Unhex(parts[4]);
  const auto mac = Unhex(parts[5]);
  if (!account || account->empty() || account->size() > kMaxAccountBytes || ec != std::errc() ||
      end != parts[3].data() + parts[3].size() || parts[3].empty() || parts[3][0] == '-' || !nonce ||
      nonce->size() < 16 || !mac || mac->size() != 32)
    return out;

  const std::string_view signedPart = token.substr(0, token.size() - parts[5].size() - 1);
  const auto expectedMac = Mac(key, signedPart);
  if (CRYPTO_memcmp(expectedMac.data(), mac->data(), expectedMac.size()) != 0) {
    out.status = CredentialCheck::BadSignature;
    return out;
  }
  out.credential = Credential{provider, std::string(account->begin(), account->end()), expires, std::string(parts[4])};
  if (provider != expected)
    out.status = CredentialCheck::WrongProvider;
  else if (nowMs >= expires)
    out.status = CredentialCheck::Expired;
  else
    out.status = CredentialCheck::Ok;
  return out;
}

std::optional<SigninSettings> LoadSigninSettings(const std::filesystem::path& backendDir, std::string* error) {
  SigninSettings s;
  s.keyFile = backendDir / "signin.key";
  const auto path = backendDir / "signin.json";
  // Without a settings file the defaults stand, with the key at signin.key and both accounts
  // empty.
  if (!std::filesystem::exists(path)) return s;
  auto fail = [&](std::string why) -> std::optional<SigninSettings> {
    if (error) *error = path.string() + ": " + why;
    return std::nullopt;
  };
  auto data = ReadWholeFile(path, 64 * 1024);
  if (!data) return fail("cannot read");
  // With exceptions turned off, bad JSON gives a discarded value, which fails the object test
  // below.
  const auto doc = nlohmann::json::parse(data->begin(), data->end(), nullptr, false);
  if (!doc.is_object()) return fail("not a JSON object");
  // An unknown name, wrong type or lifetime outside 1 to 604800 seconds fails the whole load, so a
  // misspelled member is reported instead of silently leaving its default. Lifetimes are stored in
  // milliseconds: 300 becomes 300000.
  for (const auto& [name, value] : doc.items()) {
    if (name == "keyFile" && value.is_string()) {
      std::filesystem::path p = value.get<std::string>();
      s.keyFile = p.is_absolute() ? p : backendDir / p;
    } else if (name == "googleAccount" && value.is_string()) {
      s.googleAccount = value.get<std::string>();
    } else if (name == "facebookAccount" && value.is_string()) {
      s.facebookAccount = value.get<std::string>();
    } else if ((name == "codeLifetimeSeconds" || name == "tokenLifetimeSeconds") && value.is_number_integer() &&
               value.get<std::int64_t>() > 0 && value.get<std::int64_t>() <= 7 * 24 * 3600) {
      (name == "codeLifetimeSeconds" ? s.codeLifetimeMs : s.tokenLifetimeMs) = value.get<std::int64_t>() * 1000;
    } else {
      return fail("unexpected or malformed member \"" + name + "\"");
    }
  }
  return s;
}

}  // namespace brakmoor::signin
