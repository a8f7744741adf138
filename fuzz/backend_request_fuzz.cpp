// libFuzzer target for the backend's request decoder: the first byte picks the endpoint,
// the rest is the body. Nothing may crash, hang or grow without bound, and a request that
// decodes must encode to a body that decodes to the same request.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "services/backend/http_api.h"

namespace api = brakmoor::backend::api;

static bool Same(const api::Request& a, const api::Request& b) {
  return a.operation == b.operation && a.credential == b.credential && a.createAccount == b.createAccount &&
         a.functionName == b.functionName && a.argument == b.argument && a.recordEvent == b.recordEvent &&
         a.leaderboard.statisticName == b.leaderboard.statisticName &&
         a.leaderboard.startPosition == b.leaderboard.startPosition &&
         a.leaderboard.maxResultsCount == b.leaderboard.maxResultsCount &&
         a.friends.excludeOtherNetworkFriends == b.friends.excludeOtherNetworkFriends &&
         a.addFriend.kind == b.addFriend.kind && a.addFriend.id == b.addFriend.id && a.displayName == b.displayName &&
         a.playerId == b.playerId && a.provider == b.provider && a.account == b.account && a.command == b.command;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto endpoints = api::Endpoints();
  const std::string path = data[0] < endpoints.size() ? std::string(endpoints[data[0]].path) : "/v1/unknown";
  const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  const auto decoded = api::DecodeRequest(path, body);
  const auto* request = std::get_if<api::Request>(&decoded);
  if (!request) return 0;
  const auto again = api::DecodeRequest(path, api::EncodeRequest(*request));
  const auto* second = std::get_if<api::Request>(&again);
  if (!second || !Same(*request, *second)) std::abort();
  return 0;
}
