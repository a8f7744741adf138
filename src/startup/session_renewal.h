#pragma once
// Keeps the player signed in for the whole run. When a service says the session is over (the
// backend answers NotSignedIn, the room or chat service does not accept the ticket: the
// server restarted, the session expired), it signs the same account in again the way the
// player signed in, without asking, and tries again after growing waits while the backend
// cannot be reached. A sign-in the backend refuses stops it, and `refusal` says why. Once
// signed in again it connects the room service again; the menu's chat follows that
// connection.
//
// A successful sign-in puts it on the state hub's object, so it lasts as long as the hub.

#include <string>

#include "platform/clients/room_client.h"
#include "platform/component.h"

namespace brakmoor {

struct BackendError;
struct LoginResult;

class SessionRenewal : public Component, public RoomListener {
 public:
  // The way the player signed in, which is the way it signs in again.
  enum class Way { Guest, Google, Facebook };

  static SessionRenewal* Instance();
  // Remembers `way` on the hub's object (made there once).
  static void Keep(SceneObject& hubObject, Way way);

  // The session is over: signs in again, unless that is under way or was refused.
  void SessionEnded(const std::string& why);
  // Signing in again (or waiting to try again).
  bool renewing() const { return renewing_; }
  // Why the backend refused to sign the player in again; empty unless it did.
  const std::string& refusal() const { return refusal_; }
  Way way() const { return way_; }
  int renewals() const { return renewals_; }  // sign-ins made again this run

  void OnDisconnected(DisconnectReason reason) override;

  static constexpr double kFirstWaitSeconds = 0.5;
  static constexpr double kLongestWaitSeconds = 8;

 protected:
  void OnCreate() override;
  void OnEnabled() override;
  void OnDisabled() override;
  void OnFrame() override;

 private:
  void Attempt();
  void SignedIn(const LoginResult& result);
  // `shown`: the line for the player; `report`: the log's.
  void Failed(const std::string& shown, const std::string& report, bool refused);

  Way way_ = Way::Guest;
  bool renewing_ = false;
  bool inFlight_ = false;
  double due_ = 0;
  double wait_ = kFirstWaitSeconds;
  int renewals_ = 0;
  std::string refusal_;
};

}  // namespace brakmoor
