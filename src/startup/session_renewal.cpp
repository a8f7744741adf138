/*
 * Signs the same account in again after its session ends, retrying with growing pauses.
 * Session-end reports from the backend and ticket refusals from the room client both arrive at
 * SessionEnded, which only sets a due time; OnFrame starts Attempt when that time comes. The
 * answer goes to SignedIn, which ends the renewal, or to Failed, which either schedules another
 * attempt or stops until Keep is called again. renewing_ covers the whole renewal, waits included,
 * and inFlight_ covers a single attempt.
 */
#include "startup/session_renewal.h"

#include <algorithm>
#include <cstdio>

#include "platform/clients/backend_client.h"
#include "platform/clients/social_login.h"
#include "platform/device.h"
#include "platform/scene_object.h"
#include "state/game_manager.h"

namespace brakmoor {
namespace {

// The backend could not be reached or asked for a pause: worth trying again. Anything else
// is its answer about the account or the credential.
bool Passing(const BackendError& e) {
  return e.code == BackendErrorCode::ServiceUnavailable || e.code == BackendErrorCode::LimitReached;
}

const char* NameOf(SessionRenewal::Way way) {
  switch (way) {
    case SessionRenewal::Way::Guest: return "guest";
    case SessionRenewal::Way::Google: return "Google";
    case SessionRenewal::Way::Facebook: return "Facebook";
  }
  return "guest";
}

}  // namespace

SessionRenewal* SessionRenewal::Instance() { return Device::Current().instances().Get<SessionRenewal>(); }

void SessionRenewal::Keep(SceneObject& hubObject, Way way) {
  SessionRenewal* kept = hubObject.FindComponent<SessionRenewal>();
  if (!kept) kept = &hubObject.Attach<SessionRenewal>();
  kept->way_ = way;
  // A fresh sign-in lifts an earlier refusal; while refusal_ is set, SessionEnded does nothing.
  kept->refusal_.clear();
}

void SessionRenewal::OnCreate() {
  // Only the instance that holds the claim watches the backend; a duplicate removes itself before
  // WatchSessionEnd.
  if (!device().instances().Claim(this)) {
    world().Destroy(*this);
    return;
  }
  if (auto* backend = device().FindSubsystem<BackendClient>())
    backend->WatchSessionEnd([this] { SessionEnded("the backend no longer knows the session"); }, *this);
}

void SessionRenewal::OnEnabled() {
  if (RoomClient* rooms = device().FindSubsystem<RoomClient>()) rooms->Subscribe(*this, *this);
}

void SessionRenewal::OnDisabled() {
  if (RoomClient* rooms = device().FindSubsystem<RoomClient>()) rooms->Unsubscribe(*this);
}

void SessionRenewal::OnDisconnected(DisconnectReason reason) {
  if (reason == DisconnectReason::TicketRefused) SessionEnded("the room service did not accept the session ticket");
}

void SessionRenewal::SessionEnded(const std::string& why) {
  // The backend and the room client can both report the same ended session; the second report must
  // not reset the wait of a renewal under way.
  if (renewing_ || !refusal_.empty()) return;
  log().Info("Session ended (" + why + "): signing in again as " + NameOf(way_));
  renewing_ = true;
  wait_ = kFirstWaitSeconds;
  due_ = WallSeconds();  // at once
}

void SessionRenewal::OnFrame() {
  if (renewing_ && !inFlight_ && WallSeconds() >= due_) Attempt();
}

void SessionRenewal::Attempt() {
  auto* backend = device().FindSubsystem<BackendClient>();
  if (!backend) return Failed("No game backend", "no game backend on this device", true);
  // Set before the request goes out, so OnFrame cannot start a second attempt while this one waits
  // for its answer.
  inFlight_ = true;
  Ref<SessionRenewal> self(this);
  auto signedIn = [self](const LoginResult& r) {
    if (self) self->SignedIn(r);
  };
  auto failed = [self](const BackendError& e) {
    // An error that is not Passing counts as a refusal: LimitReached is tried again, while an
    // answer about the account stops the renewal.
    if (self) self->Failed(e.errorMessage, e.report.empty() ? e.errorMessage : e.report, !Passing(e));
  };
  switch (way_) {
    case Way::Guest:
      backend->SignInByCustomIdentifier(device().app().deviceUniqueIdentifier(), true, signedIn, failed, this);
      return;
    case Way::Google: {
      auto* google = device().FindSubsystem<GoogleSignInClient>();
      if (!google) return Failed("No Google sign-in", "no Google sign-in on this device", true);
      // The platform's client signs the known user in without a dialog.
      google->Authenticate([self, signedIn, failed](bool ok) {
        if (!self) return;
        auto* g = self->device().FindSubsystem<GoogleSignInClient>();
        auto* b = self->device().FindSubsystem<BackendClient>();
        // Reported as not refused, so a failed Google authentication is tried again after the
        // wait, whereas a cancelled Facebook login below ends the renewal.
        if (!ok || !g || !b)
          return self->Failed("", "the Google sign-in did not authenticate the player", false);
        b->SignInByGoogle(g->ServerAuthenticationCode(), true, signedIn, failed, self.get());
      });
      return;
    }
    case Way::Facebook: {
      auto* facebook = device().FindSubsystem<FacebookLogin>();
      if (!facebook) return Failed("No Facebook login", "no Facebook login on this device", true);
      facebook->LogInAskingFor({"public_profile"}, [self, signedIn, failed](const FacebookLoginAnswer& a) {
        if (!self) return;
        if (a.cancelled) return self->Failed("The Facebook login was cancelled", "the Facebook login was cancelled", true);
        auto* b = self->device().FindSubsystem<BackendClient>();
        if (!a.error.empty() || a.accessToken.empty() || !b)
          return self->Failed("", "the Facebook login failed: " + a.error, false);
        b->SignInByFacebook(a.accessToken, true, signedIn, failed, self.get());
      });
      return;
    }
  }
}

void SessionRenewal::SignedIn(const LoginResult& r) {
  inFlight_ = false;
  renewing_ = false;
  ++renewals_;
  log().Info("Signed in again as " + r.playerId);
  if (GameManager* hub = GameManager::Instance()) hub->displayName = r.displayName;
  // Connects only from Disconnected, so a room client in any other state is left alone.
  if (RoomClient* rooms = device().FindSubsystem<RoomClient>(); rooms && rooms->State() == RoomClientState::Disconnected)
    rooms->Connect();
}

void SessionRenewal::Failed(const std::string& shown, const std::string& report, bool refused) {
  inFlight_ = false;
  if (refused) {
    renewing_ = false;
    // refusal_ has to end up non-empty to block further renewals, so the report is used when there
    // is no text for the player.
    refusal_ = shown.empty() ? report : shown;
    log().Error("Signing in again was refused, online play stops: " + report);
    return;
  }
  char wait[16];
  std::snprintf(wait, sizeof wait, "%.1f", wait_);
  log().Info(std::string("Signing in again failed, trying again in ") + wait + " s: " + report);
  // The present wait is used before it is doubled: failures in a row wait 0.5, 1, 2, 4, 8 and then
  // 8 seconds each time.
  due_ = WallSeconds() + wait_;
  wait_ = std::min(wait_ * 2, kLongestWaitSeconds);
}

}  // namespace brakmoor
