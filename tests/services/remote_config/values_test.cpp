/*
 * Covers the value types under the remote configuration without a server or a scene: the typed
 * store, the table's id lookup and the version comparison. The store keeps a value together with
 * its type and answers the caller's fallback on a mismatch. The version functions split dotted
 * text into integers and refuse to judge what they cannot parse.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "services/remote_config/app_version.h"
#include "services/remote_config/firebase_data.h"
#include "services/remote_config/remote_ids.h"
#include "engine/core/log.h"
#include "tests/support/engine_test.h"

namespace {

using StoreTest = patrol::test::EngineTest;

TEST_F(StoreTest, GettersAnswerFallbacksUntilAValueOfTheirTypeArrives) {
  auto& store = eng::GameObject::Create("FirebaseData").AddComponent<FirebaseData>();
  EXPECT_FALSE(store.closeAllAds());
  EXPECT_EQ(store.police_autoAdsInterval_S1(), 0.0);
  EXPECT_EQ(store.maxInterstitialAppopenInterval_S2(), 0);
  EXPECT_EQ(store.versionId(), 0.0);

  store.SetValue("closeAllAds", true);
  store.SetValue("police_autoAdsInterval_S1", 60.5);
  store.SetValue("maxInterstitialAppopenInterval_S2", int32_t{4});
  EXPECT_TRUE(store.closeAllAds());
  EXPECT_EQ(store.police_autoAdsInterval_S1(), 60.5);
  EXPECT_EQ(store.maxInterstitialAppopenInterval_S2(), 4);

  // Replacing changes the type too; a value of another type never converts.
  store.SetValue("closeAllAds", int32_t{1});
  // The stored 1 is an int32_t, so the bool getter answers its fallback false instead of treating
  // 1 as true.
  EXPECT_FALSE(store.closeAllAds());
  store.SetValue("police_autoAdsInterval_S1", int32_t{60});
  // Likewise 60 stored as an integer is not widened to 60.0; the getter falls back to 0.0.
  EXPECT_EQ(store.police_autoAdsInterval_S1(), 0.0);
  store.SetValue("maxInterstitialAppopenInterval_S2", 4.0);
  EXPECT_EQ(store.maxInterstitialAppopenInterval_S2(), 0);
  EXPECT_EQ(store.Get<std::string>("maxInterstitialAppopenInterval_S2", "none"), "none");
  store.SetValue("label", std::string("hi"));
  EXPECT_EQ(store.Get<std::string>("label", ""), "hi");
  // A text value leaves the integer reader with the caller's own fallback of 7.
  EXPECT_EQ(store.Get<int32_t>("label", 7), 7);
}

// The lookup goes by id and not by key. The id and key here differ, so asking with the key must
// fail: it answers an empty string and logs a warning.
TEST_F(StoreTest, RemoteIdsGetIdAnswersKnownIdsAndWarnsOnOthers) {
  RemoteIds ids;
  RemoteConfigEntry e;
  e.id = "closeAllAds";
  e.firebaseKey = "close_all_ads";
  ids.entries.push_back(e);
  EXPECT_EQ(ids.GetId("closeAllAds"), "closeAllAds");
  EXPECT_FALSE(eng::Log::Contains("not found"));
  EXPECT_EQ(ids.GetId("close_all_ads"), "");
  EXPECT_TRUE(eng::Log::Contains("RemoteIds: 'close_all_ads' not found in entries list!"));
}

TEST(AppVersionTest, ComparesDottedComponentsAsIntegers) {
  struct Case {
    const char* installed;
    double lowest;
    // Empty means that no comparison was possible, which is kept apart from false, the answer for
    // a version known to be at or above the lowest.
    std::optional<bool> below;
  } cases[] = {
      {"1.5", 2.0, true},   {"2.0", 2.0, false},  {"2", 2.0, false},     {"2.0.1", 2.0, false},
      {"1.10", 1.9, false}, {"1.9", 1.9, false},  {"1.8.9", 1.9, true},  {"3", 2.5, false},
      {" 1.2 ", 1.3, true}, {"0.9", 1.0, true},   {"10.0", 9.0, false},
      // Unparseable on either side: never below.
      {"abc", 2.0, std::nullopt}, {"", 2.0, std::nullopt},    {"1..2", 2.0, std::nullopt},
      {"1.2-beta", 2.0, std::nullopt}, {"1.", 2.0, std::nullopt}, {"1.5", -1.0, std::nullopt},
      {"1.5", std::numeric_limits<double>::quiet_NaN(), std::nullopt}, {"1.5", 1e300, std::nullopt},
  };
  // The lowest version is a double that is split like text: 1.9 becomes 1 and 9, so 1.10 is not
  // below it although 1.10 is the smaller decimal number. Spaces around the installed version are
  // accepted, but an empty component, as in 1..2 or 1., is not.
  for (const auto& c : cases) EXPECT_EQ(app_version::IsBelow(c.installed, c.lowest), c.below) << c.installed << " vs " << c.lowest;
  EXPECT_EQ(app_version::Parse("1.10.3"), (std::vector<int>{1, 10, 3}));
  EXPECT_LT(app_version::Compare({1, 9}, {1, 10}), 0);
  // Missing trailing components count as zero, so 2 equals 2.0.0.
  EXPECT_EQ(app_version::Compare({2}, {2, 0, 0}), 0);
}

}  // namespace
