/*
 * Drives the gameplay controller through its public calls and reads the outcome from objects,
 * saved settings, captured log lines and the active scene. Scene and Bare pass one frame before
 * handing the controller over, so start-up has by then read the saved selections and the remote ad
 * targets; a test that needs its own values has to store them before that call. Delays are stepped
 * in game seconds, and checks just before and just after a due time pin it down. Interstitial
 * requests are recognised by their log line.
 */
#include <gtest/gtest.h>

#include <string>

#include "characters/motor/character_motor.h"
#include "characters/player/third_person_camera.h"
#include "content/frontend/rank_ui.h"
#include "content/gameplay/gameplay_scene.h"
#include "content/registry.h"
#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/ui/widgets.h"
#include "frontend/rank/rank_system.h"
#include "gameplay/controller/game_manager.h"
#include "sdk/analytics/design_analytics.h"
#include "services/ads/ads_calling.h"
#include "services/ads/ads_manager.h"
#include "services/ads/auto_ads_manager.h"
#include "services/ads/gameplay_link.h"
#include "services/remote_config/firebase_data.h"
#include "services/remote_config/session_tracker.h"
#include "tests/support/engine_test.h"
#include "vehicle/core/motrel_settings.h"

namespace {

using eng::SettingsStore;
using sdk::analytics::DesignAnalytics;

// The two log lines tell the request routes apart: car entry, exit and respawn go through the
// loading variant, while the siren, ride entry and the no-thanks button use the one without.
constexpr const char* kWithLoading = "[Ads] ShowInterstitialWithLoading() called";
constexpr const char* kWithoutLoading = "[Ads] ShowInterstitialWithMediation() called";

class Gameplay : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SettingsStore::DeleteAll();
    content::RegisterAll();
    eng::Time::SetTimeScale(1);
  }
  void TearDown() override {
    SettingsStore::DeleteAll();
    EngineTest::TearDown();
  }

  // The gameplay scene as the content builds it, past its first frame.
  GameManager& Scene() {
    GameManager& gm = content::BuildGameplayScene();
    Frame();
    return gm;
  }
  // A bare controller with no links, past its first frame.
  GameManager& Bare() {
    auto& gm = eng::GameObject::Create("GameManager").AddComponent<GameManager>();
    Frame();
    return gm;
  }
  // The placement facade over an ad manager, so interstitial requests can be told apart.
  void Placement() {
    auto& ads = eng::GameObject::Create("AdsManager").AddComponent<AdsManager>();
    eng::GameObject::Create("AdsCalling").AddComponentWith<AdsCalling>([&](AdsCalling& c) { c.adsManager = &ads; });
  }
  static int Count(const char* line) { return eng::Log::Count(line); }
};

TEST_F(Gameplay, TheFirstControllerKeepsTheInstanceUntilItIsGone) {
  auto& first = eng::GameObject::Create("First").AddComponent<GameManager>();
  auto& second = eng::GameObject::Create("Second").AddComponent<GameManager>();
  eng::Ref<GameManager> secondRef = &second;
  // No frame has passed yet, so the instance is claimed as the component is added, and the second
  // one finds it taken.
  EXPECT_EQ(GameManager::instance(), &first);
  first.isMissionStarted = true;
  EXPECT_TRUE(GameplayLink::IsMissionStarted());  // the automatic ad reads the first one's flag
  second.isMissionStarted = false;
  EXPECT_TRUE(GameplayLink::IsMissionStarted());

  eng::Destroy(&first.gameObject());
  Frame();
  EXPECT_EQ(GameManager::instance(), nullptr);
  EXPECT_FALSE(GameplayLink::HasController());
  EXPECT_TRUE(secondRef);  // the later controller lives on without taking the instance
}

TEST_F(Gameplay, StartPutsTheChosenCharacterOnFootAndSpawnsTheChosenCar) {
  // Started before the scene so that the Gameplay_Open event sent during start-up can be counted
  // at the end.
  DesignAnalytics::Initialize();
  SettingsStore::SetInt("controls", 1);
  SettingsStore::SetInt("coins", 250);
  GameManager& gm = Scene();

  auto& officer = gm.playerThings[0].Player->gameObject();
  EXPECT_TRUE(officer.activeSelf());
  EXPECT_TRUE(gm.PlayerCamera->activeSelf());
  EXPECT_TRUE(gm.PlayerControls->activeSelf());
  EXPECT_EQ(gm.PlayerCamera->GetComponent<Ostrim::ThirdPersonCamera>()->Target.get(),
            officer.GetComponent<Ostrim::CharacterMotor>());
  EXPECT_FALSE(gm.MotrelCamera->activeSelf());
  EXPECT_TRUE(gm.VehicleEnterBtn && !gm.VehicleEnterBtn->activeSelf());
  EXPECT_FALSE(gm.VehicleExitBtn->activeSelf());
  EXPECT_EQ(gm.TrafficSpawner->transform().parent(), &gm.PlayerCamera->transform());
  EXPECT_EQ(gm.GetActiveCamera(), &gm.PlayerCamera->transform());

  // The spawned car is found by the start of its name, since a copy's name may carry a suffix, and
  // it has to stand on the spawn point.
  eng::GameObject* car = nullptr;
  for (eng::GameObject* g : eng::AllSceneObjects())
    if (g->name().rfind("PoliceCar", 0) == 0) car = g;
  ASSERT_NE(car, nullptr);
  EXPECT_NEAR(eng::Distance(car->transform().position(), gm.PlayerCarSpawnPoint->position()), 0.0f, 1e-4f);

  EXPECT_EQ(Motrel_Settings::Instance()->behaviorSelectedIndex, GameManager::kDrivingPreset);
  EXPECT_EQ(Motrel_RuntimeSettings::MotrelSettingsInstance()->mobileController,
            Motrel_Settings::MobileController::SteeringWheel);
  EXPECT_EQ(gm.CashText->text, "250");
  auto ids = DesignAnalytics::DesignEventIds();
  EXPECT_EQ(std::count(ids.begin(), ids.end(), "Gameplay_Open"), 1);
}

TEST_F(Gameplay, TheSelectedIndicesPickTheCharacterAndTheCarTemplate) {
  *GameConstants::SelectedPlayer = 1;
  *GameConstants::SelectedCar = 1;
  // There are two of everything and index 1 is selected, so falling back to the first entry would
  // leave A active or a CarA in the scene.
  auto& a = eng::GameObject::Create("A");
  auto& b = eng::GameObject::Create("B");
  auto& carA = eng::GameObject::CreateTemplate("CarA");
  auto& carB = eng::GameObject::CreateTemplate("CarB");
  auto& spawn = eng::GameObject::Create("Spawn");
  spawn.transform().SetPosition({10, 0, 5});
  auto& gm = eng::GameObject::Create("GameManager").AddComponentWith<GameManager>([&](GameManager& g) {
    g.playerThings = {{&a.transform(), {}, {}, {}}, {&b.transform(), {}, {}, {}}};
    g.PlayerCars = {&carA, &carB};
    g.PlayerCarSpawnPoint = &spawn.transform();
  });
  Frame();
  EXPECT_EQ(gm.ActivePlayerIndex(), 1);
  EXPECT_FALSE(a.activeSelf());
  EXPECT_TRUE(b.activeSelf());
  int copiesOfB = 0;
  for (eng::GameObject* g : eng::AllSceneObjects()) {
    EXPECT_NE(g->name(), "CarA");
    // Only a real copy counts: a CarB template is skipped, and exactly one copy has to stand at
    // the spawn position.
    if (g->name().rfind("CarB", 0) == 0 && !g->isTemplate()) {
      ++copiesOfB;
      EXPECT_EQ(g->transform().position(), (eng::Vec3{10, 0, 5}));
    }
  }
  EXPECT_EQ(copiesOfB, 1);
}

TEST_F(Gameplay, TheVisitClearsOnlyTheChosenTrials) {
  *GameConstants::SelectedPlayer = 2;
  *GameConstants::SelectedCar = 3;
  SettingsStore::SetInt("testCharacter2", 5);
  SettingsStore::SetInt("testdrive3", 1);
  SettingsStore::SetInt("testCharacter1", 5);
  SettingsStore::SetInt("testdrive0", 1);
  Bare();
  // The -1 default separates a key that was written as 0 from one that was deleted, which would
  // read as -1.
  EXPECT_EQ(SettingsStore::GetInt("testCharacter2", -1), 0);
  EXPECT_EQ(SettingsStore::GetInt("testdrive3", -1), 0);
  EXPECT_EQ(SettingsStore::GetInt("testCharacter1"), 5);
  EXPECT_EQ(SettingsStore::GetInt("testdrive0"), 1);
}

TEST_F(Gameplay, AdTargetsComeFromTheSessionVariant) {
  struct Case {
    int session;
    const char* suffix;
  };
  // Session 9 has no values of its own and uses those of _S3.
  for (const Case& c : {Case{1, "_S1"}, Case{2, "_S2"}, Case{3, "_S3"}, Case{9, "_S3"}}) {
    SCOPED_TRACE(c.session);
    eng::Engine::Reset();
    SettingsStore::DeleteAll();
    // The tracker counts the new session as it starts, so storing one less makes it arrive at
    // c.session: 1 is stored for session 2.
    SettingsStore::SetInt(SessionTracker::kCountKey, c.session - 1);
    eng::GameObject::Create("Session").AddComponent<SessionTracker>();
    auto& remote = eng::GameObject::Create("Remote").AddComponent<FirebaseData>();
    // Each variant gets its own numbers, so a wrong suffix shows.
    int base = 10;
    for (const char* s : {"_S1", "_S2", "_S3"}) {
      remote.SetValue(std::string("police_carEnterAdTarget") + s, int32_t{base + 1});
      remote.SetValue(std::string("police_carExitAdTarget") + s, int32_t{base + 2});
      remote.SetValue(std::string("police_carRespwnAdTarget") + s, int32_t{base + 3});
      remote.SetValue(std::string("police_carSirenAdTarget") + s, int32_t{base + 4});
      const bool mine = std::string(s) == c.suffix;
      remote.SetValue(std::string("police_showIntAt_RewardedCar_NoThanks") + s, mine);
      remote.SetValue(std::string("police_showAdOnBoothMissionDecline") + s, mine);
      remote.SetValue(std::string("police_showRemoveAdScreen") + s, mine);
      base += 10;
    }
    GameManager& gm = Bare();
    // The suffix digit gives the tens: for _S2 the base is 20, so the four targets read 21, 22, 23
    // and 24.
    const int want = 10 * (c.suffix[2] - '0');
    EXPECT_EQ(gm.showAdAfterEnterCount, want + 1);
    EXPECT_EQ(gm.showAdAfterExitCount, want + 2);
    EXPECT_EQ(gm.showAdOnCarRespwnTarget, want + 3);
    EXPECT_EQ(gm.showAdOnCarSirenTarget, want + 4);
    EXPECT_TRUE(gm.showAdOnNoThanks);
    EXPECT_TRUE(gm.isShowAdOnMissionDecline);
    EXPECT_TRUE(gm.isShowRemoveAd);
  }
}

TEST_F(Gameplay, WithoutAStoreTheDefaultsStayAndAnEmptyStoreZeroesThem) {
  // No remote component exists, so the built-in targets stay and nothing about them is logged.
  GameManager& defaults = Bare();
  EXPECT_EQ(defaults.showAdAfterEnterCount, 3);
  EXPECT_EQ(defaults.showAdAfterExitCount, 3);
  EXPECT_EQ(defaults.showAdOnCarRespwnTarget, 3);
  EXPECT_EQ(defaults.showAdOnCarSirenTarget, 4);
  EXPECT_EQ(Count("Show Ad On Target"), 0);

  // The remote component is present this time but holds no values, and its zeros and false
  // overwrite the defaults.
  eng::Engine::Reset();
  eng::GameObject::Create("Session").AddComponent<SessionTracker>();
  eng::GameObject::Create("Remote").AddComponent<FirebaseData>();
  GameManager& empty = Bare();
  EXPECT_EQ(empty.showAdAfterEnterCount, 0);
  EXPECT_EQ(empty.showAdOnCarSirenTarget, 0);
  EXPECT_FALSE(empty.showAdOnNoThanks);
  EXPECT_EQ(Count("[GameManager] MyFirebase \u2192 Show Ad On Target:0"), 1);
  EXPECT_EQ(Count("[GameManager] MyFirebase \u2192 Show Ad On Target:False"), 1);
}

TEST_F(Gameplay, CountedUsesShowTheirInterstitialAtTheirTarget) {
  Placement();
  GameManager& gm = Bare();
  auto& autoAds = eng::GameObject::Create("AutoAds").AddComponent<AutoAdsManager>();

  // Entry and exit wait for one use past the target, a respawn shows at the target.
  std::string shown;
  // Each letter marks a use that requested an ad. With target 3 the counter passes it on the
  // fourth entry and then starts over, giving E at uses 4 and 8. Clearing the log before each use
  // keeps earlier requests out of the count.
  for (int use = 1; use <= 8; ++use) {
    eng::Log::ClearCapture();
    gm.ShowCarEnterInt();
    shown += Count(kWithLoading) ? 'E' : '.';
  }
  EXPECT_EQ(shown, "...E...E");
  shown.clear();
  // A respawn compares differently: target 3 is met on the third use itself, so R lands on uses 3
  // and 6.
  for (int use = 1; use <= 6; ++use) {
    eng::Log::ClearCapture();
    gm.ShowRespwnInt();
    shown += Count(kWithLoading) ? 'R' : '.';
  }
  EXPECT_EQ(shown, "..R..R");
  shown.clear();
  // The siren's default target is 4 and is also met exactly, which puts S on uses 4 and 8, this
  // time through the route without loading.
  for (int use = 1; use <= 8; ++use) {
    eng::Log::ClearCapture();
    gm.SirenCounter();
    shown += Count(kWithoutLoading) ? 'S' : '.';
  }
  EXPECT_EQ(shown, "...S...S");

  // A hit restarts the automatic countdown from its full interval.
  autoAds.remainingTime = 1;
  // Two hits leave the countdown at 1; the third refills it and puts the hit count back to 0. No
  // frame runs in between, so the countdown cannot have moved by itself.
  gm.ResetCounter();
  gm.ResetCounter();
  EXPECT_EQ(autoAds.remainingTime, 1);
  gm.ResetCounter();
  EXPECT_EQ(autoAds.remainingTime, autoAds.adInterval);
  EXPECT_EQ(gm.resetUseCount, 0);
}

TEST_F(Gameplay, AZeroTargetShowsOnEveryUseAndMissingServicesStillResetTheCount) {
  GameManager& gm = Bare();
  // With target 0 the first use already qualifies, so three uses of each kind give three requests
  // of each kind.
  gm.showAdAfterExitCount = 0;
  gm.showAdOnCarSirenTarget = 0;
  gm.ShowCarExitInt();  // no placement and no automatic timer: the count still starts over
  EXPECT_EQ(gm.carExitCount, 0);

  Placement();
  for (int use = 0; use < 3; ++use) {
    gm.ShowCarExitInt();
    gm.SirenCounter();
  }
  EXPECT_EQ(Count(kWithLoading), 3);
  EXPECT_EQ(Count(kWithoutLoading), 3);
}

TEST_F(Gameplay, EveryRideEntryShowsAnAdAndPastTheTargetARewardedOne) {
  Placement();
  GameManager& gm = Bare();
  std::string shown;
  for (int use = 1; use <= 5; ++use) {
    eng::Log::ClearCapture();
    gm.ShowSwingEnterInt();
    // V is inferred from the missing interstitial line. Uses 1 to 3 ask for an interstitial, use 4
    // is past the target and restarts the count, and use 5 is the first of the new run, which
    // leaves swingEnterCount at 1.
    shown += Count(kWithoutLoading) ? 'I' : 'V';
  }
  EXPECT_EQ(shown, "IIIVI");
  EXPECT_EQ(gm.swingEnterCount, 1);
}

TEST_F(Gameplay, ShowIntNeedsThePlacementAndTheDeclineButtonItsSwitch) {
  GameManager& gm = Bare();
  auto& autoAds = eng::GameObject::Create("AutoAds").AddComponent<AutoAdsManager>();
  autoAds.remainingTime = 1;
  gm.ShowInt();  // no placement: nothing at all
  EXPECT_EQ(autoAds.remainingTime, 1);

  Placement();
  gm.ShowIntOnCarNoThanks();
  EXPECT_EQ(Count(kWithoutLoading), 0);
  gm.showAdOnNoThanks = true;
  gm.ShowIntOnCarNoThanks();
  EXPECT_EQ(Count(kWithoutLoading), 1);
  EXPECT_EQ(autoAds.remainingTime, autoAds.adInterval);
}

TEST_F(Gameplay, CashIsAddedInPlaceWithoutBoundsAndShown) {
  GameManager& gm = Scene();
  // Written after start-up: AddCoins reads the store when called, so 20 - 50 gives -30 with no
  // floor at zero.
  SettingsStore::SetInt("coins", 20);
  GameManager::AddCoins(-50);
  EXPECT_EQ(SettingsStore::GetInt("coins"), -30);
  EXPECT_EQ(gm.CashText->text, "-30");
  SettingsStore::SetInt("coins", 100);  // a change elsewhere is read, not overwritten
  GameManager::AddCoins(5);
  EXPECT_EQ(gm.CashText->text, "105");
}

TEST_F(Gameplay, XPShowsItsLabelAndReachesTheRankSystemLater) {
  GameManager& gm = Scene();
  ASSERT_NE(RankSystem::instance(), nullptr);
  gm.AddXP(50);
  gm.AddXP(30);  // two awards at once each pay their own amount
  // The label appears about 0.5 s after the award and the XP is paid about 2 s after that: hidden
  // at 0.4 s, shown at 0.6 s, unpaid at 2.4 s and 50 + 30 = 80 at 2.6 s. The label carries the
  // later award's text.
  Seconds(0.4);
  EXPECT_FALSE(gm.XpIncreaseText->gameObject().activeSelf());
  Seconds(0.2);
  EXPECT_TRUE(gm.XpIncreaseText->gameObject().activeSelf());
  EXPECT_EQ(gm.XpIncreaseText->text, "+ 30 XP");
  Seconds(1.8);
  EXPECT_EQ(SettingsStore::GetInt("PlayerXP"), 0);
  Seconds(0.2);
  EXPECT_EQ(SettingsStore::GetInt("PlayerXP"), 80);

  eng::Time::SetTimeScale(0);  // the waits run on game time
  gm.AddXP(10);
  Seconds(5);
  EXPECT_EQ(SettingsStore::GetInt("PlayerXP"), 80);
}

TEST_F(Gameplay, XPWithoutARankSystemOnlyShowsTheLabel) {
  auto& label = eng::GameObject::Create("Xp").AddComponent<eng::ui::Text>();
  auto& gm = eng::GameObject::Create("GameManager").AddComponentWith<GameManager>(
      [&](GameManager& g) { g.XpIncreaseText = &label; });
  Frame();
  gm.AddXP(50);
  Seconds(3);
  EXPECT_EQ(label.text, "+ 50 XP");
  EXPECT_EQ(SettingsStore::GetInt("PlayerXP"), 0);
}

TEST_F(Gameplay, PauseStopsTimeAndResumeRestartsIt) {
  GameManager& gm = Scene();
  // Audio is paused by hand first, so that the final check proves Resume releases it.
  eng::AudioListener::SetPause(true);
  gm.Pause();
  EXPECT_EQ(eng::Time::timeScale(), 0);
  EXPECT_TRUE(gm.PausePanel->activeSelf());
  EXPECT_TRUE(gm.anyPanelActive);
  gm.Resume();
  EXPECT_EQ(eng::Time::timeScale(), 1);
  EXPECT_FALSE(gm.PausePanel->activeSelf());
  EXPECT_FALSE(gm.anyPanelActive);
  EXPECT_FALSE(eng::AudioListener::pause());
}

TEST_F(Gameplay, HomeAndRestartHopThroughLoadingWithTheirTarget) {
  struct Case {
    void (GameManager::*leave)();
    const char* target;
  };
  for (const Case& c : {Case{&GameManager::Home, "MainMenu"}, Case{&GameManager::Restart, "Gameplay"}}) {
    SCOPED_TRACE(c.target);
    eng::Engine::Reset();
    SettingsStore::DeleteAll();
    GameManager& gm = Scene();
    gm.Pause();
    (gm.*c.leave)();
    EXPECT_EQ(eng::Time::timeScale(), 1);
    // The destination is stored under Loading at once, while the scene change itself is checked
    // after the next frame.
    EXPECT_EQ(SettingsStore::GetString("Loading"), c.target);
    Frame();
    EXPECT_EQ(eng::SceneManager::GetActiveScene().name, "Loading");
  }
}

TEST_F(Gameplay, TheWastedPanelRestartsTwoSecondsLater) {
  GameManager& gm = Scene();
  gm.ShowWastedPanel();
  EXPECT_TRUE(gm.WastedAnimPanel->activeSelf());
  Seconds(1.9);
  EXPECT_FALSE(SettingsStore::HasKey("Loading"));
  Seconds(0.2);
  EXPECT_EQ(SettingsStore::GetString("Loading"), "Gameplay");
}

TEST_F(Gameplay, TheRateUsRequestComesAfterTwentyFiveSecondsOfGameTime) {
  Bare();
  // 24.8 s plus 0.4 s makes 25.2 s of game time; the 5 s at scale 0 add nothing, though they would
  // pass the 25 s mark if real time counted.
  Seconds(24.8);
  EXPECT_FALSE(SettingsStore::HasKey("RateUsStatus"));
  eng::Time::SetTimeScale(0);  // a pause holds it
  Seconds(5);
  EXPECT_FALSE(SettingsStore::HasKey("RateUsStatus"));
  eng::Time::SetTimeScale(1);
  Seconds(0.4);
  EXPECT_EQ(SettingsStore::GetInt("RateUsStatus"), 1);
}

TEST_F(Gameplay, TheActiveCameraFollowsTheFirstActiveView) {
  GameManager& gm = Scene();
  gm.PlayerCamera->SetActive(false);
  // With neither view active the result is null, so callers have to expect that. With both active
  // the player camera wins.
  EXPECT_EQ(gm.GetActiveCamera(), nullptr);
  gm.MotrelCamera->SetActive(true);
  EXPECT_EQ(gm.GetActiveCamera(), &gm.MotrelCamera->transform());
  gm.PlayerCamera->SetActive(true);
  EXPECT_EQ(gm.GetActiveCamera(), &gm.PlayerCamera->transform());
}

TEST_F(Gameplay, MissionsHideTheirObjectsAndTheDelayedCallBringsThemBack) {
  GameManager& gm = Bare();
  auto& sign = eng::GameObject::Create("Sign");
  // The list may hold empty slots; the null entry has to be skipped both when hiding and when
  // restoring.
  gm.HidenObject = {&sign, nullptr};
  gm.HideObjectInMIssion(false);
  EXPECT_FALSE(sign.activeSelf());
  // The restore is called by name, so renaming the method breaks this delayed call at run time
  // rather than at compile time.
  gm.Invoke("ActivateHiddenObjects", 1.0f);
  Seconds(1.1);
  EXPECT_TRUE(sign.activeSelf());
}

}  // namespace
