/*
 * Checks VersionManager, which polls for a connection every five seconds, fetches the remote
 * configuration once there is one, and leaves for the next scene about four seconds after its
 * start. The timer does not wait for the network, so the scene changes offline too. Its results
 * show in its public flags, the log and the active scene; FirebaseData stays untouched. Engine
 * time is stepped by hand, while answers from the local server need PumpUntil.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "sdk/remote_config/remote_config.h"
#include "services/remote_config/firebase_data.h"
#include "services/remote_config/version_manager.h"
#include "tests/services/remote_config/remote_test_util.h"
#include "tests/support/local_http_server.h"

namespace {

namespace rc = sdk::remote_config;
using patrol::test::LocalHttpServer;

// Creates the component alone rather than loading the first scene, so no other service adds
// requests or log lines.
class VersionManagerTest : public remotetest::RemoteTest {
 protected:
  VersionManager& Start() {
    return eng::GameObject::Create("VersionManager").AddComponent<VersionManager>();
  }
};

TEST_F(VersionManagerTest, OfflineLeavesForTheNextSceneAfterFourSecondsAndKeepsPolling) {
  Online(false);
  VersionManager& vm = Start();
  // Stops just short of the four seconds, to show that the scene does not change early.
  Seconds(3.9, 0.02f);
  EXPECT_EQ(eng::SceneManager::GetActiveScene().buildIndex, -1);
  // One line so far: the first poll happens at the start and the second is due at 5 s.
  EXPECT_EQ(eng::Log::Count("No internet connection, waiting..."), 1);
  Seconds(0.2, 0.02f);
  EXPECT_EQ(eng::SceneManager::GetActiveScene().buildIndex, 1);
  EXPECT_TRUE(vm.oneTime);
  EXPECT_FALSE(vm.ReadyForNextScene);

  // The poll goes on every 5 s in the next scene; no second load is asked.
  Seconds(6.0, 0.02f);
  // About 10.1 s have passed, so the polls at 0, 5 and 10 s have each logged once.
  EXPECT_EQ(eng::Log::Count("No internet connection, waiting..."), 3);
  EXPECT_FALSE(eng::SceneManager::loadPending());
  EXPECT_FALSE(VersionManager::isFirebaseInitialized());
}

TEST_F(VersionManagerTest, OnlineFetchesActivatesAndReadsTheKeyWithoutTouchingTheStore) {
  LocalHttpServer srv;
  srv.Route("/config.json", 200, R"({"closeAllAds": true, "police_autoAdsInterval_S1": 30})");
  srv.Start();
  rc::RemoteConfig::SetSourceUrl(srv.url("/config.json"));
  Online(true);
  // A store is present on purpose, so that finding it empty at the end means it was left alone and
  // not merely absent.
  auto& store = eng::GameObject::Create("FirebaseData").AddComponent<FirebaseData>();
  VersionManager& vm = Start();
  Frame(0.02f);
  EXPECT_TRUE(eng::Log::Contains("Internet connection available."));
  EXPECT_TRUE(vm.ReadyForNextScene);  // the timer runs while the service starts

  // The key read from the fetched document sets this flag last, so it marks the end of the whole
  // chain.
  ASSERT_TRUE(PumpUntil([&] { return vm.allAdsClosed; }));
  EXPECT_TRUE(VersionManager::isFirebaseInitialized());
  for (const char* line : {"RemoteConfig configured and ready!", "Fetching data...", "Fetch completed successfully!",
                           "Remote data loaded and ready (last fetch time "})
    EXPECT_TRUE(eng::Log::Contains(line)) << line;
  // The value's source shows that the fetched document was activated and that true is not a
  // default.
  EXPECT_EQ(rc::RemoteConfig::GetValue("closeAllAds").source(), rc::ValueSource::RemoteValue);
  EXPECT_TRUE(store.remoteValues().empty());
  EXPECT_FALSE(store.closeAllAds());

  // More than the four seconds on their own, so the result does not depend on how many frames the
  // fetch took.
  Seconds(4.1, 0.02f);
  EXPECT_EQ(eng::SceneManager::GetActiveScene().buildIndex, 1);
  EXPECT_EQ(eng::Log::Count("No internet connection, waiting..."), 0);
}

TEST_F(VersionManagerTest, FetchFailuresAreReported) {
  struct Case {
    const char* name;
    bool throttle;
    const char* line;
  } cases[] = {{"server error", false, "Fetch failed for unknown reason"},
               {"throttled", true, "Fetch throttled until "}};
  LocalHttpServer srv;
  // The same failing route serves both cases; the throttle of 3600 is what makes the second one
  // report a different reason.
  srv.Route("/config.json", 500, "");
  srv.Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Relaunch();
    Online(true);
    rc::RemoteConfig::SetSourceUrl(srv.url("/config.json"));
    if (c.throttle) rc::RemoteConfig::ScriptThrottle(3600);
    VersionManager& vm = Start();
    // Both failures log this line, so it can be waited for before the specific reason is checked.
    ASSERT_TRUE(PumpUntil([] { return eng::Log::Contains("Fetch encountered an error."); }));
    EXPECT_TRUE(eng::Log::Contains(c.line));
    EXPECT_FALSE(eng::Log::Contains("Fetch completed successfully!"));
    EXPECT_FALSE(vm.allAdsClosed);
  }
}

TEST_F(VersionManagerTest, ANetworkThatComesBackIsUsedAtTheNextPoll) {
  LocalHttpServer srv;
  srv.Route("/config.json", 200, R"({"closeAllAds": true})");
  srv.Start();
  rc::RemoteConfig::SetSourceUrl(srv.url("/config.json"));
  Online(false);
  VersionManager& vm = Start();
  // Passes the polls at 0 and 5 s, both of them offline.
  Seconds(6.0, 0.02f);
  Online(true);
  Seconds(3.9, 0.02f);  // t = 9.9: the next poll is at 10 s
  // The network has been back for 3.9 s, but its return alone triggers nothing before the next
  // poll.
  EXPECT_EQ(srv.requestCount("/config.json"), 0);
  // Crosses the 10 s mark, where the poll finds the connection and starts the fetch.
  Seconds(0.2, 0.02f);
  ASSERT_TRUE(PumpUntil([&] { return vm.allAdsClosed; }));
  EXPECT_EQ(srv.requestCount("/config.json"), 1);
  // The two offline polls logged this line; the one at 10 s did not.
  EXPECT_EQ(eng::Log::Count("No internet connection, waiting..."), 2);
}

}  // namespace
