/*
 * Checks how remote settings are fetched, activated, read and kept between runs, using a local
 * HTTP server or a file as the source. A fetch only stores the new document; its values are served
 * after a separate activation. A read takes the active remote value first, then the default, then
 * a static fallback, and the value's source tells which one it was. Fetch and activation answer
 * later, so the fixture's helpers pump the engine until the callback has run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/core/log.h"
#include "engine/device/application.h"
#include "sdk/remote_config/remote_config.h"
#include "tests/sdk/sdk_test_util.h"
#include "tests/support/engine_test.h"
#include "tests/support/local_http_server.h"

namespace {

using namespace sdk::remote_config;
using patrol::test::LocalHttpServer;
using sdktest::PumpUntil;

class RemoteConfigTest : public patrol::test::EngineTest {
 protected:
  // Runs one fetch to its end and returns the result. The default cache age of 0 forces a new
  // request. If no answer comes, the EXPECT fails and an empty result is returned.
  TaskResult Fetch(double cache = 0) {
    std::optional<TaskResult> got;
    RemoteConfig::FetchAsync(cache, [&](const TaskResult& r) { got = r; });
    EXPECT_FALSE(got) << "fetch answered inside the call";
    EXPECT_TRUE(PumpUntil([&] { return got.has_value(); }));
    return got.value_or(TaskResult{});
  }
  // Returns true only when the activation put newly fetched values in place, so false is the
  // normal answer when nothing is waiting.
  bool Activate() {
    std::optional<bool> got;
    RemoteConfig::ActivateAsync([&](bool a) { got = a; });
    EXPECT_TRUE(PumpUntil([&] { return got.has_value(); }));
    return got.value_or(false);
  }
};

TEST(ConfigValueTest, ConvertsLikeARemoteConfigService) {
  // Only certain words and "1" read as true, so "2" is false although it is a number. Whole
  // readings cut towards zero: "45.9" gives 45 and "-3.5" gives -3. Spaces around a number are
  // accepted, and text that is no number gives 0. 3000000000 fits the 64-bit reading, but as an
  // int it becomes 3000000000 - 4294967296 = -1294967296.
  struct Case {
    const char* text;
    bool b;
    int64_t l;
    double d;
  } cases[] = {
      {"true", true, 0, 0},   {"TRUE", true, 0, 0}, {"1", true, 1, 1},       {"yes", true, 0, 0},
      {"on", true, 0, 0},     {"false", false, 0, 0}, {"0", false, 0, 0},    {"", false, 0, 0},
      {"2", false, 2, 2},     {"45", false, 45, 45},  {"45.9", false, 45, 45.9}, {"-3.5", false, -3, -3.5},
      {" 12 ", false, 12, 12}, {"abc", false, 0, 0},   {"3000000000", false, 3000000000LL, 3e9},
  };
  for (auto& c : cases) {
    ConfigValue v(c.text, ValueSource::RemoteValue);
    EXPECT_EQ(v.boolValue(), c.b) << c.text;
    EXPECT_EQ(v.longValue(), c.l) << c.text;
    EXPECT_DOUBLE_EQ(v.doubleValue(), c.d) << c.text;
    // The string reading is the raw text, spaces included.
    EXPECT_EQ(v.stringValue(), c.text);
  }
  // An int reading keeps the low 32 bits of the 64-bit value.
  EXPECT_EQ(ConfigValue("3000000000", ValueSource::RemoteValue).intValue(), static_cast<int32_t>(3000000000LL));
  ConfigValue none;
  EXPECT_EQ(none.source(), ValueSource::StaticValue);
  EXPECT_FALSE(none.boolValue());
}

TEST_F(RemoteConfigTest, FetchActivateAndReadTypedValues) {
  LocalHttpServer srv;
  srv.Route("/config.json",
            200, R"({"closeAllAds": true, "police_autoAdsInterval_S1": 60.5, "versionId": "2.0",
                     "police_carEnterAdTarget_S2": 3, "label": "hello"})");
  srv.Start();
  RemoteConfig::SetSourceUrl(srv.url("/config.json"));
  // One key is also in the document and one is not, so the test sees a default being replaced and
  // another surviving activation.
  RemoteConfig::SetDefaults({{"closeAllAds", false}, {"onlyDefault", int64_t{7}}});

  EXPECT_EQ(RemoteConfig::info().lastFetchStatus, LastFetchStatus::Pending);
  EXPECT_EQ(RemoteConfig::GetValue("closeAllAds").source(), ValueSource::DefaultValue);

  TaskResult fetched = Fetch();
  EXPECT_TRUE(fetched.completed);
  EXPECT_EQ(RemoteConfig::info().lastFetchStatus, LastFetchStatus::Success);
  // Fetched is not active yet.
  EXPECT_EQ(RemoteConfig::GetValue("closeAllAds").source(), ValueSource::DefaultValue);

  EXPECT_TRUE(Activate());
  EXPECT_FALSE(Activate());  // nothing new to activate

  ConfigValue closeAll = RemoteConfig::GetValue("closeAllAds");
  EXPECT_EQ(closeAll.source(), ValueSource::RemoteValue);
  EXPECT_TRUE(closeAll.boolValue());
  EXPECT_DOUBLE_EQ(RemoteConfig::GetValue("police_autoAdsInterval_S1").doubleValue(), 60.5);
  EXPECT_EQ(RemoteConfig::GetValue("police_carEnterAdTarget_S2").intValue(), 3);
  // The document holds this value as a string; numeric readings convert from the text all the
  // same.
  EXPECT_DOUBLE_EQ(RemoteConfig::GetValue("versionId").doubleValue(), 2.0);
  EXPECT_EQ(RemoteConfig::GetValue("label").stringValue(), "hello");
  EXPECT_EQ(RemoteConfig::GetValue("onlyDefault").source(), ValueSource::DefaultValue);
  EXPECT_EQ(RemoteConfig::GetValue("onlyDefault").longValue(), 7);
  EXPECT_EQ(RemoteConfig::GetValue("absent").source(), ValueSource::StaticValue);
  // The union of remote and default keys, sorted and without repeats: closeAllAds is in both sets
  // but listed once, and reading "absent" did not add it.
  EXPECT_EQ(RemoteConfig::AllKeys(),
            (std::vector<std::string>{"closeAllAds", "label", "onlyDefault", "police_autoAdsInterval_S1",
                                      "police_carEnterAdTarget_S2", "versionId"}));
}

TEST_F(RemoteConfigTest, CacheExpiryServesRepeatFetchesWithoutARequest) {
  LocalHttpServer srv;
  srv.Route("/c", 200, R"({"k": 1})");
  srv.Start();
  RemoteConfig::SetSourceUrl(srv.url("/c"));
  auto now = std::chrono::system_clock::now();
  // The clock returns the local variable by reference, so changing now moves the time. It stands
  // still otherwise, which makes the cache age exact.
  eng::Clock::SetSource([&] { return now; });

  EXPECT_TRUE(Fetch(3600).completed);
  EXPECT_EQ(srv.requestCount("/c"), 1);
  now += std::chrono::minutes(30);
  EXPECT_TRUE(Fetch(3600).completed);  // within the hour: from the cache
  EXPECT_EQ(srv.requestCount("/c"), 1);
  EXPECT_TRUE(Fetch(0).completed);  // no cache allowed
  EXPECT_EQ(srv.requestCount("/c"), 2);
  // 61 minutes after the last request, just over the 3600 seconds allowed, so the third request
  // goes out.
  now += std::chrono::minutes(61);
  EXPECT_TRUE(Fetch(3600).completed);
  EXPECT_EQ(srv.requestCount("/c"), 3);
  // The installed source refers to a local variable and must be removed before that goes out of
  // scope.
  eng::Clock::Reset();
}

TEST_F(RemoteConfigTest, MalformedDocumentIsRefusedAndActiveValuesStay) {
  LocalHttpServer srv;
  srv.Route("/c", 200, R"({"closeAllAds": false})");
  srv.Start();
  RemoteConfig::SetSourceUrl(srv.url("/c"));
  ASSERT_TRUE(Fetch().completed);
  ASSERT_TRUE(Activate());

  // A document cut short, one whose top level is an array, and one with a nested object. The last
  // two are valid JSON but still refused, since settings must be a flat object.
  for (const char* bad : {R"({"closeAllAds": tru)", R"(["closeAllAds", true])", R"({"closeAllAds": {"nested": 1}})"}) {
    // Empties the captured log so that the message found below belongs to this round.
    eng::Log::ClearCapture();
    srv.Route("/c", 200, bad);
    TaskResult r = Fetch();
    EXPECT_TRUE(r.faulted) << bad;
    EXPECT_FALSE(r.error.empty());
    EXPECT_TRUE(eng::Log::Contains("remote document rejected")) << bad;
    EXPECT_EQ(RemoteConfig::info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(RemoteConfig::info().lastFetchFailureReason, FetchFailureReason::Error);
    EXPECT_FALSE(Activate());
    // The source matters here: a lost value would also read as false, through the static fallback.
    EXPECT_EQ(RemoteConfig::GetValue("closeAllAds").source(), ValueSource::RemoteValue);
    EXPECT_FALSE(RemoteConfig::GetValue("closeAllAds").boolValue());
  }
}

TEST_F(RemoteConfigTest, FailuresLeaveDefaults) {
  // The default is true so that it cannot be mistaken for the static fallback, which reads as
  // false.
  RemoteConfig::SetDefaults({{"closeAllAds", true}});
  // No source at all.
  TaskResult none = Fetch();
  EXPECT_TRUE(none.faulted);
  EXPECT_EQ(RemoteConfig::info().lastFetchStatus, LastFetchStatus::Failure);
  // A server error, then nothing listening.
  LocalHttpServer srv;
  srv.Route("/c", 500, "oops");
  srv.Start();
  RemoteConfig::SetSourceUrl(srv.url("/c"));
  EXPECT_TRUE(Fetch().faulted);
  // Nothing listens on this port, so the fetch fails on the connection itself and not on a status
  // code.
  RemoteConfig::SetSourceUrl("http://127.0.0.1:" + std::to_string(LocalHttpServer::UnusedPort()) + "/c");
  EXPECT_TRUE(Fetch().faulted);
  EXPECT_FALSE(Activate());
  EXPECT_EQ(RemoteConfig::GetValue("closeAllAds").source(), ValueSource::DefaultValue);
  EXPECT_TRUE(RemoteConfig::GetValue("closeAllAds").boolValue());

  RemoteConfig::ScriptThrottle(60);
  EXPECT_TRUE(Fetch().faulted);
  EXPECT_EQ(RemoteConfig::info().lastFetchFailureReason, FetchFailureReason::Throttled);
  // The throttle was scripted for 60 seconds, so its end must still lie ahead.
  EXPECT_GT(RemoteConfig::info().throttledEndTime, eng::Clock::UtcNow());
}

TEST_F(RemoteConfigTest, FileSourceAndValuesKeptForTheNextRun) {
  auto dir = std::filesystem::path(eng::Application::persistentDataPath());
  auto doc = dir / "remote.json";
  std::ofstream(doc) << R"({"versionBool": "1"})";
  RemoteConfig::SetSourceFile(doc.string());
  ASSERT_TRUE(Fetch().completed);
  ASSERT_TRUE(Activate());

  // A new run on the same device: the activated values are there before any fetch.
  eng::Engine::Reset();
  // Must come before the first read, because the saved values are looked up in this directory.
  eng::Application::SetPersistentDataPath(dir.string());
  ConfigValue v = RemoteConfig::GetValue("versionBool");
  EXPECT_EQ(v.source(), ValueSource::RemoteValue);
  EXPECT_TRUE(v.boolValue());
  // A missing file is a failed fetch.
  RemoteConfig::SetSourceFile((dir / "missing.json").string());
  EXPECT_TRUE(Fetch().faulted);
}

// A saved copy whose fetch time lies outside any clock (a damaged file) keeps its values
// with one warning; the cache it would date counts as stale, so the next fetch goes out.
TEST_F(RemoteConfigTest, SavedCopyWithADamagedFetchTimeKeepsItsValues) {
  auto dir = std::filesystem::path(eng::Application::persistentDataPath());
  auto doc = dir / "remote.json";
  std::ofstream(doc) << R"({"k": 2})";
  // The largest signed 64-bit value, its negative, and the largest unsigned one, which does not
  // fit a signed 64-bit integer at all.
  for (const char* ms : {"9223372036854775807", "-9223372036854775807", "18446744073709551615"}) {
    eng::Engine::Reset();
    eng::Application::SetPersistentDataPath(dir.string());
    const std::string saved = std::string(R"({"active":{"k":"1"},"lastSuccessfulFetchMs":)") + ms + "}";
    // Written after the reset and before the first read, so that the read below is what loads this
    // copy.
    std::ofstream(dir / "remote_config.json", std::ios::trunc) << saved;
    eng::Log::ClearCapture();
    EXPECT_EQ(RemoteConfig::GetValue("k").stringValue(), "1") << ms;
    EXPECT_EQ(eng::Log::Count("out-of-range fetch time"), 1) << ms;
    // Exactly one captured message: the damaged time must cause no other output.
    EXPECT_EQ(eng::Log::Captured().size(), 1u) << ms;
    RemoteConfig::SetSourceFile(doc.string());
    EXPECT_TRUE(Fetch(3600).completed) << ms;
    // An hour of cache was allowed, so a time taken as recent would have given 0 here. The reset
    // in each round sets the count back, or it would keep growing.
    EXPECT_EQ(RemoteConfig::networkFetches(), 1) << ms;
  }
}

TEST_F(RemoteConfigTest, DependencyCheckIsScriptableAndAsync) {
  std::optional<DependencyStatus> got;
  ServiceApp::CheckAndFixDependenciesAsync([&](DependencyStatus s) { got = s; });
  EXPECT_FALSE(got);
  ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
  EXPECT_EQ(*got, DependencyStatus::Available);
  // Without this the old answer would satisfy the next PumpUntil at once, and the second status
  // would not be waited for.
  got.reset();
  ServiceApp::ScriptDependencyStatus(DependencyStatus::UnavailableMissing);
  ServiceApp::CheckAndFixDependenciesAsync([&](DependencyStatus s) { got = s; });
  ASSERT_TRUE(PumpUntil([&] { return got.has_value(); }));
  EXPECT_EQ(*got, DependencyStatus::UnavailableMissing);
  EXPECT_EQ(ServiceApp::dependencyChecks(), 2);
}

}  // namespace
