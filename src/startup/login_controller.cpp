/*
 * Takes the player from sign-in to the main menu. OnStart signs in as a guest without waiting for
 * input, while the button handlers obtain a Google or Facebook credential, keep it in AuthTicket
 * and pass it to the backend. Success on either route records the display name and the way of
 * renewal on the hub, stores the AuthType preference and enters LoadMenu; a social sign-in refused
 * by the backend falls back to the guest route. LoadMenu sends its statistics requests and starts
 * loading the scene without waiting for their answers.
 */
#include "startup/login_controller.h"

#include <algorithm>

#include "platform/clients/backend_client.h"
#include "platform/device.h"
#include "startup/waiting_screen.h"
#include "platform/clients/social_login.h"
#include "platform/ui/graphic.h"
#include "platform/ui/slider.h"
#include "state/game_manager.h"
#include "state/player_engagement.h"
#include "state/statistic_families.h"
#include "startup/session_renewal.h"

namespace brakmoor {
namespace {

void Tint(const Ref<Image>& image, Color c) {
  if (image) image->color = c;
}

void Tint(const Ref<Label>& label, Color c) {
  if (label) label->color = c;
}

// The sign-in counter: read it, then send it plus one (re-sent without limit on errors).
void SendGameCounter(GameManager& hub, BackendClient& backend) {
  // hub.GameCounter is not changed here, so a retry sends the same total again and not one more:
  // after reading 4, each attempt sends AddToStatistic(4, 1).
  ServerFunctionCall request;
  request.functionName = kGameCounterFunction;
  request.functionParameter = {{kGameCounterArgument, AddToStatistic(hub.GameCounter, 1)}};
  request.recordEvent = true;
  backend.CallServerFunction(
      request, [&hub](const ServerFunctionResult& r) { LogMessageValue(hub.log(), r); },
      [&hub, &backend](const BackendError&) { SendGameCounter(hub, backend); }, &hub);
}

}  // namespace

const CallTable* LoginController::calls() const {
  using L = LoginController;
  static const CallTable table({
      CallTable::Entry("OnSignInWithGoogleButton", &L::OnSignInWithGoogleButton),
      CallTable::Entry("OnSignWithFacebookClick", &L::OnSignWithFacebookClick),
      CallTable::Entry("GoogleDown", &L::GoogleDown),
      CallTable::Entry("GoogleUP", &L::GoogleUP),
      CallTable::Entry("FacebookDown", &L::FacebookDown),
      CallTable::Entry("FacbookUP", &L::FacbookUP),
      CallTable::Entry("GuestDown", &L::GuestDown),
      CallTable::Entry("GuestUP", &L::GuestUP),
  });
  return &table;
}

void LoginController::Status(const std::string& text) {
  if (ErrorMessage) ErrorMessage->text = text;
}

void LoginController::OnStart() {
  if (slider) slider->sceneObject().SetActive(false);
  Show(Loggin, false);
  Show(LoginPanel, false);
  Status("GUEST LOGIN");
  GuestSignIn();
  speed = 0;
}

void LoginController::OnFrame() {
  if (Loggin && Loggin->activeInScene()) {
    TurnSpinner(speed, Circle);
  } else {
    speed = 0;
  }
}

void LoginController::GuestSignIn() {
  Status("GUEST: LOGIN INSTANTIATED");
  Show(Loggin, true);
  auto* backend = device().FindSubsystem<BackendClient>();
  if (!backend) {
    log().Error("No game backend");
    return;
  }
  backend->SignInByCustomIdentifier(
      device().app().deviceUniqueIdentifier(), true,
      [this](const LoginResult& r) {
        log().Info(r.playerId);
        Show(Loggin, false);
        GameManager* hub = GameManager::Instance();
        if (hub) {
          hub->GetStatistics();
          hub->displayName = r.displayName;
          SessionRenewal::Keep(hub->sceneObject(), SessionRenewal::Way::Guest);
        }
        Show(LoginPanel, false);
        if (slider) slider->sceneObject().SetActive(true);
        Status("GUEST: LOGGED IN");
        // AuthType is 0 for Google, 1 for Facebook and 2 for guest.
        device().prefs().WriteInt("AuthType", 2);
        LoadMenu();
      },
      [this](const BackendError& e) {
        Show(Loggin, false);
        GuestSignIn();  // again at once, without limit
        // Set after GuestSignIn(), which writes its own status and would otherwise replace the
        // failure text.
        Status("GUEST: LOGIN FAILED, RETRY. " + e.errorMessage);
      },
      this);
}

void LoginController::OnSignInWithGoogleButton() {
  auto* google = device().FindSubsystem<GoogleSignInClient>();
  // The answer can arrive after this component is gone, so the callback holds a Ref and tests it
  // before use.
  Ref<LoginController> self(this);
  auto answered = [self](bool success) {
    if (!self) return;
    LoginController& c = *self;
    c.Status("GOOGLE: AUTHENTICATION BEGAN");
    if (!success) {
      Show(c.LoginPanel, true);
      c.Status("GOOGLE: LOGIN FAILED, RETRY");
      return;
    }
    auto* client = c.device().FindSubsystem<GoogleSignInClient>();
    // Read inside the answer, when the code has been stored; ServerGoogleSignIn empties it again
    // at the next Authenticate().
    c.AuthTicket = client ? client->ServerAuthenticationCode() : std::string();
    c.Status("GOOGLE: AUTHENTICATED");
    auto* backend = c.device().FindSubsystem<BackendClient>();
    if (!backend) return c.log().Error("No game backend");
    backend->SignInByGoogle(
        c.AuthTicket, true, [&c](const LoginResult& r) { c.OnSocialSignedIn(r, "GOOGLE: LOGGED IN", 0); },
        [&c](const BackendError& e) { c.OnSocialRefused(e); }, &c);
  };
  if (google) {
    google->Authenticate(answered);
  } else {
    // No Google client on this device: it answers as a refused authentication.
    device().Post([answered] { answered(false); });
  }
  // With a client that posts its answer this line is written first, and the answer's own status
  // texts replace it later.
  Status("END OF GOOGLE");
}

void LoginController::OnSignWithFacebookClick() {
  Status("FACEBOOK: AUTHENTICATION BEGAN");
  Ref<LoginController> self(this);
  auto answered = [self](const FacebookLoginAnswer& a) {
    if (!self) return;
    LoginController& c = *self;
    // A cancelled dialog or an error only changes the status text; the failed check further down
    // also brings LoginPanel back.
    if (a.cancelled) return c.Status("FACEBOOK: LOGIN CANCELLED");
    if (!a.error.empty()) return c.Status("FACEBOOK: " + a.error);
    c.AuthTicket = a.accessToken;
    c.Status("FACEBOOK: GET ACCESS TOKEN");
    c.Status("FACEBOOK: LOGIN INSTANTIATED");
    auto* fb = c.device().FindSubsystem<FacebookLogin>();
    // The client must report a login and the ticket must be non-empty; ServerFacebookLogin stores
    // its token before answering, which lets this check pass.
    if (!fb || !fb->IsInitialized() || !fb->IsLoggedIn() || c.AuthTicket.empty()) {
      Show(c.LoginPanel, true);
      return c.Status("FACEBOOK: LOGIN FAILED, RETRY");
    }
    c.Status("FACEBOOK: AUTHENTICATED");
    auto* backend = c.device().FindSubsystem<BackendClient>();
    if (!backend) return c.log().Error("No game backend");
    backend->SignInByFacebook(
        c.AuthTicket, true, [&c](const LoginResult& r) { c.OnSocialSignedIn(r, "FACEBOOK: LOGGED IN", 1); },
        [&c](const BackendError& e) { c.OnSocialRefused(e); }, &c);
  };
  if (auto* fb = device().FindSubsystem<FacebookLogin>()) {
    // ServerFacebookLogin answers with an error when public_profile is not among the permissions.
    fb->LogInAskingFor({"public_profile"}, answered);
  } else {
    // No Facebook login on this device: it answers as a cancelled dialog.
    device().Post([answered] { answered(FacebookLoginAnswer{true, {}, {}}); });
  }
  Status("END OF FACEBOOK");
}

void LoginController::OnSocialSignedIn(const LoginResult& r, const char* loggedInText, int authType) {
  if (GameManager* hub = GameManager::Instance()) {
    hub->GetStatistics();
    hub->displayName = r.displayName;
    // Any authType other than 0 is kept as Facebook, so a further provider would need its own case
    // here.
    SessionRenewal::Keep(hub->sceneObject(),
                         authType == 0 ? SessionRenewal::Way::Google : SessionRenewal::Way::Facebook);
  }
  Status(loggedInText);
  Show(LoginPanel, false);
  if (slider) slider->sceneObject().SetActive(true);
  device().prefs().WriteInt("AuthType", authType);
  LoadMenu();
}

void LoginController::OnSocialRefused(const BackendError& e) {
  // The order matters: GuestSignIn() shows Loggin and sets its own status, then the next two lines
  // hide the panel and leave the refusal text in place while the guest request runs.
  GuestSignIn();
  Show(Loggin, false);
  Status(e.errorMessage);
}

void LoginController::LoadMenu() {
  GameManager* hub = GameManager::Instance();
  auto* backend = device().FindSubsystem<BackendClient>();
  if (hub && backend) {
    // The counters belong to the hub, which outlives this scene.
    backend->ReadPlayerStatistics(
        [hub, backend](const StatisticsResult& r) {
          // If the counter is not in the answer, hub->GameCounter keeps its present value and the
          // total is computed from that.
          for (const auto& s : r.statistics)
            if (s.statisticName == kGameCounterStatistic) hub->GameCounter = s.value;
          // Sent from the read's success callback, so a failed read sends no total and cannot
          // overwrite the server's count with a stale one.
          SendGameCounter(*hub, *backend);
        },
        [hub](const BackendError& e) { hub->log().Error(e.report); }, hub);
    backend->ReadPlayerStatistics([hub](const StatisticsResult& r) { PlayerEngagement::ReadCounters(*hub, r); },
                                 [hub](const BackendError& e) { hub->log().Error(e.report); }, hub);
  }
  if (slider) slider->sceneObject().SetActive(true);
  Status("LOADING LEVEL");
  StartSequence(LoadMenuScene());
}

Sequence LoginController::LoadMenuScene() {
  auto load = device().scenes().LoadInBackground(1);
  while (load && !load->isDone) {
    // Progress 0.45 gives 0.5 and 0.9 fills the bar; 1.0 would give about 1.11, which the clamp
    // brings back to 1.
    if (slider) slider->SetValue(std::clamp(load->progress / 0.9f, 0.0f, 1.0f));
    // Gives the frame back between checks; without it the loop would hold the thread until the
    // load is done.
    co_await NextFrame();
  }
}

// Each button has its own image colours, while DownColor and UpColor are shared by the three
// texts.
void LoginController::GoogleDown() {
  Tint(GoogleImage, GoogleDownColor);
  Tint(GoogleText, DownColor);
}
void LoginController::GoogleUP() {
  Tint(GoogleImage, GoogleUpColor);
  Tint(GoogleText, UpColor);
}
void LoginController::FacebookDown() {
  Tint(FacebookImage, FacebookDownColor);
  Tint(FacebookText, DownColor);
}
void LoginController::FacbookUP() {
  Tint(FacebookImage, FacebookUpColor);
  Tint(FacebookText, UpColor);
}
void LoginController::GuestDown() {
  Tint(GuestImage, GuestDownColor);
  Tint(GuestText, DownColor);
}
void LoginController::GuestUP() {
  Tint(GuestImage, GuestUpColor);
  Tint(GuestText, UpColor);
}

}  // namespace brakmoor
