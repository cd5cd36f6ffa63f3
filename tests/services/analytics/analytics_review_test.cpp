// Analytics events and attribution; the rate-us prompt and the store review.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "content/services/shop_review_content.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/device/application.h"
#include "engine/ui/event_system.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "sdk/analytics/attribution.h"
#include "sdk/analytics/design_analytics.h"
#include "sdk/analytics/event_analytics.h"
#include "sdk/review/review.h"
#include "services/analytics/firebase_event.h"
#include "services/analytics/rate_us.h"
#include "services/analytics/solar_engine.h"
#include "tests/services/ads/ads_fixture.h"

namespace {

using eng::SettingsStore;
using sdk::analytics::AttributionAnalytics;
using sdk::analytics::AttributionData;
using sdk::analytics::AttributionOutcome;
using sdk::analytics::DesignAnalytics;
using sdk::analytics::EventAnalytics;

// Runs the attribution check, the event logger and the rate-us prompt against scriptable SDK
// classes, then reads back what those classes, the settings store and the log have recorded. An
// attribution case scripts the service's answer, lets it arrive during start-up and then builds
// the check, which sorts the install and sends its events. The rate-us tests build the prompt,
// open it through its manager and leave it by a star, a button or by hiding it. They share the
// stored "RateUsStatus", the global time scale and the listener volume, so a status meant to exist
// at launch has to be written before the prompt is built.
struct AttributionCase {
  const char* name;
  AttributionOutcome outcome;
  std::optional<AttributionData> data;
  bool online;
  std::vector<std::string> events;  // design and event-service both, in order
  bool organic;
  bool stored;  // "AttributionData" = 5
};

class Attribution : public adstest::AdsTest, public ::testing::WithParamInterface<AttributionCase> {};

TEST_P(Attribution, ClassifiesTheInstallAndSendsItsEvents) {
  const AttributionCase& c = GetParam();
  eng::Application::SetInternetReachability(c.online ? eng::NetworkReachability::ReachableViaLocalAreaNetwork
                                                     : eng::NetworkReachability::NotReachable);
  // The answer is scripted before BuildAnalytics runs, so it is in place by the time the service
  // replies.
  AttributionAnalytics::script().outcome = c.outcome;
  AttributionAnalytics::script().data = c.data;
  Build();
  // Data must write the flag either way; without data it keeps the process's false.
  ads->IsOrganicUser = c.outcome == AttributionOutcome::None ? false : !c.organic;
  content::BuildAnalytics();
  Seconds(1.5, 0.02f);  // the service has answered
  // Start-up sends events of its own; these counts mark where the check's events begin in both
  // lists.
  const size_t designBefore = DesignAnalytics::DesignEventIds().size();
  const size_t eventsBefore = EventAnalytics::EventNames().size();

  // The check is built after the answer has arrived, and a single frame is enough for it to
  // classify and send.
  content::BuildAttributionCheck();
  Frame();

  const auto design = DesignAnalytics::DesignEventIds();
  const auto events = EventAnalytics::EventNames();
  EXPECT_EQ(std::vector<std::string>(design.begin() + designBefore, design.end()), c.events);
  std::vector<std::string> sent(events.begin() + eventsBefore, events.end());
  // Ad impressions go to the same event service, so they are dropped here; otherwise the ordered
  // comparison would depend on ad timing.
  std::erase_if(sent, [](const std::string& e) { return e == "impressionCall" || e == "ad_impression"; });
  EXPECT_EQ(sent, c.events);
  EXPECT_EQ(ads->IsOrganicUser, c.organic);
  // The "no data" cases expect 0, the reading of a key that was not written; an answer with data,
  // or an organic one, stores 5.
  EXPECT_EQ(SettingsStore::GetInt("AttributionData"), c.stored ? 5 : 0);
}

// The event names, odd spelling included, must match what the check sends. In UnparsedIdIsCampaign
// the outcome is Organic, yet a channel name is present, so the id "abc" still makes a campaign
// user and the flag has to go from true to false. NoName has the id "7" without a name and counts
// as organic. Offline adds "NewNoNetwork" between the other two events.
INSTANTIATE_TEST_SUITE_P(
    Analytics, Attribution,
    ::testing::Values(
        AttributionCase{"Organic", AttributionOutcome::Organic, std::nullopt, true, {"NewOragnicUser", "NewcheckAtt"},
                        true, true},
        AttributionCase{"UnparsedIdIsCampaign",
                        AttributionOutcome::Organic,
                        AttributionData{{"channel_id", "abc"}, {"channel_name", "ads"}},
                        true,
                        {"NewCampaignUser", "NewcheckAtt"},
                        false,
                        true},
        AttributionCase{"NoName", AttributionOutcome::Organic, AttributionData{{"channel_id", "7"}}, true,
                        {"NewNoChannel", "NewcheckAtt"}, true, true},
        AttributionCase{"NoDataOffline", AttributionOutcome::None, std::nullopt, false,
                        {"NewNoAtt", "NewNoNetwork", "NewcheckAtt"}, false, false},
        AttributionCase{"NoDataOnline", AttributionOutcome::None, std::nullopt, true, {"NewNoAtt", "NewcheckAtt"},
                        false, false}),
    [](const auto& info) { return std::string(info.param.name); });

class Analytics : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SettingsStore::Open("");
    SettingsStore::DeleteAll();
    eng::Log::SetSink([this](const eng::LogLine& l) { lines.push_back(l.text); });
  }
  void TearDown() override {
    // The sink's lambda holds this fixture's pointer, so it is removed before the fixture dies; a
    // later log line would otherwise write into a destroyed vector.
    eng::Log::SetSink(nullptr);
    EngineTest::TearDown();
  }
  // Matches a whole log line, not a part of one.
  bool Logged(const std::string& s) const { return std::find(lines.begin(), lines.end(), s) != lines.end(); }
  std::vector<std::string> lines;
};

TEST_F(Analytics, LevelFailSendsTheProgressionFirstThenTheEvent) {
  auto& ev = eng::GameObject::Create("Events").AddComponent<FireBase_Event>();
  ev.MissionOrLevelFailEventLog("Chase", 3);
  const auto design = DesignAnalytics::ReadBack();
  // Stops the test here when nothing was recorded, because back() on an empty list is undefined.
  ASSERT_FALSE(design.empty());
  EXPECT_EQ(design.back()["type"], "progression");
  EXPECT_EQ(design.back()["status"], "Fail");
  EXPECT_EQ(design.back()["progression01"], "LevelFail_Chase_Level_3");
  EXPECT_EQ(design.back()["score"], 0);
  EXPECT_EQ(EventAnalytics::EventNames().back(), "LevelFail_Chase_Level_3");
  EXPECT_TRUE(Logged("Progression event logged: Fail LevelFail_Chase_Level_3 with score 0"));

  ev.LogProgressionEvent(sdk::analytics::ProgressionStatus::Complete, "a", "b", "", 7);
  // The empty third part is left out together with its separator: "a", "b", "" is logged as "a:b".
  EXPECT_TRUE(Logged("Progression event logged: Complete a:b with score 7"));
  ev.MissionOrLevelPauseEventLog("Chase", 3);
  EXPECT_EQ(EventAnalytics::EventNames().back(), "LevelPaused_Chase_Level_3");
  // The snapshot in design was taken after the fail event, so the one extra entry is the Complete
  // progression.
  EXPECT_EQ(DesignAnalytics::ReadBack().size(), design.size() + 1);  // pause: the event service only
}

TEST_F(Analytics, TheFirstEventObjectStaysTheInstanceAndLaterCopiesLive) {
  auto& first = eng::GameObject::Create("Events").AddComponent<FireBase_Event>();
  auto& second = eng::GameObject::Create("Events2").AddComponent<FireBase_Event>();
  Frame();
  EXPECT_EQ(FireBase_Event::instance(), &first);
  // A Ref reads false once its object is destroyed, so checking it a frame later shows whether the
  // second copy survived.
  eng::Ref<FireBase_Event> later = &second;
  Frame();
  EXPECT_TRUE(later);
  // One call reaches both services under the same name.
  first.Log_FB_Event("Menu_Open");
  EXPECT_EQ(EventAnalytics::EventNames().back(), "Menu_Open");
  EXPECT_EQ(DesignAnalytics::DesignEventIds().back(), "Menu_Open");
}

// --- rate-us ---

class RateUs : public adstest::AdsTest {
 protected:
  // The extra frame lets the new objects start. Whatever the prompt reads at launch must be stored
  // before this call.
  void BuildPrompt() {
    Build();
    objects = content::BuildRateUsPrompt();
    Frame();
  }
  eng::GameObject& PromptObject() { return objects.prompt->gameObject(); }
  // Uses each star's own active flag, so lit stars are still counted when a parent has been
  // hidden.
  int LitStars() {
    int n = 0;
    for (auto& s : objects.prompt->AllStars) n += s->activeSelf() ? 1 : 0;
    return n;
  }
  content::RateUsObjects objects;
};

TEST_F(RateUs, ThirdStarAbsorbsTheRatingWithAnAppOpenAdAndNoReview) {
  BuildAndWarmUp();
  BuildPrompt();
  Seconds(6.0, 0.02f);  // clear of the app-open gate
  objects.manager->activeRateUs();
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.3f);
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 0.0f);
  // The ad may come through mediation or from the direct network, so both counters are added.
  auto appOpens = [] { return Impressions(adstest::AdKind::AppOpen) + DirectImpressions(adstest::AdKind::AppOpen); };
  const int before = appOpens();

  ASSERT_TRUE(eng::ui::Click("StarButton3"));
  EXPECT_EQ(LitStars(), 3);
  EXPECT_EQ(SettingsStore::GetInt("RateUsStatus"), 5);
  // Time and sound are back as soon as the click returns, with no frame in between.
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 1.0f);
  Seconds(3.0, 0.02f);
  EXPECT_EQ(appOpens(), before + 1);
  EXPECT_EQ(sdk::review::ReviewManager::requests(), 0);
  EXPECT_FALSE(objects.prompt->ReviewPannel->activeSelf());
  EXPECT_EQ(EventAnalytics::EventNames().back(), "RateUs_Star3");
}

TEST_F(RateUs, FifthStarRequestsTheStoreReviewOncePerInstall) {
  BuildPrompt();
  objects.manager->activeRateUs();
  ASSERT_TRUE(eng::ui::Click("StarButton5"));
  EXPECT_EQ(LitStars(), 5);
  // The flag is stored by the click itself, before the request has had time to run.
  EXPECT_EQ(SettingsStore::GetInt("ReviewShown"), 1);
  // The request and the launch take time to finish, so both counters are read after a wait.
  Seconds(2.0, 0.02f);
  EXPECT_EQ(sdk::review::ReviewManager::requests(), 1);
  EXPECT_EQ(sdk::review::ReviewManager::launches(), 1);
  EXPECT_FALSE(objects.review->playReviewInfo);

  objects.prompt->FillStars(4);  // a later rating with "ReviewShown" = 1
  Seconds(2.0, 0.02f);
  EXPECT_EQ(sdk::review::ReviewManager::requests(), 1);
}

TEST_F(RateUs, StarsPastTheLastAreNotLit) {
  BuildPrompt();
  // With the list cut to three, a rating of 4 must light those three and not index past the end.
  objects.prompt->AllStars.resize(3);
  objects.prompt->FillStars(4);
  EXPECT_EQ(LitStars(), 3);
}

TEST_F(RateUs, AnyWayOutOfThePromptGivesTimeAndSoundBack) {
  BuildPrompt();
  objects.manager->activeRateUs();
  ASSERT_TRUE(eng::ui::Click("LaterButton"));
  Frame();
  EXPECT_EQ(SettingsStore::GetInt("RateUsStatus"), 5);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 1.0f);

  // A prompt hidden whole, with nothing pressed.
  SettingsStore::SetInt("RateUsStatus", 0);
  // The Later press left status 5 behind; status and panel are put back so that the prompt can
  // open a second time.
  objects.prompt->ReviewPannel->SetActive(true);
  objects.manager->activeRateUs();
  // No frame follows, so the restoring has to happen inside the deactivation itself.
  PromptObject().SetActive(false);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(eng::AudioListener::volume(), 1.0f);
}

TEST_F(RateUs, AStatusOfOneAtLaunchKeepsThePromptClosed) {
  SettingsStore::SetInt("RateUsStatus", 1);
  BuildPrompt();
  EXPECT_EQ(rateUsManager::instance(), nullptr);
  auto& gm = eng::GameObject::Create("GameManager").AddComponent<GameManager>();
  // There is no manager instance here, so the controller has to cope with null and leave the time
  // scale alone.
  gm.ShowRateUs();
  EXPECT_FALSE(PromptObject().activeInHierarchy());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
}

TEST_F(RateUs, TheGameplayControllerOpensThePromptOnceAndTheManagerOutlivesTheScene) {
  BuildPrompt();
  EXPECT_EQ(rateUsManager::instance(), objects.manager);
  auto& gm = eng::GameObject::Create("GameManager").AddComponent<GameManager>();
  gm.ShowRateUs();
  EXPECT_TRUE(PromptObject().activeInHierarchy());
  EXPECT_EQ(SettingsStore::GetInt("RateUsStatus"), 1);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.3f);

  // A second manager (the scene loaded again) destroys itself.
  eng::Ref<rateUsManager> second = content::BuildRateUsPrompt().manager;
  // Opening stored a 1, and a manager starting with 1 does not become the instance. Resetting it
  // to 0 makes the duplicate check the cause of the destruction below.
  SettingsStore::SetInt("RateUsStatus", 0);
  Frame();
  EXPECT_FALSE(second);
  EXPECT_EQ(rateUsManager::instance(), objects.manager);
}

TEST_F(RateUs, AFailedReviewRequestIsLoggedAndLaunchesNothing) {
  std::vector<std::string> warnings;
  eng::Log::SetSink([&](const eng::LogLine& l) {
    if (l.level == eng::LogLevel::Warning) warnings.push_back(l.text);
  });
  sdk::review::ReviewManager::script().requestError = sdk::review::ReviewErrorCode::ErrorRequestingFlow;
  BuildPrompt();
  objects.review->RequestReview();
  Seconds(1.0, 0.02f);
  // The sink refers to the local warnings vector, so it must be gone before the test returns.
  eng::Log::SetSink(nullptr);
  EXPECT_EQ(sdk::review::ReviewManager::launches(), 0);
  ASSERT_EQ(warnings.size(), 1u);
  // Finding the prefix at position 0 is a "starts with" test; the error text after it is left
  // open.
  EXPECT_EQ(warnings[0].rfind("Review request failed: ", 0), 0u);
}

TEST_F(RateUs, APanelThatAlsoOffersTheRatingShowsItOnlyWhileNeverAsked) {
  for (int status : {0, 1}) {
    SettingsStore::SetInt("RateUsStatus", status);
    auto& review = eng::GameObject::Create("Review");
    review.SetActive(false);
    auto& panel = eng::GameObject::Create("RemoveAdsPromo");
    // The panel is inactive while the component is added, so its enabling runs at SetActive(true),
    // when the status, the flag and the hidden review panel are all in place.
    panel.SetActive(false);
    panel.AddComponentWith<PromoAdsRemove>([&](PromoAdsRemove& p) {
      p.isReview = true;
      p.ReviewPanel = &review;
    });
    panel.SetActive(true);
    EXPECT_EQ(review.activeSelf(), status == 0) << status;
  }
}

}  // namespace
