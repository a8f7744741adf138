#pragma once
// The menu's central object as the matchmaking and chat components see it. They sit on that
// object beside the menu controller and the menu's sounds, which belong to the menu layer
// above this one; the menu implements these two interfaces, so the includes point one way.

#include <string>
#include <vector>

#include "platform/clients/backend_client.h"
#include "platform/component.h"

namespace brakmoor {

// The menu controller's share in online play.
class MenuHost : public Component {
 public:
  // Shows the content panel of that name and hides the others; the empty text hides all.
  virtual void ActivatePanel(const std::string& panelNameToBeActivated) = 0;
  // The display names of the player's backend friends, each once, in the order first seen.
  virtual const std::vector<std::string>& FriendNames() const = 0;
  // The menu's handler of failed backend requests.
  virtual void OnError(const BackendError& error) = 0;
};

// The menu sounds that rooms and chat play.
class MenuSounds : public Component {
 public:
  virtual void InsideUI() = 0;
  virtual void CreateRoomUI() = 0;
};

}  // namespace brakmoor
