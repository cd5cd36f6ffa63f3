/*
 * Gives ad kinds printable names and forwards the ad code's clock and timer calls to the engine
 * clock and the shared delivery helper.
 */
#include "sdk/ads/ad_common.h"

#include "engine/core/time.h"
#include "sdk/common/deliver.h"

namespace sdk::ads {

const char* ToString(AdKind k) {
  switch (k) {
    case AdKind::Banner: return "Banner";
    case AdKind::MRec: return "MRec";
    case AdKind::Interstitial: return "Interstitial";
    case AdKind::Rewarded: return "Rewarded";
    case AdKind::AppOpen: return "AppOpen";
  }
  // Reached only by a value outside the enumerators, such as a bad cast.
  return "Banner";
}

namespace detail {
double Now() { return eng::Time::realtimeSinceStartup(); }
void After(double seconds, std::function<void()> fn) { DeliverAfter(seconds, std::move(fn)); }
}  // namespace detail

}  // namespace sdk::ads
