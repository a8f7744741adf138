#pragma once
// Signs the player in to the game backend (at once as a guest keyed by the device's
// identifier, or with Google or Facebook), then reads the sign-in counter and the engagement
// counters and loads the main menu with a progress bar.

#include <string>

#include "platform/component.h"
#include "platform/handle.h"
#include "platform/math.h"

namespace brakmoor {

class SceneObject;
class Image;
class Label;
class Slider;
struct LoginResult;
struct BackendError;

class LoginController : public Component {
 public:
  Ref<SceneObject> LoginPanel;
  Ref<SceneObject> Loggin;
  Ref<Slider> slider;
  Ref<Label> ErrorMessage;
  std::string AuthTicket;
  float speed = 0;
  Ref<Image> Circle;
  Ref<Image> GoogleImage, FacebookImage, GuestImage;
  Ref<Label> GoogleText, FacebookText, GuestText;
  Color GoogleDownColor, GoogleUpColor, FacebookDownColor, FacebookUpColor, GuestDownColor, GuestUpColor, DownColor,
      UpColor;

  void OnSignInWithGoogleButton();
  void OnSignWithFacebookClick();
  void GoogleDown();
  void GoogleUP();
  void FacebookDown();
  void FacbookUP();
  void GuestDown();
  void GuestUP();

  const CallTable* calls() const override;

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void Status(const std::string& text);
  void GuestSignIn();
  void OnSocialSignedIn(const LoginResult& result, const char* loggedInText, int authType);
  void OnSocialRefused(const BackendError& error);
  void LoadMenu();
  Sequence LoadMenuScene();
};

}  // namespace brakmoor
