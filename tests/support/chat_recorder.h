/*
 * Turns chat callbacks into one list of text lines in arrival order, which a test reads directly,
 * drains with Take or searches with Count and Saw.
 */
#pragma once
// A chat listener that writes what it is told as lines ("connected", "status Bravo 2",
// "message Alpha hello", "refused NotFriend", ...), for tests to compare.

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/clients/chat_client.h"

namespace brakmoor::test {

struct ChatRecorder : ChatListener {
  std::vector<std::string> lines;
  void OnConnected() override { lines.push_back("connected"); }
  void OnDisconnected(ChatDisconnectReason r) override { lines.push_back(std::string("disconnected ") + ChatReasonName(r)); }
  void OnPrivateMessage(const std::string& sender, const std::string& text, const std::string&) override {
    lines.push_back("message " + sender + " " + text);
  }
  // The flag and the last string are dropped, so updates differing only in those give identical
  // lines.
  void OnStatusUpdate(const std::string& user, int state, bool, const std::string&) override {
    lines.push_back("status " + user + " " + std::to_string(state));
  }
  // Keeps just the channel count: two channels give "subscribed 2" whatever their flags hold.
  void OnSubscribed(const std::vector<std::string>& channels, const std::vector<bool>&) override {
    lines.push_back("subscribed " + std::to_string(channels.size()));
  }
  void OnRequestRefused(const ChatError& e) override { lines.push_back(std::string("refused ") + ChatErrorName(e.code)); }

  // Leaves the list empty, so the next call returns only later events.
  std::vector<std::string> Take() { return std::exchange(lines, {}); }
  // Matches whole lines: "status Bravo" does not count "status Bravo 2".
  std::size_t Count(const std::string& line) const {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
  }
  bool Saw(const std::string& line) const { return Count(line) > 0; }
};

}  // namespace brakmoor::test
