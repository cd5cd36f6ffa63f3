/*
 * Checks how the connectivity service answers and when it shows or hides its panel, and how the
 * ads manager's Wi-Fi button behaves when the settings screen cannot be opened. Reachability is
 * set by hand, so no server is involved. The panel moves when a question finds the state changed
 * since the last answer, which makes the order of questions inside a test significant.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "engine/device/app_bridge.h"
#include "services/ads/ads_manager.h"
#include "services/check_internet_connection.h"
#include "tests/services/remote_config/remote_test_util.h"

namespace {

// Builds the service with an inactive child panel, so a panel found active later was opened by the
// code under test.
class ConnectivityTest : public remotetest::RemoteTest {
 protected:
  void SetUp() override {
    RemoteTest::SetUp();
    auto& go = eng::GameObject::Create("CheckInternetConnection");
    panel_ = &eng::GameObject::Create("CheckInternetPanel");
    panel_->transform().SetParent(&go.transform());
    panel_->SetActive(false);
    check_ = &go.AddComponentWith<CheckInternetConnection>([&](CheckInternetConnection& c) {
      c.CheckInternetPanel = panel_;
    });
  }
  // Counts the log lines for one answer, which lets a test tell a single report from a repeated
  // one.
  int Says(bool online) {
    return eng::Log::Count(std::string("<color=cyan>___Has Internet___</color>") + (online ? "True" : "False"));
  }
  CheckInternetConnection* check_ = nullptr;
  eng::GameObject* panel_ = nullptr;
};

TEST_F(ConnectivityTest, PanelFollowsChangesOnlyWhenAsked) {
  ASSERT_EQ(CheckInternetConnection::Instance(), check_);
  Online(false);
  Frames(3);
  EXPECT_FALSE(panel_->activeSelf());  // nobody asked yet

  EXPECT_FALSE(check_->IsInternetAvailable());
  EXPECT_TRUE(panel_->activeSelf());
  EXPECT_EQ(Says(false), 1);

  // The player closes the panel; asking again while still offline leaves it closed.
  panel_->SetActive(false);
  // The state was already offline at the previous question, so this is no change and the closed
  // panel is not forced open again.
  EXPECT_FALSE(check_->IsInternetAvailable());
  EXPECT_FALSE(panel_->activeSelf());

  eng::Application::SetInternetReachability(eng::NetworkReachability::ReachableViaCarrierDataNetwork);
  // Opened by hand so that the hiding below can be seen; the change from offline to online is what
  // closes it.
  panel_->SetActive(true);
  EXPECT_TRUE(check_->IsInternetAvailable());
  EXPECT_FALSE(panel_->activeSelf());
  EXPECT_TRUE(check_->lastInternetState);
  EXPECT_EQ(Says(true), 1);

  // Reachable over either interface, without a request.
  Online(true);
  EXPECT_TRUE(check_->IsInternetAvailable());
  Online(false);
  EXPECT_FALSE(check_->IsInternetAvailable());
  EXPECT_TRUE(panel_->activeSelf());
}

TEST_F(ConnectivityTest, WithoutAPanelItAnswersAndLogsOnly) {
  check_->CheckInternetPanel = nullptr;
  Online(false);
  EXPECT_FALSE(check_->IsInternetAvailable());
  // The answer was offline, yet the remembered state stays true: without a panel the change is not
  // recorded.
  EXPECT_TRUE(check_->lastInternetState);
  EXPECT_FALSE(panel_->activeSelf());
  EXPECT_EQ(Says(false), 1);
}

TEST_F(ConnectivityTest, WiFiButtonFailureIsLoggedAndThePanelClosesAndTimeRuns) {
  auto& wifi = eng::GameObject::Create("AdsManager").AddComponentWith<AdsManager>(
      [&](AdsManager& a) { a.NoInternetPanel = panel_; });
  EXPECT_TRUE(wifi.HasInternet());
  wifi.ShowNoInternetPanel();
  EXPECT_TRUE(panel_->activeSelf());
  // Time is stopped first so that the final check for 1.0 proves the button's operation set it
  // running again.
  eng::Time::SetTimeScale(0.0f);

  // The button reaches the operation by name.
  ASSERT_TRUE(eng::Ops::Call(wifi, "OpenWiFiSettings"));
  // Comparing the whole list shows that the bridge was called exactly once, and that the failure
  // came from that call.
  EXPECT_EQ(eng::AppBridge::calls(), std::vector<std::string>{"OpenWifiSettings"});
  EXPECT_TRUE(eng::Log::Contains(std::string("Failed to open Wi-Fi settings on Android: ") +
                                 eng::AppBridge::kNotAvailable));
  EXPECT_FALSE(panel_->activeSelf());
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

}  // namespace
