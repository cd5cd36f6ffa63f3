/*
 * Links the rating prompt, the star presses and the store's review through the stored status and
 * the static holdsTime_ flag. activeRateUs opens the prompt and sets the flag; FillStars stores
 * the answer, chooses between ad and review, and gives time back. Update and OnDisable of
 * ReviewHandling cover the other ways the prompt can go away, and because ReleaseTime clears the
 * flag, these paths may overlap. The review runs as a routine of InAppReviewManager that waits for
 * the store's callbacks.
 */
#include "services/analytics/rate_us.h"

#include <algorithm>
#include <memory>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "sdk/analytics/event_analytics.h"
#include "services/ads/ads_manager.h"

using rate_us::kAnswered;
using rate_us::kReviewShownKey;
using rate_us::kStatusKey;

ENG_OP(rateUsManager, activeRateUs);
ENG_OP(ReviewHandling, FillStars);
ENG_OP(ReviewHandling, starClick);
ENG_OP(ReviewHandling, LetterClick);
ENG_OP(ReviewHandling, ShowReview);
ENG_OP(InAppReviewManager, RequestReview);
ENG_OP(PromoAdsRemove, SetCountToMax);

namespace {
// Status 1 counts as much as 5: asked but unanswered is enough to keep the prompt closed.
bool Asked() { return eng::SettingsStore::GetInt(kStatusKey, 0) != 0; }
}  // namespace

// --- rateUsManager ---

void rateUsManager::Start() {
  // This also leaves instance() unset, so callers must expect nullptr once the player was asked.
  if (Asked()) return;
  if (rateUsManager* existing = instance(); existing && existing != this) {
    eng::Destroy(gameObject());
    return;
  }
  *instance_ = this;
  eng::DontDestroyOnLoad(gameObject());
}

void rateUsManager::OnDestroy() {
  if (instance() == this) *instance_ = nullptr;
}

void rateUsManager::activeRateUs() {
  if (Asked()) return;
  if (rateUsObject) rateUsObject->SetActive(true);
  eng::Time::SetTimeScale(rate_us::kPromptTimeScale);
  eng::AudioListener::SetVolume(0);
  *holdsTime_ = true;
  eng::Log::Infof("[RateUs] prompt open, time scale {}", rate_us::kPromptTimeScale);
}

void rateUsManager::ReleaseTime() {
  // Without this return, a late call would overwrite a time scale or volume that other code has
  // set since.
  if (!*holdsTime_) return;
  *holdsTime_ = false;
  eng::AudioListener::SetVolume(1);
  eng::Time::SetTimeScale(1);
  eng::Log::Info("[RateUs] prompt closed, time scale 1");
}

// --- ReviewHandling ---

void ReviewHandling::FillStars(float fillAmount) {
  // Index 2 lights entries 0 to 2. A negative amount lights none and must not reach the cast,
  // which is undefined for -1 and below.
  if (fillAmount >= 0) {
    const size_t lit = std::min(AllStars.size(), static_cast<size_t>(fillAmount) + 1);
    for (size_t i = 0; i < lit; ++i)
      if (AllStars[i]) AllStars[i]->SetActive(true);
  }
  eng::Log::Infof("[RateUs] {} stars", fillAmount >= 0 ? static_cast<int>(fillAmount) + 1 : 0);
  // The amount is an index: 2 is the third star and still takes the ad branch, 3 is the fourth and
  // goes to the review.
  if (fillAmount < 3) {
    eng::SettingsStore::SetInt(kStatusKey, kAnswered);
    if (AdsManager* ads = AdsManager::Instance()) ads->ShowAppOpenWithMediation();
  } else {
    eng::SettingsStore::SetInt(kStatusKey, kAnswered);
    ShowReview();
  }
  StartRoutine(HidePanel());
  if (Hand) Hand->SetActive(false);
  // Given back here for every star; a later hiding of the panel then finds nothing to undo.
  if (rateUsManager::PromptHoldsTime()) {
    rateUsManager::ReleaseTime();
  } else {
    // Reached when the panel was opened without activeRateUs: the flag is not set, so ReleaseTime
    // would do nothing.
    eng::AudioListener::SetVolume(1);
    eng::Time::SetTimeScale(1);
  }
}

eng::Routine ReviewHandling::HidePanel() {
  co_await eng::Wait(kHideDelay);
  if (ReviewPannel) ReviewPannel->SetActive(false);
}

void ReviewHandling::starClick(std::string name) { sdk::analytics::EventAnalytics::LogEvent(name); }

void ReviewHandling::LetterClick() { eng::SettingsStore::SetInt(kStatusKey, kAnswered); }

void ReviewHandling::ShowReview() {
  InAppReviewManager* review = InAppReviewManager::Instance();
  // Without a review manager nothing is marked as shown, so a later call can still reach the
  // store.
  if (!review || eng::SettingsStore::GetInt(kReviewShownKey, 0) != 0) return;
  review->RequestReview();
  // Marked when the request starts, without waiting for its outcome.
  eng::SettingsStore::SetInt(kReviewShownKey, 1);
}

void ReviewHandling::Update() {
  // A panel closed by a button other than a star still gives time and sound back.
  if (rateUsManager::PromptHoldsTime() && ReviewPannel && !ReviewPannel->activeInHierarchy())
    rateUsManager::ReleaseTime();
}

// Update no longer runs once the component is disabled, so time and sound are given back here.
void ReviewHandling::OnDisable() { rateUsManager::ReleaseTime(); }

// --- InAppReviewManager ---

void InAppReviewManager::Awake() {
  // The latest copy to wake becomes the instance; OnDestroy clears the pointer only for that copy.
  reviewManager = true;
  *instance_ = this;
}

void InAppReviewManager::OnDestroy() {
  if (Instance() == this) *instance_ = nullptr;
}

void InAppReviewManager::RequestReview() {
  eng::Log::Info("<color=yellow>----RequestReview----</color>");
  StartRoutine(RequestReviewRoutine());
}

// Works in two steps, each waiting for a callback to fill a record: fetch a ReviewInfo, then
// launch the review with it.
eng::Routine InAppReviewManager::RequestReviewRoutine() {
  using sdk::review::ReviewErrorCode;
  using sdk::review::ReviewInfo;
  using sdk::review::ReviewManager;
  // The answers arrive through the main-thread queue; the shared record outlives this frame.
  struct Answer {
    bool done = false;
    std::optional<ReviewInfo> info;
    ReviewErrorCode error = ReviewErrorCode::NoError;
  };
  auto request = std::make_shared<Answer>();
  ReviewManager::RequestReviewFlow([request](std::optional<ReviewInfo> info, ReviewErrorCode e) {
    request->info = info;
    request->error = e;
    request->done = true;
  });
  // The predicate captures a plain pointer: the compiler mishandles temporaries with
  // destructors (a captured shared_ptr) inside a co_await expression. The frame keeps the record.
  const Answer* requested = request.get();
  co_await eng::Until([requested] { return requested->done; });
  // An answer without an info ends here even when it carries no error, because the launch below
  // dereferences it.
  if (request->error != ReviewErrorCode::NoError || !request->info) {
    eng::Log::Warning(std::string("Review request failed: ") + sdk::review::ToString(request->error));
    co_return;
  }
  playReviewInfo = request->info;
  auto launch = std::make_shared<Answer>();
  ReviewManager::LaunchReviewFlow(*playReviewInfo, [launch](ReviewErrorCode e) {
    launch->error = e;
    launch->done = true;
  });
  const Answer* launched = launch.get();
  co_await eng::Until([launched] { return launched->done; });
  // Cleared whether or not the launch succeeded, so no used info stays behind after the flow.
  playReviewInfo.reset();
  if (launch->error != ReviewErrorCode::NoError)
    eng::Log::Warning(std::string("Review launch failed: ") + sdk::review::ToString(launch->error));
}

// --- PromoAdsRemove ---

void PromoAdsRemove::OnEnable() {
  if (isReview && !Asked() && ReviewPanel) ReviewPanel->SetActive(true);
}

// The count is static, so it is shared by all copies and outlives the panel.
void PromoAdsRemove::SetCountToMax() { *tempCount_ = showCount; }
