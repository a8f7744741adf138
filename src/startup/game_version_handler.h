#pragma once
// The version check of the first scene: once per run, waits for the remote configuration,
// copies the outside links into the state hub and compares versions; reveals sign-in, offers
// an update, or asks an offline player to connect and restart. Also counts starts for the
// rate prompt.

#include "platform/component.h"
#include "platform/handle.h"

namespace brakmoor {

class SceneObject;
class Image;
class Label;

class GameVersionHandler : public Component {
 public:
  Ref<SceneObject> LoginScreen;
  Ref<SceneObject> LoginController;
  Ref<SceneObject> NewVersionCheck;
  Ref<SceneObject> VersionCheckScreen;
  Ref<SceneObject> UpdateScreen;
  Ref<Image> Circle;
  Ref<Label> Message;
  float speed = 0;

  static constexpr const char* kNoConnectionFirst = "INTERNET CONNECTION NOT FOUND.\n";
  static constexpr const char* kNoConnectionSecond = "\nCONNECT TO THE INTERNET AND RESTART GAME.";
  static constexpr const char* kUpdateFound = "UPDATE FOUND. DO YOU WANT TO UPDATE?";
  static constexpr const char* kCheckingError = "VERSION CHECKING ERROR. DO YOU WANT TO CHECK NEW UPDATE?";
  static constexpr const char* kManualUpdate = "ERROR! YOU HAVE TO MANUALLY UPDATE.";

  void OnUpdate();
  void OnDeclineUpdate();
  void OnNoUpdateFound();

  const CallTable* calls() const override;

 protected:
  void OnStart() override;
  void OnFrame() override;

 private:
  void OnFetchCompleted(int statusCode);
};

}  // namespace brakmoor
