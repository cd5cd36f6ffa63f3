#pragma once
// Stand-in for the app store's in-app review service. A review flow is requested (answering
// a single-use ticket or an error), then launched with the ticket (answering when the
// review card would have closed). As with the real kind, the app never learns whether the
// user rated. Errors are scripted; answers arrive through the main-thread queue after
// `latency` real seconds. Resets on an engine reset.
#include <cstdint>
#include <functional>
#include <optional>

namespace sdk::review {

enum class ReviewErrorCode { NoError = 0, StoreNotFound, ErrorRequestingFlow, ErrorLaunchingFlow };
const char* ToString(ReviewErrorCode e);

struct ReviewInfo {
  uint64_t ticket = 0;
};

struct ReviewScript {
  ReviewErrorCode requestError = ReviewErrorCode::NoError;
  ReviewErrorCode launchError = ReviewErrorCode::NoError;
  double latency = 0.3;
};

class ReviewManager {
 public:
  static void RequestReviewFlow(std::function<void(std::optional<ReviewInfo>, ReviewErrorCode)> done);
  // A ticket launches once; an unknown or used one answers ErrorLaunchingFlow.
  static void LaunchReviewFlow(const ReviewInfo& info, std::function<void(ReviewErrorCode)> done);

  static ReviewScript& script();
  static int requests();
  static int launches();   // launches that showed the review card
};

}  // namespace sdk::review
