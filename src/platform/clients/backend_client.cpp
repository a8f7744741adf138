/*
 * Keeps callbacks paired with their owners' life tokens and calls those whose owner lives.
 */
#include "platform/clients/backend_client.h"

#include <algorithm>

#include "platform/handle.h"

namespace brakmoor {

void SessionEndWatch::Add(std::function<void()> ended, const Referenceable& owner) {
  watchers_.emplace_back(std::move(ended), owner.lifeToken());
}

void SessionEndWatch::Ended() {
  std::erase_if(watchers_, [](const auto& w) { return !w.second->alive; });
  const auto copy = watchers_;  // a watcher may add another
  // Checked again here, since an earlier callback may have destroyed this owner.
  for (const auto& [ended, owner] : copy)
    if (owner->alive) ended();
}

}  // namespace brakmoor
