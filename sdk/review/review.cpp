/*
 * Answers the app's review calls from a script. A request hands out a numbered ticket and notes it
 * as open, and a launch takes that ticket out of the open set. Each outcome is decided during the
 * call and only its delivery waits for the latency, so a script changed in between does not alter
 * an answer already on its way.
 */
#include "sdk/review/review.h"

#include <set>

#include "engine/core/engine.h"
#include "sdk/common/deliver.h"

namespace sdk::review {
namespace {
class ReviewState : public eng::EngineSystem {
 public:
  ReviewScript script;
  int requests = 0;
  int launches = 0;
  uint64_t nextTicket = 1;
  std::set<uint64_t> open;
};
ReviewState& St() { return eng::Engine::Get().GetSystem<ReviewState>(); }
}  // namespace

const char* ToString(ReviewErrorCode e) {
  switch (e) {
    case ReviewErrorCode::NoError: return "NoError";
    case ReviewErrorCode::StoreNotFound: return "StoreNotFound";
    case ReviewErrorCode::ErrorRequestingFlow: return "ErrorRequestingFlow";
    case ReviewErrorCode::ErrorLaunchingFlow: return "ErrorLaunchingFlow";
  }
  return "ErrorRequestingFlow";
}

void ReviewManager::RequestReviewFlow(std::function<void(std::optional<ReviewInfo>, ReviewErrorCode)> done) {
  auto& s = St();
  ++s.requests;
  const ReviewScript script = s.script;
  std::optional<ReviewInfo> info;
  if (script.requestError == ReviewErrorCode::NoError) {
    // Numbering starts at 1, so a default ReviewInfo, whose ticket is 0, never matches an open
    // one.
    info = ReviewInfo{s.nextTicket++};
    s.open.insert(info->ticket);
  }
  DeliverAfter(script.latency, [info, script, done = std::move(done)] {
    if (done) done(info, script.requestError);
  });
}

void ReviewManager::LaunchReviewFlow(const ReviewInfo& info, std::function<void(ReviewErrorCode)> done) {
  auto& s = St();
  ReviewErrorCode result = s.script.launchError;
  // The erase runs only when no launch error is scripted, so a scripted failure leaves the ticket
  // open for a later launch.
  if (result == ReviewErrorCode::NoError && !s.open.erase(info.ticket)) result = ReviewErrorCode::ErrorLaunchingFlow;
  if (result == ReviewErrorCode::NoError) ++s.launches;
  DeliverAfter(s.script.latency, [result, done = std::move(done)] {
    if (done) done(result);
  });
}

ReviewScript& ReviewManager::script() { return St().script; }
int ReviewManager::requests() { return St().requests; }
int ReviewManager::launches() { return St().launches; }

}  // namespace sdk::review
