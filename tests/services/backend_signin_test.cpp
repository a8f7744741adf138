// The local Google and Facebook providers, their signed credentials, the key they are
// signed with, and the backend's checks before it signs anyone in.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "services/backend_fixture.h"
#include "services/signin/local_providers.h"

namespace brakmoor {
namespace {

using signin::Provider;

// Signs players in with credentials made by the local providers and checks which ones the backend
// accepts. A provider first authenticates its account, then issues a signed code or token, which a
// test hands to the backend either intact or altered. The providers and the backend share the
// fixture's clock, f.now, so moving it forward expires credentials already issued. They also share
// the default test key, so a credential signed with another one must fail. The later tests cover
// the signing key file and the settings file on disk, without a backend.
struct SigninFixture : test::StoreTest {
  test::BackendFixture f{GetParam()};
  // The clock lambda captures the fixture and reads f.now at each call, so a provider sees later
  // changes of the time but must not outlive the fixture. Codes live for 60,000 milliseconds.
  signin::LocalGoogleProvider Google(std::string account = "Player.One@example.org") {
    return signin::LocalGoogleProvider({std::move(account), test::TestKey(), 60'000, [this] { return f.now; }});
  }
  signin::LocalFacebookProvider Facebook(std::string account = "fb.player@example.org") {
    signin::LocalFacebookOptions o;
    o.account = std::move(account);
    o.key = test::TestKey();
    o.tokenLifetimeMs = 60'000;
    o.clock = [this] { return f.now; };
    return signin::LocalFacebookProvider(o);
  }
  // Uses EXPECT because ASSERT macros return without a value and so do not compile in a function
  // that returns a string. If no code is issued the result is empty, and the caller's sign-in then
  // fails.
  std::string GoogleCode() {
    auto g = Google();
    EXPECT_TRUE(g.Authenticate());
    return g.ServerAuthenticationCode().value_or("");
  }
};

TEST_P(SigninFixture, AGoogleCodeSignsItsAccountInAndMakesItOnFirstUse) {
  auto google = Google();
  EXPECT_FALSE(google.ServerAuthenticationCode()) << "no code before the user is authenticated";
  ASSERT_TRUE(google.Authenticate());
  auto first = f.core->LoginWithGoogle(*google.ServerAuthenticationCode(), true);
  ASSERT_TRUE(first.ok()) << first.error().report;
  EXPECT_TRUE(first.value().login.newlyCreated);
  EXPECT_EQ(first.value().login.displayName, "");

  // The same address in other letter case must reach the same player, or one person could end up
  // with two accounts.
  auto recased = Google("player.one@EXAMPLE.org");
  ASSERT_TRUE(recased.Authenticate());
  auto second = f.core->LoginWithGoogle(*recased.ServerAuthenticationCode(), true);
  ASSERT_TRUE(second.ok());
  EXPECT_EQ(second.value().login.playerId, first.value().login.playerId);
  EXPECT_FALSE(second.value().login.newlyCreated);
  // The account's address finds the player for a friend request.
  const std::string me = f.Ticket("someone-else");
  // Friend lookup by e-mail address ignores case as well, and uses the address that came with the
  // Google account.
  EXPECT_TRUE(f.core->AddFriend(me, {FriendIdKind::Email, "PLAYER.ONE@example.org"}).ok());
}

TEST_P(SigninFixture, WithoutCreateAccountAnUnknownAccountIsNotMade) {
  const std::string before = f.Fingerprint();
  // The second argument, false, forbids creating an account, so an unknown device yields
  // AccountNotFound and nothing is stored.
  auto r = f.core->SignInByCustomIdentifier("fresh-device", false);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, BackendErrorCode::AccountNotFound);
  EXPECT_EQ(f.Fingerprint(), before);
}

TEST_P(SigninFixture, AnUnconfiguredGoogleAccountDoesNotAuthenticate) {
  auto google = Google("");
  EXPECT_FALSE(google.Authenticate());
  EXPECT_FALSE(google.ServerAuthenticationCode());
}

TEST_P(SigninFixture, FacebookAnswersCancelErrorsOrAFreshTokenEachLogin) {
  auto fb = Facebook();
  // Asking for "email" alone is answered with an error and leaves the user logged out; the logins
  // below ask for "public_profile".
  EXPECT_FALSE(fb.LogInAskingFor({"email"}).error.empty());
  EXPECT_FALSE(fb.IsLoggedIn());
  auto one = fb.LogInAskingFor({"public_profile"});
  ASSERT_TRUE(one.error.empty());
  EXPECT_TRUE(fb.IsLoggedIn());
  auto two = fb.LogInAskingFor({"public_profile"});
  // A credential can be spent only once, so the second login needs a token of its own; with equal
  // tokens the sign-in for b would be refused as reused.
  EXPECT_NE(one.accessToken, two.accessToken);
  auto a = f.core->SignInByFacebook(one.accessToken, true);
  auto b = f.core->SignInByFacebook(two.accessToken, true);
  ASSERT_TRUE(a.ok() && b.ok());
  EXPECT_EQ(a.value().login.playerId, b.value().login.playerId);

  signin::LocalFacebookOptions cancelling;
  cancelling.account = "x@example.org";
  cancelling.key = test::TestKey();
  cancelling.cancelLogin = true;
  EXPECT_TRUE(signin::LocalFacebookProvider(cancelling).LogInAskingFor({"public_profile"}).cancelled);
  // cancelLogin is still set here, yet the login must answer with an error: being uninitialised
  // comes before cancelling.
  cancelling.initialized = false;
  signin::LocalFacebookProvider uninitialised(cancelling);
  EXPECT_FALSE(uninitialised.IsInitialized());
  EXPECT_FALSE(uninitialised.LogInAskingFor({"public_profile"}).error.empty());
  EXPECT_FALSE(Facebook("").LogInAskingFor({"public_profile"}).error.empty());
}

TEST_P(SigninFixture, ForgedExpiredReusedAndMisdirectedCredentialsAreRefusedAndChangeNothing) {
  const std::string spent = GoogleCode();
  // Spends the first code and also creates the account, so both changes are in the store before
  // the fingerprint is taken.
  ASSERT_TRUE(f.core->LoginWithGoogle(spent, true).ok());
  const std::string good = GoogleCode();
  // Kept unaltered until the clock moves at the end. The table uses only a changed copy of it.
  const std::string expiring = GoogleCode();
  const std::string token = Facebook().LogInAskingFor({"public_profile"}).accessToken;

  // Changes the last character of the signature but keeps it a hex digit and the length the same,
  // so the text is still well formed: a final 'a' becomes '0', and '0' becomes '1'.
  auto flipLast = [](std::string s) {
    s.back() = s.back() == '0' ? '1' : '0';
    return s;
  };
  // The code with its field `index` (0 version, 1 provider, 2 account, 3 expiry, 4 nonce)
  // replaced and the signature kept.
  auto withField = [](const std::string& code, int index, const std::string& text) {
    std::size_t start = 0;
    for (int i = 0; i < index; ++i) start = code.find('.', start) + 1;
    return code.substr(0, start) + text + code.substr(code.find('.', start));
  };
  std::string adminHex;
  // Writes the address as lowercase hex, the form of the account field: 'a' is 0x61 and becomes
  // "61". The unsigned type keeps the shift and the index from going negative.
  for (unsigned char c : std::string("admin@example.org")) {
    adminHex += "0123456789abcdef"[c >> 4];
    adminHex += "0123456789abcdef"[c & 15];
  }
  // The same account and lifetime as the default provider, so the signing key is the only thing
  // that can get its code refused.
  signin::LocalGoogleProvider otherKey({"player.one@example.org", test::TestKey(9), 60'000, [this] { return f.now; }});
  ASSERT_TRUE(otherKey.Authenticate());

  struct Case {
    const char* what;
    Provider provider;
    std::string credential;
    BackendErrorCode code;
  };
  // Changing any signed field must break the signature. The expiry row moves the end a day ahead,
  // and the nonce row starts from the spent code, which would otherwise pass as a new one. Intact
  // credentials sent to the wrong provider's sign-in are refused too.
  const Case cases[] = {
      {"reused code", Provider::Google, spent, BackendErrorCode::ReusedCredentials},
      {"signature changed", Provider::Google, flipLast(good), BackendErrorCode::InvalidCredentials},
      {"account changed", Provider::Google, withField(good, 2, adminHex), BackendErrorCode::InvalidCredentials},
      {"expiry extended", Provider::Google, withField(expiring, 3, std::to_string(f.now + 86'400'000)),
       BackendErrorCode::InvalidCredentials},
      {"nonce changed", Provider::Google, withField(spent, 4, std::string(32, '0')),
       BackendErrorCode::InvalidCredentials},
      {"provider changed", Provider::Facebook, withField(good, 1, "facebook"), BackendErrorCode::InvalidCredentials},
      {"signed with another key", Provider::Google, *otherKey.ServerAuthenticationCode(),
       BackendErrorCode::InvalidCredentials},
      {"Facebook token as a Google code", Provider::Google, token, BackendErrorCode::InvalidCredentials},
      {"Google code as a Facebook token", Provider::Facebook, good, BackendErrorCode::InvalidCredentials},
      {"garbage", Provider::Google, "not-a-code", BackendErrorCode::InvalidCredentials},
      {"empty", Provider::Facebook, "", BackendErrorCode::InvalidCredentials},
      {"upper-case hex", Provider::Google,
       [&] {
         // Upper-cases only the signature, the part after the last dot. It stands for the same
         // bytes, but only the lowercase spelling is accepted.
         std::string s = good;
         for (auto i = s.rfind('.') + 1; i < s.size(); ++i) s[i] = static_cast<char>(std::toupper(s[i]));
         return s;
       }(),
       BackendErrorCode::InvalidCredentials},
      {"oversized", Provider::Google, good + std::string(2000, 'a'), BackendErrorCode::RequestTooLarge},
  };
  const std::string before = f.Fingerprint();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both calls allow account creation, so a forged credential that got through, such as the one
    // for the admin address, would create a player and change the fingerprint.
    auto r = c.provider == Provider::Google ? f.core->LoginWithGoogle(c.credential, true)
                                            : f.core->SignInByFacebook(c.credential, true);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().code, c.code) << r.error().report;
  }
  // 61 seconds is one past the lifetime of 60. The clock moves only after the loop, so that expiry
  // cannot be the reason for a refusal in the table.
  f.now += 61'000;
  auto late = f.core->LoginWithGoogle(expiring, true);
  ASSERT_FALSE(late.ok());
  EXPECT_EQ(late.error().code, BackendErrorCode::ExpiredCredentials);
  EXPECT_EQ(f.Fingerprint(), before);
}

TEST_P(SigninFixture, ACodeStaysSpentAcrossARestart) {
  const std::string code = GoogleCode();
  ASSERT_TRUE(f.core->LoginWithGoogle(code, true).ok());
  // Opens the backend again on the same store. The clock has not moved, so the code is still
  // within its lifetime, and only a stored record of its use can refuse it.
  f.Open();
  auto again = f.core->LoginWithGoogle(code, true);
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error().code, BackendErrorCode::ReusedCredentials);
}

struct SigninCredentials : test::StoreTest {};

TEST_P(SigninCredentials, ABackendWithoutAKeyRefusesProviderSignIns) {
  test::BackendFixture f{GetParam()};
  auto options = f.Options();
  // The provider below signs with an empty key too, so the two keys match; the backend must treat
  // having no key as a refusal, not as a key to compare with.
  options.signinKey = {};
  f.core.reset();
  std::string error;
  f.core = backend::Backend::Open(options, &error);
  signin::LocalGoogleProvider google({"a@example.org", signin::SigningKey{}, 60'000, [&] { return f.now; }});
  ASSERT_TRUE(google.Authenticate());
  // Even a code signed with the empty key does not pass.
  auto r = f.core->LoginWithGoogle(*google.ServerAuthenticationCode(), true);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, BackendErrorCode::InvalidCredentials);
}

TEST(SigninKey, IsMadeOnceOwnerOnlyAndReadBack) {
  test::TempDir dir;
  // The test does not create the "backend" directory, so the loader has to make it along with the
  // file.
  const auto path = dir.path() / "backend" / "signin.key";
  std::string error;
  auto made = signin::LoadOrCreateSigningKey(path, &error);
  ASSERT_TRUE(made) << error;
  EXPECT_EQ(made->bytes.size(), signin::kMinKeyBytes);
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // The mask drops the file type bits. 0600 lets the owner read and write, and gives group and
  // others nothing.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  auto read = signin::LoadOrCreateSigningKey(path, &error);
  ASSERT_TRUE(read) << error;
  // A later call must read the stored key and not make a new one, or credentials signed earlier
  // would stop verifying.
  EXPECT_EQ(read->bytes, made->bytes);
  EXPECT_NE(made->bytes, signin::LoadOrCreateSigningKey(dir.path() / "other.key", &error)->bytes);
}

TEST(SigninKey, RefusesKeyFilesOthersCanReachAndShortOrMalformedKeys) {
  test::TempDir dir;
  struct Case {
    const char* what;
    std::string text;
    mode_t mode;
    const char* says;
  };
  // Two hex characters make a byte, so 64 characters are exactly the required 32 bytes and 62 are
  // only 31. The first row holds a well-formed key, which leaves its mode as the only reason to
  // refuse it.
  const Case cases[] = {
      {"readable by others", std::string(64, 'a'), 0644, "read or written by others"},
      {"short", std::string(62, 'a'), 0600, "shorter than 32 bytes"},
      {"not hex", std::string(64, 'z'), 0600, "not lowercase hex"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = dir.path() / (std::string(c.what) + ".key");
    // The stream is a temporary, so the file is closed and its text written out by the end of this
    // statement, before the key is loaded. The mode is set afterwards because a new file's mode
    // depends on the umask.
    std::ofstream(path) << c.text;
    ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
    std::string error;
    EXPECT_FALSE(signin::LoadOrCreateSigningKey(path, &error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(SigninSettings, NameTheKeyFileAndAccountsAndRefuseUnknownMembers) {
  test::TempDir dir;
  std::string error;
  // With no signin.json in the directory the defaults apply; a missing file is not an error.
  auto defaults = signin::LoadSigninSettings(dir.path(), &error);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults->keyFile, dir.path() / "signin.key");

  std::ofstream(dir.path() / "signin.json")
      << R"({"keyFile": "keys/k", "googleAccount": "g@example.org", "codeLifetimeSeconds": 30})";
  auto s = signin::LoadSigninSettings(dir.path(), &error);
  ASSERT_TRUE(s) << error;
  // A relative keyFile is resolved against the settings directory, not the working directory.
  EXPECT_EQ(s->keyFile, dir.path() / "keys/k");
  EXPECT_EQ(s->googleAccount, "g@example.org");
  EXPECT_EQ(s->codeLifetimeMs, 30'000);

  // Opening the file again truncates it, so this member stands alone. An unknown member makes the
  // whole load fail, and the error names it.
  std::ofstream(dir.path() / "signin.json") << R"({"key": "0123"})";
  EXPECT_FALSE(signin::LoadSigninSettings(dir.path(), &error));
  EXPECT_NE(error.find("\"key\""), std::string::npos);
}

// TEST_P bodies run only for suites that are instantiated with parameters, so a new parameterised
// fixture needs a line like these.
BOTH_STORES(SigninFixture);
BOTH_STORES(SigninCredentials);

}  // namespace
}  // namespace brakmoor
