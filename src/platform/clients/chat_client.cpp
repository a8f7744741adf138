/*
 * Turns chat error codes, connection states and disconnect reasons into fixed text, returned as
 * string literals that callers never free and may keep.
 */
#include "platform/clients/chat_client.h"

namespace brakmoor {

const char* ChatErrorName(ChatErrorCode code) {
  // Without a default label, a compiler that warns about unhandled enumerators can point out a
  // code added without its name.
  switch (code) {
    case ChatErrorCode::NotConnected: return "NotConnected";
    case ChatErrorCode::BadTicket: return "BadTicket";
    case ChatErrorCode::WrongUser: return "WrongUser";
    case ChatErrorCode::NotFriend: return "NotFriend";
    case ChatErrorCode::EmptyText: return "EmptyText";
    case ChatErrorCode::TextTooLong: return "TextTooLong";
    case ChatErrorCode::InvalidText: return "InvalidText";
    case ChatErrorCode::ControlCharacter: return "ControlCharacter";
    case ChatErrorCode::RateLimited: return "RateLimited";
    case ChatErrorCode::MailboxFull: return "MailboxFull";
    case ChatErrorCode::BadState: return "BadState";
    case ChatErrorCode::BadChannel: return "BadChannel";
    case ChatErrorCode::Unavailable: return "Unavailable";
    case ChatErrorCode::BadVersion: return "BadVersion";
  }
  // Reached by a value that matches no case, such as an integer cast to the enum, so the result is
  // never null.
  return "Unknown";
}

const char* ChatStateName(ChatClientState state) {
  switch (state) {
    case ChatClientState::Disconnected: return "Disconnected";
    case ChatClientState::Connecting: return "Connecting";
    case ChatClientState::Connected: return "Connected";
    case ChatClientState::Disconnecting: return "Disconnecting";
  }
  // Keeps the result printable for a value outside the four states.
  return "Unknown";
}

const char* ChatReasonName(ChatDisconnectReason reason) {
  switch (reason) {
    case ChatDisconnectReason::Requested: return "Requested";
    case ChatDisconnectReason::Refused: return "Refused";
    case ChatDisconnectReason::Replaced: return "Replaced";
    case ChatDisconnectReason::Lost: return "Lost";
  }
  // The same fallback as for codes and states, so a caller can't tell from the text which enum was
  // out of range.
  return "Unknown";
}

}  // namespace brakmoor
