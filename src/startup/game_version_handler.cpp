/*
 * Decides whether the player sees sign-in, an update offer or a connection message. OnStart goes
 * straight to OnNoUpdateFound when the hub is already marked as checked; otherwise, if online, it
 * subscribes to the remote configuration, and OnFetchCompleted later compares versions and picks
 * the panels. OnUpdate and OnDeclineUpdate handle the answer to the offer, and the hub carries the
 * links and the checked mark between these steps.
 */
#include "startup/game_version_handler.h"

#include "platform/device.h"
#include "startup/waiting_screen.h"
#include "platform/clients/remote_config.h"
#include "platform/ui/graphic.h"
#include "state/game_manager.h"

namespace brakmoor {
namespace {

// Starts counted for the rate prompt; "RateType" -1 stops the counting.
void CountStart(Preferences& prefs) {
  // Missing keys are written as 0 first, so on the first start the counter goes from 0 to 1; with
  // RateType at -1 it keeps its value.
  if (!prefs.Has("RateCounter")) prefs.WriteInt("RateCounter", 0);
  if (!prefs.Has("RateType")) prefs.WriteInt("RateType", 0);
  if (prefs.ReadInt("RateType") != -1) prefs.WriteInt("RateCounter", prefs.ReadInt("RateCounter") + 1);
}

}  // namespace

const CallTable* GameVersionHandler::calls() const {
  static const CallTable table({CallTable::Entry("OnUpdate", &GameVersionHandler::OnUpdate),
                                CallTable::Entry("OnDeclineUpdate", &GameVersionHandler::OnDeclineUpdate),
                                CallTable::Entry("OnNoUpdateFound", &GameVersionHandler::OnNoUpdateFound)});
  return &table;
}

void GameVersionHandler::OnStart() {
  GameManager* hub = GameManager::Instance();
  if (hub && hub->IsVersionChecked) {
    OnNoUpdateFound();
  } else {
    Show(LoginScreen, false);
    Show(LoginController, false);
    Show(NewVersionCheck, true);
    Show(VersionCheckScreen, false);
    Show(UpdateScreen, false);
    if (device().app().reachability() != Reachability::NotReachable) {
      if (auto* config = device().FindSubsystem<RemoteConfig>()) {
        config->SubscribeFetchCompleted(*this, [this](int code) { OnFetchCompleted(code); });
      } else {
        log().Error("No remote configuration service");
      }
    } else {
      Show(NewVersionCheck, false);
      Show(VersionCheckScreen, true);
      if (Message) {
        Message->text = kNoConnectionFirst;
        Message->text += kNoConnectionSecond;
      }
    }
  }
  // Reached on each path above, so offline starts and starts with the check already done count
  // too.
  CountStart(device().prefs());
  speed = 0;
}

void GameVersionHandler::OnFrame() {
  // The spinner turns a fixed step per frame while its panel shows.
  if (NewVersionCheck && NewVersionCheck->activeInScene()) {
    TurnSpinner(speed, Circle);
  } else {
    speed = 0;
  }
}

void GameVersionHandler::OnFetchCompleted(int statusCode) {
  // The subscription ends with this component, so the panels here are this scene's.
  GameManager* hub = GameManager::Instance();
  const auto* config = device().FindSubsystem<RemoteConfig>();
  if (hub && config) {
    hub->RateUsLink = config->ReadString("RateUsLink");
    hub->UpdateLink = config->ReadString("UpdateLink");
    hub->PrivacyPolicyLink = config->ReadString("PrivacyPolicyLink");
    hub->TermsConditionsLink = config->ReadString("TermsConditionsLink");
    hub->FacebookLink = config->ReadString("FacebookLink");
    // OnStart skips the check for as long as the hub keeps this mark.
    hub->IsVersionChecked = true;
  }
  const std::string remoteVersion = config ? config->ReadString("Version").value_or("") : "";
  // Only equality counts, not order: app 1.4 with remote 1.3 leads to the update panel just as
  // remote 1.5 does.
  if (device().app().version() == remoteVersion) {
    OnNoUpdateFound();
    return;
  }
  // The status code chooses the text alone; the version comparison above has already decided that
  // the panel shows.
  if (Message) Message->text = statusCode == 200 ? kUpdateFound : kCheckingError;
  Show(NewVersionCheck, false);
  Show(VersionCheckScreen, true);
  Show(UpdateScreen, true);
}

void GameVersionHandler::OnNoUpdateFound() {
  Show(LoginScreen, true);
  Show(LoginController, true);
  Show(NewVersionCheck, false);
  Show(VersionCheckScreen, false);
  Show(UpdateScreen, false);
}

void GameVersionHandler::OnUpdate() {
  GameManager* hub = GameManager::Instance();
  // The link has three states: unset does nothing, empty asks for a manual update, and any other
  // text is opened.
  if (!hub || !hub->UpdateLink) return;
  if (hub->UpdateLink->empty()) {
    Show(UpdateScreen, false);
    if (Message) Message->text = kManualUpdate;
    return;
  }
  device().app().OpenLink(*hub->UpdateLink);
}

void GameVersionHandler::OnDeclineUpdate() { device().app().Quit(); }

}  // namespace brakmoor
