/*
 * Checks that SessionTracker counts a launch once, keeps the count in the settings store and
 * derives a variant suffix from it. Relaunch plays the part of a new process, while a new tracker
 * without Relaunch belongs to the same one. A shared template then checks the single-instance rule
 * for this tracker and the other services.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "services/check_internet_connection.h"
#include "services/remote_config/firebase_data.h"
#include "services/remote_config/my_firebase.h"
#include "services/remote_config/session_tracker.h"
#include "tests/services/remote_config/remote_test_util.h"

namespace {

// Opens the settings database inside the test's private directory, so the launch count starts at
// zero in every test.
class SessionTest : public remotetest::RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    eng::SettingsStore::Open((dataDir_ / "settings.db").string());
  }
  void TearDown() override {
    // The database is closed first because the base class then deletes the directory that holds
    // its file.
    eng::SettingsStore::Close();
    RemoteTest::TearDown();
  }
  SessionTracker& NewTracker() { return eng::GameObject::Create("SessionTracker").AddComponent<SessionTracker>(); }
};

TEST_F(SessionTest, EachLaunchCountsOnceAndPicksItsVariant) {
  // The third launch and those after it share _S3; launch n reads entry n - 1.
  const char* expected[] = {"_S1", "_S2", "_S3", "_S3", "_S3"};
  for (int launch = 1; launch <= 5; ++launch) {
    if (launch > 1) Relaunch();
    // Read before the tracker exists: the stored count still belongs to the previous launch, and
    // creating the tracker raises it by one.
    EXPECT_EQ(eng::SettingsStore::GetInt(SessionTracker::kCountKey, 0), launch - 1) << "before launch " << launch;
    SessionTracker& t = NewTracker();
    EXPECT_EQ(t.EntryCount(), launch);
    EXPECT_STREQ(t.variant(), expected[launch - 1]);
    EXPECT_EQ(eng::SettingsStore::GetInt(SessionTracker::kCountKey, 0), launch);
  }
}

TEST_F(SessionTest, LaterTrackersInTheSameProcessCountNothing) {
  SessionTracker& first = NewTracker();
  ASSERT_EQ(first.EntryCount(), 1);
  // A scene reload builds another tracker: it goes away, the first stays and the count holds.
  eng::SceneManager::Register("SessionReload", -1, [] {
    eng::GameObject::Create("SessionTracker").AddComponent<SessionTracker>();
  });
  eng::SceneManager::LoadSceneNow("SessionReload");
  // The surplus tracker is gone once a frame has run, so the instance count is checked after it.
  Frame();
  EXPECT_EQ(SessionTracker::Instance(), &first);
  EXPECT_EQ(eng::FindObjectsOfType<SessionTracker>().size(), 1u);
  EXPECT_EQ(eng::SettingsStore::GetInt(SessionTracker::kCountKey, 0), 1);

  // Even with the first one gone, a new tracker keeps this process's number.
  eng::Destroy(first.gameObject());
  Frame();
  SessionTracker& again = NewTracker();
  // The launch number outlives the tracker object: the new one takes over 1 instead of raising the
  // stored count to 2.
  EXPECT_EQ(again.EntryCount(), 1);
  EXPECT_EQ(eng::SettingsStore::GetInt(SessionTracker::kCountKey, 0), 1);
}

// Every process-wide service keeps its first copy; later copies remove their object.
template <class T>
void ExpectSingleton() {
  // Adds the same component to two objects, then runs one frame so that the second can be removed.
  // The Ref to the second object turns null once it is destroyed, which shows that the whole
  // object went and not just its component.
  auto& a = eng::GameObject::Create("first");
  T& first = a.AddComponent<T>();
  auto& b = eng::GameObject::Create("second");
  b.AddComponent<T>();
  eng::Ref<eng::GameObject> second(&b);
  eng::Engine::Get().Frame(0.02f);
  EXPECT_EQ(T::Instance(), &first) << T::kTypeName;
  EXPECT_FALSE(second) << T::kTypeName;
  EXPECT_EQ(eng::FindObjectsOfType<T>().size(), 1u) << T::kTypeName;
}

TEST_F(SessionTest, ServicesKeepTheirFirstInstance) {
  ExpectSingleton<SessionTracker>();
  ExpectSingleton<FirebaseData>();
  ExpectSingleton<MyFirebase>();
  ExpectSingleton<CheckInternetConnection>();
}

}  // namespace
