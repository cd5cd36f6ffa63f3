#pragma once
// The once-per-install star rating and the store's in-app review.
//
// rateUsManager opens the prompt (slowing time to 0.3 and muting sound) unless "RateUsStatus"
// is already non-zero; it lives across scenes only while the status was 0 at its start. On
// the prompt, ReviewHandling takes the star presses: one to three stars are absorbed with an
// app-open ad, four or five hand over to the store's review (once per install, "ReviewShown").
// Whatever closes the prompt — a star, or another button that hides the panel — gives time
// and sound back, so the game is never left slowed and mute.
//
// "RateUsStatus": 0 never asked, 1 asked by the gameplay controller, 5 answered.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "sdk/review/review.h"

namespace rate_us {
inline constexpr const char* kStatusKey = "RateUsStatus";
inline constexpr const char* kReviewShownKey = "ReviewShown";
inline constexpr int kAnswered = 5;
inline constexpr float kPromptTimeScale = 0.3f;
}  // namespace rate_us

class rateUsManager : public eng::Component {
  ENG_COMPONENT(rateUsManager)

  static rateUsManager* instance() { return instance_->get(); }

  eng::Ref<eng::GameObject> rateUsObject;  // the prompt

  void Start() override;
  void OnDestroy() override;
  void activeRateUs();

  // The prompt slowed time and muted sound and has not given them back yet.
  static bool PromptHoldsTime() { return *holdsTime_; }
  // Time scale and sound back to 1, once per opening.
  static void ReleaseTime();

 private:
  static eng::Static<eng::Ref<rateUsManager>> instance_;
  static eng::Static<bool> holdsTime_;
};

inline eng::Static<eng::Ref<rateUsManager>> rateUsManager::instance_;
inline eng::Static<bool> rateUsManager::holdsTime_;

class ReviewHandling : public eng::Component {
  ENG_COMPONENT(ReviewHandling)

  static constexpr float kHideDelay = 0.5f;

  eng::Ref<eng::GameObject> Hand;
  eng::Ref<eng::GameObject> ReviewPannel;
  std::vector<eng::Ref<eng::GameObject>> AllStars;  // first star first

  // fillAmount: the 0-based index of the pressed star. Stars past the last are not lit.
  void FillStars(float fillAmount);
  void starClick(std::string name);
  void LetterClick();
  void ShowReview();

  void Update() override;
  void OnDisable() override;

 private:
  eng::Routine HidePanel();
};

class InAppReviewManager : public eng::Component {
  ENG_COMPONENT(InAppReviewManager)

  static InAppReviewManager* Instance() { return instance_->get(); }

  bool reviewManager = false;                            // the review client is set up
  std::optional<sdk::review::ReviewInfo> playReviewInfo;  // while a flow runs

  void Awake() override;
  void OnDestroy() override;
  void RequestReview();

 private:
  eng::Routine RequestReviewRoutine();
  static eng::Static<eng::Ref<InAppReviewManager>> instance_;
};

inline eng::Static<eng::Ref<InAppReviewManager>> InAppReviewManager::instance_;

// On a panel that also offers the rating: shows the rating panel when it opens while the
// player was never asked.
class PromoAdsRemove : public eng::Component {
  ENG_COMPONENT(PromoAdsRemove)

  int showCount = 3;
  eng::Ref<eng::GameObject> ReviewPanel;
  eng::Ref<eng::GameObject> RateUs;  // kept for the scene data; unused
  bool isReview = false;

  static int& tempCountForPromotionRateUs() { return *tempCount_; }

  void OnEnable() override;
  void SetCountToMax();

 private:
  static eng::Static<int> tempCount_;
};

inline eng::Static<int> PromoAdsRemove::tempCount_{3};
