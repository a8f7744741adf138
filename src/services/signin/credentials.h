#pragma once
// Sign-in credentials issued by the local providers and checked by the backend: a Google
// server authentication code or a Facebook access token is the provider, the account, an
// expiry and a random nonce, signed with HMAC-SHA256 under a key kept in the data folder.
//
//   bm1.<provider>.<account as hex>.<expiry, ms since the epoch>.<nonce as hex>.<mac as hex>
//
// The key is never built into the program: it is read from a key file named by the sign-in
// settings, and made (32 random bytes, mode 0600) when the file does not exist yet.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brakmoor::signin {

// Milliseconds since the epoch; injected so tests control expiry.
using Clock = std::function<std::int64_t()>;
std::int64_t SystemNowMs();

// Google and Facebook sign in; the store signs purchase receipts (the account is the product);
// the backend signs its session tickets (the account is the player).
enum class Provider { Google, Facebook, Store, Session };
std::string_view ProviderName(Provider p);

struct SigningKey {
  std::vector<std::uint8_t> bytes;
};
inline constexpr std::size_t kMinKeyBytes = 32;

// Reads the key file (hex text); makes one when it is missing. Refuses a key file that
// others than its owner may read or write, and a key shorter than kMinKeyBytes.
std::optional<SigningKey> LoadOrCreateSigningKey(const std::filesystem::path& path, std::string* error);

// Cryptographic randomness (OpenSSL); false when the generator fails.
bool RandomBytes(std::span<std::uint8_t> out);
// `bytes` random bytes as lowercase hex; throws std::runtime_error when the generator fails.
std::string RandomHex(std::size_t bytes);

struct Credential {
  Provider provider = Provider::Google;
  std::string account;
  std::int64_t expiresAtMs = 0;
  std::string nonce;  // hex, unique per credential
};

inline constexpr std::size_t kMaxCredentialBytes = 1024;
inline constexpr std::size_t kMaxAccountBytes = 254;

std::string IssueCredential(const SigningKey& key, const Credential& credential);

enum class CredentialCheck { Ok, Malformed, BadSignature, WrongProvider, Expired };

struct VerifiedCredential {
  CredentialCheck status = CredentialCheck::Malformed;
  Credential credential;  // filled when the signature holds
};

// Checks form, signature (in constant time), provider and expiry, in that order. A token
// whose signature does not hold tells nothing about its contents.
VerifiedCredential VerifyCredential(const SigningKey& key, Provider expected, std::string_view token,
                                    std::int64_t nowMs);

// The sign-in settings of a data folder: `<backend dir>/signin.json`, all members optional:
//   {"keyFile": "signin.key", "googleAccount": "...", "facebookAccount": "...",
//    "codeLifetimeSeconds": 300, "tokenLifetimeSeconds": 3600}
// A relative key file is taken relative to the settings' folder.
struct SigninSettings {
  std::filesystem::path keyFile;
  std::string googleAccount;
  std::string facebookAccount;
  std::int64_t codeLifetimeMs = 5 * 60 * 1000;
  std::int64_t tokenLifetimeMs = 60 * 60 * 1000;
};
std::optional<SigninSettings> LoadSigninSettings(const std::filesystem::path& backendDir, std::string* error);

}  // namespace brakmoor::signin
