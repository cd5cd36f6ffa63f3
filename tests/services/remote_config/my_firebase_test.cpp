/*
 * Runs MyFirebase against a local HTTP server and checks which values end up in FirebaseData for
 * each way a launch can go. A launch sends a HEAD probe, checks the service's dependencies,
 * fetches the JSON document and copies the table's rows into the store; a failure at one of these
 * steps ends in its own outcome, with fallback values stored instead. Tests set the route and
 * source address first, then start the services, then pump frames until the outcome is known. The
 * version gate and the update dialog's buttons are covered as well.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <set>

#include "content/bootstrap_scene.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/device/application.h"
#include "engine/core/time.h"
#include "sdk/analytics/event_analytics.h"
#include "sdk/remote_config/remote_config.h"
#include "services/remote_config/firebase_data.h"
#include "services/remote_config/my_firebase.h"
#include "services/remote_config/remote_ids.h"
#include "tests/services/remote_config/remote_test_util.h"
#include "tests/support/local_http_server.h"

namespace {

namespace rc = sdk::remote_config;
using patrol::test::LocalHttpServer;

RemoteConfigEntry Row(std::string id, std::string key, RemoteValueType type) {
  RemoteConfigEntry e;
  e.id = std::move(id);
  e.firebaseKey = std::move(key);
  e.type = type;
  return e;
}

// Holds the server together with the store and dialog of the latest StartServices call. After
// Relaunch those two pointers are stale until StartServices runs again.
class FirebaseTest : public remotetest::RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    // The root path answers the connectivity probe; the configuration has its own route, so
    // requests to the two can be counted apart.
    srv_.Route("/", 200, "");
    srv_.Start();
    Online(true);
  }

  // A small table: one row of each type, a row whose key the remote never sends, and two
  // rows that must be skipped.
  RemoteIds& TestTable() {
    auto& ids = engine().NewAsset<RemoteIds>();
    auto flag = Row("flag", "remote_flag", RemoteValueType::Bool);
    flag.defaultBool = true;
    auto count = Row("count", "remote_count", RemoteValueType::Int);
    count.defaultInt = 7;
    auto ratio = Row("ratio", "remote_ratio", RemoteValueType::Double);
    ratio.defaultDouble = 0.25;
    auto label = Row("label", "remote_label", RemoteValueType::String);
    label.defaultString = "local";
    auto onlyDefault = Row("onlyDefault", "remote_absent", RemoteValueType::Bool);
    onlyDefault.defaultBool = true;
    // The last two rows have an empty id and an empty key. Of these seven rows, five can reach the
    // store.
    ids.entries = {flag, count, ratio, label, onlyDefault, Row("", "remote_flag", RemoteValueType::Bool),
                   Row("noKey", "", RemoteValueType::Int)};
    return ids;
  }

  // Call this before StartServices, because the fetch uses the source address set here.
  void ServeConfig(const std::string& json) {
    srv_.Route("/config.json", 200, json);
    rc::RemoteConfig::SetSourceUrl(srv_.url("/config.json"));
  }

  // Creates the store before MyFirebase, which fills it. A null table stands for an unassigned
  // asset, and an empty probeUrl selects the local server's root. The half-second probe timeout
  // keeps the case of a silent server short.
  MyFirebase& StartServices(RemoteIds* table, std::string probeUrl = {}) {
    store_ = &eng::GameObject::Create("FirebaseData").AddComponent<FirebaseData>();
    auto& go = eng::GameObject::Create("MyFirebase");
    dialog_ = &eng::GameObject::Create("UpdateDialogueBox");
    dialog_->transform().SetParent(&go.transform());
    dialog_->SetActive(false);
    return go.AddComponentWith<MyFirebase>([&](MyFirebase& f) {
      f.remoteIds = table;
      f.updateDialogueBox = dialog_;
      f.probeUrl = probeUrl.empty() ? srv_.url("/") : probeUrl;
      f.probeTimeout = 0.5;
    });
  }

  // Pumps frames until the outcome is settled. The Ref turns null if the component is destroyed
  // meanwhile, which ends the wait without touching a dead object. Both that case and a timeout
  // return Running, so a caller expecting a final outcome fails.
  MyFirebase::Outcome Finish(MyFirebase& f) {
    eng::Ref<MyFirebase> ref(&f);
    EXPECT_TRUE(PumpUntil([&] { return !ref || ref->outcome() != MyFirebase::Outcome::Running; }));
    return ref ? ref->outcome() : MyFirebase::Outcome::Running;
  }

  LocalHttpServer srv_;
  FirebaseData* store_ = nullptr;
  eng::GameObject* dialog_ = nullptr;
};

TEST_F(FirebaseTest, FetchedValuesAreCopiedInTheirTypes) {
  // The count is larger than an int32_t can hold, to pin down the narrowing: 3000000000 -
  // 4294967296 gives -1294967296.
  ServeConfig(R"({"remote_flag": false, "remote_count": 3000000000, "remote_ratio": 2.5, "remote_label": "hello"})");
  // Switched off beforehand, so that finding it on after the fetch shows that the startup enabled
  // it.
  sdk::analytics::EventAnalytics::SetAnalyticsCollectionEnabled(false);
  MyFirebase& f = StartServices(&TestTable());
  Frame();
  // Nothing has arrived yet: readers see the fallbacks.
  EXPECT_TRUE(store_->remoteValues().empty());
  EXPECT_EQ(store_->Get<bool>("flag", false), false);

  ASSERT_EQ(Finish(f), MyFirebase::Outcome::Fetched);
  EXPECT_TRUE(f.app());
  EXPECT_TRUE(sdk::analytics::EventAnalytics::analyticsCollectionEnabled());
  EXPECT_EQ(store_->Get<bool>("flag", true), false);
  EXPECT_EQ(store_->Get<int32_t>("count", 0), static_cast<int32_t>(3000000000LL));
  EXPECT_EQ(store_->Get<double>("ratio", 0.0), 2.5);
  EXPECT_EQ(store_->Get<std::string>("label", ""), "hello");
  EXPECT_EQ(store_->Get<bool>("onlyDefault", false), true);  // not sent: the table's default
  EXPECT_EQ(store_->remoteValues().size(), 5u);               // the rows without id or key are skipped
  EXPECT_TRUE(eng::Log::Contains("FirebaseData populated from the RemoteIds table"));

  auto reqs = srv_.requests();
  // The probe must be the first request; the configuration is fetched only after it was answered.
  ASSERT_GE(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].method, "HEAD");
  EXPECT_EQ(reqs[0].path, "/");
  EXPECT_EQ(srv_.requestCount("/config.json"), 1);
}

TEST_F(FirebaseTest, ProbeFailuresFallBackToTheTable) {
  ServeConfig(R"({"remote_flag": false})");
  srv_.Route("/down", 503, "");
  // This server accepts the setup of a normal one but is stalled, so the probe has to end by its
  // own timeout.
  LocalHttpServer stalled;
  stalled.Route("/", 200, "");
  stalled.Start();
  stalled.Stall(true);

  struct Case {
    const char* name;
    std::string probeUrl;
    bool deviceOnline;
    MyFirebase::Outcome outcome;
  } cases[] = {
      {"answered", srv_.url("/"), true, MyFirebase::Outcome::Fetched},
      {"HTTP error", srv_.url("/down"), true, MyFirebase::Outcome::NoInternet},
      {"refused", "http://127.0.0.1:" + std::to_string(LocalHttpServer::UnusedPort()) + "/", true,
       MyFirebase::Outcome::NoInternet},
      {"no answer within the timeout", stalled.url("/"), true, MyFirebase::Outcome::NoInternet},
      {"device offline", srv_.url("/"), false, MyFirebase::Outcome::NoInternet},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh engine for each case also starts the log and the fetch counters afresh, which is why
    // the checks below can expect 0 or 1 rather than running totals.
    Relaunch();
    // The first case fetches successfully and leaves its values on disk. Without this removal the
    // later cases would read the remote false for the flag instead of the table's true.
    std::filesystem::remove(dataDir_ / "remote_config.json");
    rc::RemoteConfig::SetSourceUrl(srv_.url("/config.json"));
    Online(c.deviceOnline);
    // The server lives through all the cases, so its request count has to be compared with the
    // value from before this launch.
    const int headsBefore = srv_.requestCount("/");

    MyFirebase& f = StartServices(&TestTable(), c.probeUrl);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(Finish(f), c.outcome);
    // The limit is well above the 0.5 s probe timeout but below PumpUntil's five seconds, so a
    // probe that ignores its timeout is noticed.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(3));

    const bool fetched = c.outcome == MyFirebase::Outcome::Fetched;
    EXPECT_EQ(eng::Log::Contains("No internet. Using default values."), !fetched);
    // A failed probe ends the launch early: neither the dependency check nor the fetch is reached.
    EXPECT_EQ(rc::ServiceApp::dependencyChecks(), fetched ? 1 : 0);
    EXPECT_EQ(rc::RemoteConfig::networkFetches(), fetched ? 1 : 0);
    EXPECT_EQ(store_->Get<bool>("flag", true), !fetched);  // remote false, default true
    // The document does not send this key, so the table's default of 7 is expected whether or not
    // the fetch worked.
    EXPECT_EQ(store_->Get<int32_t>("count", 0), 7);
    if (!c.deviceOnline) {
      EXPECT_EQ(srv_.requestCount("/"), headsBefore);  // nothing was sent
    }
  }
  stalled.Stall(false);
}

TEST_F(FirebaseTest, DependencyErrorFallsBackWithoutFetching) {
  ServeConfig(R"({"remote_flag": false})");
  // The probe still succeeds here; the launch stops at the next step, before a service app exists.
  rc::ServiceApp::ScriptDependencyStatus(rc::DependencyStatus::UnavailableMissing);
  MyFirebase& f = StartServices(&TestTable());
  ASSERT_EQ(Finish(f), MyFirebase::Outcome::DependencyError);
  EXPECT_TRUE(eng::Log::Contains("Firebase dependency error"));
  EXPECT_FALSE(f.app());
  EXPECT_EQ(rc::RemoteConfig::networkFetches(), 0);
  // The fallback passed to Get is the opposite of the table's default, so true can only come from
  // a stored value.
  EXPECT_EQ(store_->Get<bool>("flag", false), true);
  EXPECT_EQ(store_->Get<double>("ratio", 0.0), 0.25);
  EXPECT_EQ(store_->Get<std::string>("label", ""), "local");
}

TEST_F(FirebaseTest, FailedFetchKeepsTheDefaults) {
  // The last body is cut off in the middle of a word: a 200 status with JSON that cannot be parsed
  // counts as a failed fetch too.
  struct Case {
    const char* name;
    int status;
    const char* body;
  } cases[] = {{"not found", 404, ""}, {"server error", 500, "oops"}, {"malformed", 200, R"({"remote_flag": fal)"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The saved file need not be removed between these cases, as none of them fetches anything
    // that could be kept.
    Relaunch();
    Online(true);
    srv_.Route("/config.json", c.status, c.body);
    rc::RemoteConfig::SetSourceUrl(srv_.url("/config.json"));
    MyFirebase& f = StartServices(&TestTable());
    ASSERT_EQ(Finish(f), MyFirebase::Outcome::FetchFailed);
    EXPECT_EQ(store_->Get<bool>("flag", false), true);
    EXPECT_EQ(store_->Get<int32_t>("count", 0), 7);
    EXPECT_TRUE(eng::Log::Contains("FirebaseData defaults applied"));
    EXPECT_FALSE(dialog_->activeSelf());
  }
}

TEST_F(FirebaseTest, OfflineLaunchKeepsValuesFetchedInAnEarlierRun) {
  ServeConfig(R"({"remote_flag": false, "remote_count": 5})");
  ASSERT_EQ(Finish(StartServices(&TestTable())), MyFirebase::Outcome::Fetched);

  // Relaunch keeps the data directory, and with it the values that the first run fetched.
  Relaunch();
  Online(false);
  MyFirebase& f = StartServices(&TestTable());
  ASSERT_EQ(Finish(f), MyFirebase::Outcome::NoInternet);
  // The values tuned remotely last time stay in force, the others take the table's defaults.
  EXPECT_EQ(store_->Get<bool>("flag", true), false);
  // 5 is the value from the first run; a launch that had lost it would show the table's 7.
  EXPECT_EQ(store_->Get<int32_t>("count", 0), 5);
  EXPECT_EQ(store_->Get<double>("ratio", 0.0), 0.25);
  EXPECT_EQ(store_->Get<bool>("onlyDefault", false), true);
}

TEST_F(FirebaseTest, VersionGateStopsTimeOnlyBelowTheLowestVersion) {
  // versionId is pasted into the document unquoted, so it arrives as a number. Components compare
  // as integers: 1.10 is above 1.9 because 10 > 9, while 1.8.9 is below it because 8 < 9. An
  // installed version that is empty or has a suffix such as 2.0-beta cannot be compared and is not
  // gated. The last row is below the limit, but versionBool is false.
  struct Case {
    bool versionBool;
    const char* versionId;
    const char* installed;
    bool gated;
  } cases[] = {
      {true, "2.0", "1.5", true},    {true, "2.0", "2.0", false},  {true, "2", "2.0.0", false},
      {true, "1.9", "1.10", false},  {true, "1.9", "1.8.9", true}, {true, "2.0", "2.0-beta", false},
      {true, "2.0", "", false},      {false, "2.0", "1.5", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.installed) + " vs " + c.versionId);
    Relaunch();
    Online(true);
    eng::Application::SetVersion(c.installed);
    // Doubled braces are fmt's escape for literal ones; the two single pairs take the flag and the
    // number.
    ServeConfig(fmt::format(R"({{"versionBool": {}, "versionId": {}}})", c.versionBool ? "true" : "false", c.versionId));
    auto table = content::MakeRemoteIds();
    MyFirebase& f = StartServices(table.get());
    ASSERT_EQ(Finish(f), MyFirebase::Outcome::Fetched);
    EXPECT_EQ(dialog_->activeSelf(), c.gated);
    // Relaunch has to bring the time scale back to 1 as well, since a gated case is followed by
    // others that expect time to run.
    EXPECT_EQ(eng::Time::timeScale(), c.gated ? 0.0f : 1.0f);
  }
}

// The fetch itself does not need the table, so the online launch still ends in Fetched. Copying
// does need it: closeAllAds was sent as true, yet its getter answers false. The message about the
// unassigned asset appears on the online path and not on the offline one.
TEST_F(FirebaseTest, MissingTableLeavesTheStoreEmpty) {
  ServeConfig(R"({"closeAllAds": true})");
  MyFirebase& online = StartServices(nullptr);
  ASSERT_EQ(Finish(online), MyFirebase::Outcome::Fetched);
  EXPECT_TRUE(eng::Log::Contains("table asset is not assigned"));
  EXPECT_TRUE(store_->remoteValues().empty());
  EXPECT_FALSE(store_->closeAllAds());

  Relaunch();
  Online(false);
  MyFirebase& offline = StartServices(nullptr);
  ASSERT_EQ(Finish(offline), MyFirebase::Outcome::NoInternet);
  EXPECT_FALSE(eng::Log::Contains("table asset is not assigned"));
  EXPECT_TRUE(store_->remoteValues().empty());
}

// The game's own table feeds every getter in the getter's type.
TEST_F(FirebaseTest, GameTableFeedsTheGetters) {
  auto table = content::MakeRemoteIds();
  ASSERT_EQ(table->entries.size(), 46u);
  // A set drops duplicates, so a size of 46 further down proves that no two rows share an id.
  std::set<std::string> ids;
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& e : table->entries) {
    ids.insert(e.id);
    // Every remote value is made to differ from its row's default, so a getter that returned the
    // default would be caught. For example, an Int default of 3 is sent as 14 and a Double default
    // of 60 as 60.5.
    switch (e.type) {
      case RemoteValueType::Bool: doc[e.firebaseKey] = !e.defaultBool; break;
      case RemoteValueType::Int: doc[e.firebaseKey] = e.defaultInt + 11; break;
      case RemoteValueType::Double: doc[e.firebaseKey] = e.defaultDouble + 0.5; break;
      case RemoteValueType::String: doc[e.firebaseKey] = e.defaultString + "!"; break;
    }
  }
  EXPECT_EQ(ids.size(), 46u);
  ServeConfig(doc.dump());
  ASSERT_EQ(Finish(StartServices(table.get())), MyFirebase::Outcome::Fetched);
  const FirebaseData& s = *store_;
  EXPECT_TRUE(s.closeAllAds());
  EXPECT_TRUE(s.closeInterstitial_forOrganicUser());
  EXPECT_FALSE(s.IsMaxBannerPriorty());  // default true, flipped remotely
  EXPECT_TRUE(s.police_showConsectiveAd_S1());
  // The default 2 plus 11.
  EXPECT_EQ(s.maxInterstitialAppopenInterval_S3(), 13);
  // The default 1.0 plus 0.5; this is also the lowest allowed version for the gate checked at the
  // end.
  EXPECT_EQ(s.versionId(), 1.5);
  EXPECT_EQ(s.police_autoAdsInterval_S2(), 60.5);
  EXPECT_EQ(s.police_carEnterAdTarget_S1(), 14);
  EXPECT_EQ(s.police_carExitAdTarget_S2(), 13);
  EXPECT_EQ(s.police_carRespwnAdTarget_S3(), 13);
  EXPECT_EQ(s.police_carSirenAdTarget_S3(), 14);
  EXPECT_TRUE(s.police_skipAllScreens_S3());
  EXPECT_TRUE(s.police_showRemoveAdScreen_S1());
  EXPECT_FALSE(s.police_showIntAt_RewardedCar_NoThanks_S2());
  EXPECT_FALSE(s.police_showAdOnSwingExit_S3());
  EXPECT_FALSE(s.police_showAdOnBoothMissionDecline_S2());
  EXPECT_FALSE(s.police_isAutoAdsEnabled());
  EXPECT_TRUE(s.police_showAutoCallWithBB());
  // The forced update came on with 1.5 as the lowest version, above the installed 1.0.
  EXPECT_TRUE(s.versionBool());
  EXPECT_TRUE(dialog_->activeSelf());
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
}

}  // namespace

namespace {

TEST_F(FirebaseTest, AMissingTextIsNotStored) {
  ServeConfig(R"({"remote_flag": false})");
  auto& ids = TestTable();
  // Neither the server nor the table has a text for this row, so the store gets no entry at all
  // rather than an empty string. The row stays in place among valid ones, which must still be
  // stored.
  ids.entries.push_back(Row("noText", "remote_no_text", RemoteValueType::String));  // no default
  MyFirebase& f = StartServices(&ids);
  ASSERT_EQ(Finish(f), MyFirebase::Outcome::Fetched);
  EXPECT_FALSE(store_->remoteValues().count("noText"));
  EXPECT_EQ(store_->Get<std::string>("label", ""), "local");  // a text default is stored
}

TEST_F(FirebaseTest, TheUpdateDialogOffersTheStoreAndAWayOut) {
  // The outcome is not awaited: the dialog's two operations work without a finished fetch.
  MyFirebase& f = StartServices(&TestTable());
  // Called by name, so renaming the operation breaks this test.
  ASSERT_TRUE(eng::Ops::Call(f, "OpenStorePage"));
  ASSERT_FALSE(eng::Application::openedUrls().empty());
  EXPECT_EQ(eng::Application::openedUrls().back(), f.storeUrl);
  // Taken before the call so that the check measures this one quit request.
  const int quits = eng::Application::quitCount();
  ASSERT_TRUE(eng::Ops::Call(f, "QuitGame"));
  EXPECT_EQ(eng::Application::quitCount(), quits + 1);
}

}  // namespace
