/*
 * Signs in through providers held by the clients themselves: a provider computes its result during
 * the call, and Device::Post delivers it to the caller later. Both providers are built from one
 * settings load and share one signing key.
 */
#include "services/signin/social_clients.h"

#include "platform/device.h"
#include "services/backend/backend_core.h"

namespace brakmoor {

void LocalGoogleSignIn::Authenticate(std::function<void(bool)> done) {
  const bool ok = provider_.Authenticate();
  // ok is captured by value, so the posted call reports this attempt's result even if the provider
  // has changed since.
  device_.Post([done = std::move(done), ok] { done(ok); });
}

std::string LocalGoogleSignIn::ServerAuthenticationCode() { return provider_.ServerAuthenticationCode().value_or(""); }

namespace {
signin::LocalFacebookOptions WithCancelWhenUnset(signin::LocalFacebookOptions o) {
  // Applied before the provider is built: an empty account turns cancelLogin on, while with an
  // account the caller's flag stays as given.
  if (o.account.empty()) o.cancelLogin = true;
  return o;
}
}  // namespace

LocalFacebookLogin::LocalFacebookLogin(Device& device, signin::LocalFacebookOptions options)
    : device_(device), provider_(WithCancelWhenUnset(std::move(options))) {}

void LocalFacebookLogin::LogInAskingFor(const std::vector<std::string>& permissions,
                                                  std::function<void(const FacebookLoginAnswer&)> done) {
  const signin::FacebookLoginResult r = provider_.LogInAskingFor(permissions);
  FacebookLoginAnswer answer{r.cancelled, r.error, r.accessToken};
  device_.Post([done = std::move(done), answer] { done(answer); });
}

bool ProvideLocalSocialLogins(Device& device, const std::filesystem::path& dataDir, std::string* error) {
  const auto settings = signin::LoadSigninSettings(backend::BackendDirectory(dataDir), error);
  if (!settings) return false;
  auto key = signin::LoadOrCreateSigningKey(settings->keyFile, error);
  // Settings and key are both needed before the first Provide, so a failure here installs neither
  // client.
  if (!key) return false;
  signin::LocalGoogleOptions google;
  google.account = settings->googleAccount;
  google.key = *key;
  google.codeLifetimeMs = settings->codeLifetimeMs;
  signin::LocalFacebookOptions facebook;
  facebook.account = settings->facebookAccount;
  facebook.key = *key;
  facebook.tokenLifetimeMs = settings->tokenLifetimeMs;
  device.Provide<GoogleSignInClient>(std::make_shared<LocalGoogleSignIn>(device, std::move(google)));
  device.Provide<FacebookLogin>(std::make_shared<LocalFacebookLogin>(device, std::move(facebook)));
  return true;
}

}  // namespace brakmoor
