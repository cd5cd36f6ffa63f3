/*
 * Sends events through the design, event and attribution services, reads them back from their
 * files, and then checks the review flow. Each service appends JSON lines to its own file in a
 * shared directory, so the tests can rely on line order and position. Logged events can be read
 * back right after the call. Attribution and review answer through callbacks instead, which run
 * only once the test moves time on.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/device/application.h"
#include "sdk/analytics/attribution.h"
#include "sdk/analytics/design_analytics.h"
#include "sdk/analytics/event_analytics.h"
#include "sdk/review/review.h"
#include "tests/support/engine_test.h"

namespace {

using namespace sdk::analytics;

class AnalyticsTest : public patrol::test::EngineTest {};

TEST_F(AnalyticsTest, DesignAndProgressionLinesAreWrittenAndReadBack) {
  // Initialisation writes a line of its own, so the five events below make six lines and start at
  // index 1.
  DesignAnalytics::Initialize();
  DesignAnalytics::NewDesignEvent("Fuel_Completed");
  DesignAnalytics::NewDesignEvent("CarSelected", 3);
  DesignAnalytics::NewProgressionEvent(ProgressionStatus::Fail, "LevelFail_Chase_Level_3", 0);
  DesignAnalytics::NewProgressionEvent(ProgressionStatus::Start, "a", "", "", 0);  // empty levels left out
  DesignAnalytics::NewProgressionEvent(ProgressionStatus::Complete, "a", "b", "c", 7);

  auto lines = DesignAnalytics::ReadBack();
  // An ASSERT, because the checks below index into the lines.
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0]["type"], "init");
  EXPECT_EQ(lines[1]["eventId"], "Fuel_Completed");
  // An event without a value has no such field at all; a score of 0, by contrast, is written.
  EXPECT_FALSE(lines[1].contains("value"));
  EXPECT_EQ(lines[2]["value"], 3.0);
  EXPECT_EQ(lines[3]["status"], "Fail");
  EXPECT_EQ(lines[3]["progression01"], "LevelFail_Chase_Level_3");
  EXPECT_EQ(lines[3]["score"], 0);
  EXPECT_FALSE(lines[4].contains("progression02"));
  EXPECT_EQ(lines[5]["progression03"], "c");
  EXPECT_EQ(lines[5]["score"], 7);
  EXPECT_TRUE(lines[1].contains("utcMs"));
  // The id list holds design events only, without the init and progression lines.
  EXPECT_EQ(DesignAnalytics::DesignEventIds(), (std::vector<std::string>{"Fuel_Completed", "CarSelected"}));
  EXPECT_EQ(Directory(), eng::Application::persistentDataPath());  // the default directory
}

TEST_F(AnalyticsTest, ParameterisedEventsKeepOrderAndRespectTheCollectionSwitch) {
  EventAnalytics::LogEvent("impressionCall");
  // The keys are deliberately not in alphabetical order: a sorted container would put ad_format
  // first and currency before value, and the comparison below would fail.
  EventAnalytics::LogEvent("ad_impression", {{"ad_platform", "Mediation"},
                                             {"ad_source", "StandInExchange"},
                                             {"ad_unit_name", "unit"},
                                             {"ad_format", "INTER"},
                                             {"value", 0.001},
                                             {"currency", "USD"}});
  // Events logged while collection is off are counted and discarded, not held back, so switching
  // it on again does not bring them out.
  EventAnalytics::SetAnalyticsCollectionEnabled(false);
  EventAnalytics::LogEvent("dropped");
  EventAnalytics::SetAnalyticsCollectionEnabled(true);
  EventAnalytics::LogEvent("count", {{"n", 4}});

  EXPECT_EQ(EventAnalytics::EventNames(), (std::vector<std::string>{"impressionCall", "ad_impression", "count"}));
  EXPECT_EQ(EventAnalytics::droppedEvents(), 1);
  auto lines = EventAnalytics::ReadBack();
  std::vector<std::string> keys;
  for (auto& [k, v] : lines[1]["params"].items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency"}));
  EXPECT_DOUBLE_EQ(lines[1]["params"]["value"].get<double>(), 0.001);
  // "count" is at index 2 because the dropped event left no line behind.
  EXPECT_EQ(lines[2]["params"]["n"], 4);
}

TEST_F(AnalyticsTest, FilesGoToTheConfiguredDirectoryOnePerService) {
  auto dir = std::filesystem::path(eng::Application::persistentDataPath()) / "analytics";
  // The test does not create this directory, so the first write has to.
  SetDirectory(dir.string());
  // Initialize is not called in this test; events must reach the file without it.
  DesignAnalytics::NewDesignEvent("x");
  EventAnalytics::LogEvent("y");
  AttributionAnalytics::TrackAdImpression(AdImpression{"AdNet", "MAX", "", "unit", 3, 2.0, "USD", true});
  EXPECT_TRUE(std::filesystem::exists(dir / DesignAnalytics::kFileName));
  EXPECT_TRUE(std::filesystem::exists(dir / EventAnalytics::kFileName));
  EXPECT_TRUE(std::filesystem::exists(dir / AttributionAnalytics::kFileName));
  // A damaged line is skipped, the rest still reads.
  std::ofstream(dir / EventAnalytics::kFileName, std::ios::app) << "{not json\n";
  // The damaged text ends in a newline, so this event gets its own line. Without it, "z" would
  // join the broken line and be skipped with it.
  EventAnalytics::LogEvent("z");
  EXPECT_EQ(EventAnalytics::EventNames(), (std::vector<std::string>{"y", "z"}));
  auto imp = AttributionAnalytics::ReadBack().back();
  EXPECT_EQ(imp["type"], "ad_impression");
  EXPECT_EQ(imp["adType"], 3);
  EXPECT_DOUBLE_EQ(imp["ecpm"].get<double>(), 2.0);
}

TEST_F(AnalyticsTest, AttributionOutcomesArriveLaterThroughTheQueue) {
  // NoChannel is a success with code 0 whose data lacks the channel name, so a reader of the data
  // cannot count on that key.
  struct Case {
    AttributionOutcome outcome;
    int code;
    AttributionData data;
  } cases[] = {
      {AttributionOutcome::Organic, 0, {{"channel_id", "-1"}, {"channel_name", "organic"}}},
      {AttributionOutcome::Campaign, 0, {{"channel_id", "1001"}, {"channel_name", "campaign"}}},
      {AttributionOutcome::NoChannel, 0, {{"channel_id", "1001"}}},
      {AttributionOutcome::None, AttributionAnalytics::kErrorNoAttribution, {}},
  };
  for (auto& c : cases) {
    // Clears the previous round's attribution, which would otherwise still be there when
    // GetAttribution is checked before the first frame.
    eng::Engine::Reset();
    AttributionAnalytics::script().outcome = c.outcome;
    std::optional<int> initCode, attCode;
    AttributionData got;
    // The two callbacks come at different times: the start code on the next frame, the attribution
    // about a second later. The start reports 0 even when no attribution follows.
    AttributionAnalytics::Initialize("secret-app-key-123", AttributionConfig{}, [&](int code) { initCode = code; },
                                     [&](int code, const AttributionData& d) {
                                       attCode = code;
                                       got = d;
                                     });
    EXPECT_FALSE(initCode);
    EXPECT_FALSE(AttributionAnalytics::GetAttribution());
    Frame();
    EXPECT_EQ(initCode, 0);
    EXPECT_FALSE(attCode);
    Seconds(1.1);
    EXPECT_EQ(attCode, c.code);
    EXPECT_EQ(got, c.data);
    EXPECT_EQ(AttributionAnalytics::GetAttribution().has_value(), c.code == 0);
    // The key never reaches the log or the file.
    for (auto& l : AttributionAnalytics::ReadBack()) EXPECT_EQ(l.dump().find("secret-app-key"), std::string::npos);
    // The search text is only the beginning of the key, so a shortened copy would be found too.
    EXPECT_FALSE(eng::Log::Contains("secret-app-key"));
  }
}

TEST_F(AnalyticsTest, AttributionWithoutAnAppKeyFails) {
  std::optional<int> initCode;
  bool attributed = false;
  AttributionAnalytics::Initialize("", AttributionConfig{}, [&](int c) { initCode = c; },
                                   [&](int, const AttributionData&) { attributed = true; });
  // Longer than the 1.1 seconds in which an attribution arrives above, so a callback still missing
  // now is not merely late.
  Seconds(2);
  EXPECT_EQ(initCode, AttributionAnalytics::kErrorMissingAppKey);
  EXPECT_FALSE(attributed);
  EXPECT_FALSE(AttributionAnalytics::isInitialized());
}

TEST_F(AnalyticsTest, ReviewFlowRequestAndLaunch) {
  using namespace sdk::review;
  std::optional<ReviewInfo> info;
  std::optional<ReviewErrorCode> requestErr, launchErr;
  ReviewManager::RequestReviewFlow([&](std::optional<ReviewInfo> i, ReviewErrorCode e) {
    info = i;
    requestErr = e;
  });
  EXPECT_FALSE(requestErr);
  Seconds(0.4);
  // Both checks are ASSERTs because info is dereferenced next.
  ASSERT_EQ(requestErr, ReviewErrorCode::NoError);
  ASSERT_TRUE(info);
  ReviewManager::LaunchReviewFlow(*info, [&](ReviewErrorCode e) { launchErr = e; });
  Seconds(0.4);
  EXPECT_EQ(launchErr, ReviewErrorCode::NoError);
  // launchErr still holds NoError from the first launch, so the error expected below can only come
  // from this second callback.
  ReviewManager::LaunchReviewFlow(*info, [&](ReviewErrorCode e) { launchErr = e; });  // used ticket
  Seconds(0.4);
  EXPECT_EQ(launchErr, ReviewErrorCode::ErrorLaunchingFlow);
  // The refused launch is not counted, whereas the request counter below includes the failed
  // request.
  EXPECT_EQ(ReviewManager::launches(), 1);

  ReviewManager::script().requestError = ReviewErrorCode::ErrorRequestingFlow;
  info.reset();
  ReviewManager::RequestReviewFlow([&](std::optional<ReviewInfo> i, ReviewErrorCode e) {
    info = i;
    requestErr = e;
  });
  Seconds(0.4);
  EXPECT_FALSE(info);
  EXPECT_STREQ(ToString(*requestErr), "ErrorRequestingFlow");
  EXPECT_EQ(ReviewManager::requests(), 2);
}

}  // namespace
