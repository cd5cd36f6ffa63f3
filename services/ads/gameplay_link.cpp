/*
 * Keeps a single owner and callback pair for the whole process; a later Set replaces the earlier
 * pair.
 */
#include "services/ads/gameplay_link.h"

#include "engine/core/component.h"
#include "engine/core/event.h"

namespace {
struct Link {
  eng::Ref<eng::Component> owner;
  std::function<bool()> isMissionStarted;
};
eng::Static<Link> gLink;
}  // namespace

void GameplayLink::Set(const eng::Component& owner, std::function<bool()> isMissionStarted) {
  *gLink = Link{eng::Ref<eng::Component>(&owner), std::move(isMissionStarted)};
}

void GameplayLink::Clear(const eng::Component& owner) {
  // Without the comparison, a controller destroyed late would empty the link its successor has
  // already filled.
  if (gLink->owner.get() == &owner) *gLink = Link{};
}

bool GameplayLink::HasController() { return static_cast<bool>(gLink->owner); }

bool GameplayLink::IsMissionStarted() {
  const Link& l = *gLink;
  return l.owner && l.isMissionStarted && l.isMissionStarted();
}
