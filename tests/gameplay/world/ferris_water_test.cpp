// The ferris wheel ride and the water hazard, on a small controller with plain objects for views,
// the player and vehicles.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "content/ads_content.h"
#include "engine/audio/audio.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/device/application.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/camera_filter.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_constants.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/missions/auto_call_manager.h"
#include "gameplay/vehicles/dummy_vehicle.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "gameplay/world/ferris_wheel.h"
#include "gameplay/world/water_check.h"
#include "services/ads/ads_calling.h"
#include "services/ads/ads_manager.h"
#include "services/remote_config/firebase_data.h"
#include "services/check_internet_connection.h"
#include "services/remote_config/session_tracker.h"
#include "sdk/ads/mediation_network.h"
#include "tests/support/engine_test.h"

namespace {

// The exit-ad test counts these two log texts to tell an interstitial call from a missing
// placement. They have to match the wording that the ads code and the wheel log, or the counts
// drop to zero.
constexpr const char* kExitInterstitial = "[Ads] ShowInterstitialWithMediation() called";
constexpr const char* kNoPlacement = "---AdsCalling not found on Swing Exit---";

// A controller with an on-foot officer (a plain body), a view object per mode with its water
// filters, the HUD, and a drivable vehicle template with its parked form.
class WorldFixture : public patrol::test::EngineTest {
 protected:
  // Settings, time scale and reachability are global and outlive a test, so they are set here
  // rather than assumed. The default is offline, which makes the ride free; a test that wants a
  // connection has to switch it on after this has run.
  void SetUp() override {
    EngineTest::SetUp();
    eng::SettingsStore::Open("");
    eng::SettingsStore::DeleteAll();
    eng::Time::SetTimeScale(1);
    eng::Application::SetInternetReachability(eng::NetworkReachability::NotReachable);
    hud = &eng::ui::CreateCanvas("Hud");
    officer = &eng::GameObject::Create("Officer");
    officer->SetTag("Player");
    officerBody = &officer->AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& b) { b.SetUseGravity(false); });
    gm = &eng::GameObject::Create("GameManager").AddComponentWith<GameManager>([&](GameManager& g) {
      // The controller gets a single character, so index 0 is the one selection that has a body to
      // hide and place again. The seating test picks other indices on purpose.
      g.playerThings.push_back({&officer->transform(), {}, {}, {}});
      g.PlayerCamera = View("PlayerCamera", g.playerWaterEffect);
      g.MotrelCamera = View("MotrelCamera", g.motrelWaterEffect);
      g.BikeCamera = View("BikeCamera", g.bikeWaterEffect);
      g.HelicopterCamera = View("HelicopterCamera", g.helicopterWaterEffect);
      g.genericCanvas = hud;
      g.WastedAnimPanel = &eng::ui::CreateRect("Wasted", hud->transform());
      g.WastedAnimPanel->SetActive(false);
    });
    // The two templates point at each other: the parked form names the driven one as what the
    // player gets, and the driven one names the parked one as what stays behind. The driven object
    // is created first so the parked one can refer to it, and its PlayerVehicle is added last
    // because it needs the parked pointer.
    driven = &eng::GameObject::CreateTemplate("Driven");
    driven->AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& rb) { rb.SetUseGravity(false); });
    parked = &eng::GameObject::CreateTemplate("Parked");
    parked->AddComponentWith<DummyVehicle>([&](DummyVehicle& d) { d.Controller_Prefab = driven; });
    driven->AddComponentWith<PlayerVehicle>([&](PlayerVehicle& v) { v.DummyVehcilesPrefab = parked; });
    Frame();
  }
  void TearDown() override {
    // Time scale and the selected character are global. SetUp does not touch the selection, so
    // this is the one place that puts it back to 0, both between tests and between the cases that
    // restart the fixture inside a loop.
    eng::Time::SetTimeScale(1);
    *GameConstants::SelectedPlayer = 0;
    EngineTest::TearDown();
  }
  static eng::GameObject* View(const char* name, WaterEffects& water) {
    eng::GameObject& go = eng::GameObject::Create(name);
    go.AddComponent<eng::Camera>();
    water.effect1 = &go.AddComponent<eng::CameraFilter>();
    water.effect2 = &go.AddComponent<eng::CameraFilter>();
    // Both filters start off, so a test that finds them on knows the water code switched them on.
    water.effect1->SetEnabled(false);
    water.effect2->SetEnabled(false);
    return &go;
  }
  static bool FiltersOn(const WaterEffects& w) { return w.effect1->enabled() && w.effect2->enabled(); }
  // Into the car: the parked form at (5, 0, 5) swaps for the driven one.
  PlayerVehicle& Drive() {
    // Stands in for walking up to the car: the controller is told which parked vehicle is in
    // reach, then asked to enter it. The order matters, because the enter call is given no vehicle
    // of its own. The extra frame lets the swap finish before a test looks at the scene.
    DummyVehicle& d = *eng::Instantiate(*parked, {5, 0, 5}, eng::QuatIdentity()).GetComponent<DummyVehicle>();
    gm->triggeredVehicle = &d;
    gm->EnterVehicleFunction();
    EXPECT_TRUE(gm->CurrentPlayerVehicle);
    Frame();
    return *gm->CurrentPlayerVehicle;
  }

  // Each SetUp fills these in again. After a restart inside a test, references taken earlier, such
  // as a wheel or a vehicle, belong to the old scene and have to be fetched anew.
  GameManager* gm = nullptr;
  eng::GameObject* hud = nullptr;
  eng::GameObject* officer = nullptr;
  eng::Rigidbody* officerBody = nullptr;
  eng::GameObject* driven = nullptr;
  eng::GameObject* parked = nullptr;
};

// --- ferris wheel ---
class FerrisTest : public WorldFixture {
 protected:
  // The wheel at the origin, its rotor 12 m up with one cabin, four seated models, both
  // cameras, the ride canvas with its slider, the fade image and the exit points.
  FerrisWheel& Wheel(int models = 4) {
    eng::GameObject& root = eng::GameObject::Create("Wheel");
    // Parents first and then sets the local position, so p is relative to the parent. The cabin at
    // -10 under a rotor at 12 therefore hangs 2 m above the foot of the wheel.
    auto at = [](const char* name, eng::Transform& parent, eng::Vec3 p) -> eng::GameObject& {
      eng::GameObject& go = eng::GameObject::Create(name);
      go.transform().SetParent(&parent, false);
      go.transform().SetLocalPosition(p);
      return go;
    };
    eng::GameObject& rotor = at("Rotor", root.transform(), {0, 12, 0});
    eng::GameObject& cabin = at("Cabin", rotor.transform(), {0, -10, 0});
    cabin.AddComponent<FerrisWheelSeat>();
    eng::GameObject& canvas = eng::ui::CreateCanvas("RideCanvas");
    // The range is widened to 40 before the value is set, so that 10 lies within it. That 10 is
    // the speed the slider test expects to find again after the player leaves.
    slider = &eng::ui::CreateRect("Speed", canvas.transform()).AddComponentWith<eng::ui::Slider>([](eng::ui::Slider& s) {
      s.SetMaxValue(40);
      s.SetValueWithoutNotify(10);
    });
    controller = &rotor.AddComponentWith<FerrisWheelController>([&](FerrisWheelController& c) { c.speedSlider = slider; });
    // Binds by method name, the way a scene would, so moving the slider with SetValue reaches the
    // controller at once. Renaming the method means changing this string as well.
    slider->onValueChanged.AddPersistentCall(eng::ui::PersistentCall(controller, "OnSpeedSliderChanged"));
    canvas.SetActive(false);
    fade = &eng::ui::CreateRect("Fade", eng::ui::CreateCanvas("FadeCanvas").transform())
                .AddComponentWith<eng::ui::Image>([](eng::ui::Image& i) { i.color = eng::Color(0, 0, 0, 0); });
    FerrisWheel& wheel = root.AddComponentWith<FerrisWheel>([&](FerrisWheel& w) {
      w._canvas = &canvas;
      w.fadeImage = fade;
      w._camera = &at("Overview", root.transform(), {0, 8, -28});
      w._camera->SetActive(false);
      w.swingMission = &at("SeatView", cabin.transform(), {0, 0, 0});
      w.swingMission->SetActive(false);
      // The camera hangs from the cabin, as a sibling of the seat view and not its child, so
      // hiding the seat view does not switch off the camera's object. swingMission has to be
      // assigned before this line, since its parent is looked up here.
      w.swingCamera = &at("SeatCamera", *w.swingMission->transform().parent(), {0, 0, 0}).AddComponent<eng::Camera>();
      // The seat point is a child of the cabin and travels with it, while the view point below
      // belongs to the root and stays still as the wheel turns.
      w.SwingCamPos = &at("SeatPoint", cabin.transform(), {0, 0.2f, -0.8f}).transform();
      w.ViewCamPos = &at("ViewPoint", root.transform(), {0, 4, -18}).transform();
      w.playerExitPoint = &at("PlayerExit", root.transform(), {3, 0, -9}).transform();
      w.vehicleExitPoint = &at("VehicleExit", root.transform(), {-8, 0, -9}).transform();
      w.enterBtn = &eng::ui::CreateRect("EnterBtn", hud->transform());
      w.enterBtn->SetActive(false);
      // A smaller count leaves the high indices out, which is how the seating test gets a missing
      // companion. The models start hidden, so whatever Seated reports was shown by the ride.
      for (int i = 0; i < models; ++i) {
        w.Player.push_back(&at(("Model" + std::to_string(i)).c_str(), cabin.transform(), {0, 0, 0}));
        w.Player.back()->SetActive(false);
      }
      w.wheelController = controller;
    });
    Frame();
    return wheel;
  }
  // The models shown in the cabin.
  static std::set<int> Seated(const FerrisWheel& w) {
    std::set<int> shown;
    for (size_t i = 0; i < w.Player.size(); ++i)
      if (w.Player[i]->activeSelf()) shown.insert(static_cast<int>(i));
    return shown;
  }
  // Relies on the offline default, where the fade starts at once. The wait covers both halves of
  // the fade, so the player is seated and the screen is clear on return, provided the ride was
  // allowed.
  void Ride(FerrisWheel& wheel) {
    wheel.SwingOnRewarded();
    Seconds(1.1, 0.02f);  // out and back in
  }
  void Leave(FerrisWheel& wheel) {
    wheel.Exit();
    Seconds(1.1, 0.02f);
  }

  // Wheel() sets these, so they are null until a test has built its wheel.
  eng::ui::Slider* slider = nullptr;
  FerrisWheelController* controller = nullptr;
  eng::ui::Image* fade = nullptr;
};

// Steps through the fade to pin down when the switch happens: at 0.3 s the screen is darkening and
// the officer is still there, by 0.6 s the whole scene has changed over, and by 1.2 s the image is
// clear again. Leaving has to undo every one of those switches.
TEST_F(FerrisTest, OfflineTheRideIsFreeAndLeavingPutsThePlayerOnFootAtTheExit) {
  FerrisWheel& wheel = Wheel();
  eng::GameObject::Create("Ads").AddComponent<AdsManager>();  // ads exist, the connection does not
  wheel.SwingOnRewarded();
  Seconds(0.3, 0.02f);
  EXPECT_GT(fade->color.a, 0.3f);  // fading out, nothing switched yet
  EXPECT_TRUE(officer->activeSelf());
  Seconds(0.3, 0.02f);
  EXPECT_FALSE(officer->activeSelf());
  EXPECT_FALSE(gm->PlayerCamera->activeSelf());
  EXPECT_TRUE(gm->isMissionStarted);
  EXPECT_FALSE(hud->activeSelf());
  EXPECT_TRUE(wheel._canvas->activeSelf());
  EXPECT_TRUE(wheel.swingMission->activeSelf());
  EXPECT_FALSE(wheel._camera->activeSelf());
  EXPECT_LT(eng::Distance(wheel.swingCamera->transform().position(), wheel.SwingCamPos->position()), 1e-4f);
  Seconds(0.6, 0.02f);
  EXPECT_FLOAT_EQ(fade->color.a, 0);

  wheel.OnClickCamera();
  EXPECT_LT(eng::Distance(wheel.swingCamera->transform().position(), wheel.ViewCamPos->position()), 1e-4f);
  // Going back swaps the seat view for the overview camera and hides the models, but it does not
  // end the ride; that takes Exit.
  wheel.OnClickBack();
  EXPECT_TRUE(wheel._camera->activeSelf());
  EXPECT_FALSE(wheel.swingMission->activeSelf());
  EXPECT_TRUE(Seated(wheel).empty());

  Leave(wheel);
  EXPECT_TRUE(officer->activeSelf());
  EXPECT_TRUE(gm->PlayerCamera->activeSelf());
  EXPECT_FALSE(gm->isMissionStarted);
  EXPECT_TRUE(hud->activeSelf());
  EXPECT_FALSE(wheel._canvas->activeSelf());
  EXPECT_LT(eng::Distance(officer->transform().position(), wheel.playerExitPoint->position()), 1e-4f);
  EXPECT_FLOAT_EQ(fade->color.a, 0);
}

TEST_F(FerrisTest, OnlineTheRideWaitsForTheVideoAndAnUnfinishedVideoLeavesThePlayerOutside) {
  for (auto outcome : {sdk::ads::ShowOutcome::Completed, sdk::ads::ShowOutcome::ClosedEarly}) {
    SCOPED_TRACE(static_cast<int>(outcome));
    // Restarts the fixture by hand so both outcomes begin in a fresh scene. The first pass tears
    // down what the framework set up, and the last SetUp is matched by the framework's own
    // TearDown, so the calls stay paired.
    TearDown();
    SetUp();
    // Has to follow SetUp, which sets the connection to offline, and come before the objects that
    // look at it are created.
    eng::Application::SetInternetReachability(eng::NetworkReachability::ReachableViaLocalAreaNetwork);
    eng::GameObject::Create("Connection").AddComponent<CheckInternetConnection>();
    content::BuildAdsServices(nullptr);
    FerrisWheel& wheel = Wheel();
    Seconds(2.0, 0.02f);  // the networks fill their first loads
    sdk::ads::MediationNetwork::script(sdk::ads::AdKind::Rewarded).showOutcome = outcome;
    wheel.SwingOnRewarded();
    // Offline, 0.6 s is enough for the switch to have happened, so an officer who is still
    // standing here shows that the ride is waiting for the video.
    Seconds(0.6, 0.02f);
    EXPECT_TRUE(officer->activeSelf());  // the video is still showing
    EXPECT_FALSE(wheel.fading());
    // Long enough for the rest of the video and, if it was watched to the end, the whole fade.
    // After an early close the same wait has to leave everything as it was.
    Seconds(3.0, 0.02f);
    const bool paid = outcome == sdk::ads::ShowOutcome::Completed;
    EXPECT_EQ(gm->isMissionStarted, paid);
    EXPECT_EQ(officer->activeSelf(), !paid);
    EXPECT_EQ(wheel._canvas->activeSelf(), paid);
  }
}

TEST_F(FerrisTest, ACarDrivenInIsLeftParkedAtTheVehicleExitPointAndOnFootNothingIsLeft) {
  FerrisWheel& wheel = Wheel();
  auto parkedCount = [] { return static_cast<int>(eng::FindObjectsOfType<DummyVehicle>().size()); };
  // The ride on foot comes first as a comparison. The Parked template carries a DummyVehicle too,
  // so a count of zero also shows that templates are not found by the search.
  Ride(wheel);
  EXPECT_EQ(parkedCount(), 0);
  Leave(wheel);

  Drive();
  // Entering the car used up its parked form, so the one found after the ride must have been left
  // by the ride itself.
  EXPECT_EQ(parkedCount(), 0);
  Ride(wheel);
  EXPECT_FALSE(gm->CurrentPlayerVehicle);
  auto left = eng::FindObjectsOfType<DummyVehicle>();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_LT(eng::Distance(left[0]->transform().root().position(), wheel.vehicleExitPoint->position()), 1e-4f);
  EXPECT_FALSE(officer->activeSelf());
  EXPECT_FALSE(gm->MotrelCamera->activeSelf());
  EXPECT_TRUE(gm->isMissionStarted);
}

TEST_F(FerrisTest, TheCabinSeatsTheCharacterAndTheCompanionSkippingMissingModels) {
  struct Case {
    int selected;
    int models;
    std::set<int> seated;
  };
  // The expected set is the selected index plus the companion at index 3, as far as those models
  // exist. Selecting 0 of 4 seats 0 and 3; selecting 3 seats one model, as both are the same; with
  // 2 models index 3 is missing and 1 sits alone; index 9 has no model, which leaves the
  // companion.
  for (const Case& c : {Case{0, 4, {0, 3}}, Case{3, 4, {3}}, Case{2, 4, {2, 3}}, Case{1, 2, {1}}, Case{9, 4, {3}}}) {
    SCOPED_TRACE(c.selected);
    TearDown();
    SetUp();
    *GameConstants::SelectedPlayer = c.selected;
    FerrisWheel& wheel = Wheel(c.models);
    Ride(wheel);
    EXPECT_EQ(Seated(wheel), c.seated);
    Leave(wheel);  // an index the controller has no character for places nobody
    EXPECT_FALSE(gm->isMissionStarted);
  }
}

TEST_F(FerrisTest, TheSliderSetsTheSpeedAtOnceAndLeavingResetsItButNotTheSlider) {
  FerrisWheel& wheel = Wheel();
  eng::Transform& rotor = controller->transform();
  // Changes the slider without telling the first controller, so the second one can show that it
  // reads the value when it starts. The frame of zero length lets it start without turning
  // anything.
  slider->SetValueWithoutNotify(20);
  eng::GameObject& other = eng::GameObject::Create("Second");
  auto& fresh = other.AddComponentWith<FerrisWheelController>([&](FerrisWheelController& c) { c.speedSlider = slider; });
  Frame(0.0f);
  EXPECT_FLOAT_EQ(fresh.rotationSpeed, 20);  // taken from the slider at start

  Ride(wheel);
  slider->SetValue(25);
  EXPECT_FLOAT_EQ(controller->rotationSpeed, 25);
  const eng::Quat before = rotor.localRotation();
  // Half a second at 25 degrees per second turns the rotor by 12.5 degrees, negative for
  // clockwise. A quaternion and its negative describe the same rotation, so the absolute value of
  // the dot product is compared with 1.
  Frame(0.5f);
  const eng::Quat turned = eng::AngleAxis(-12.5f, eng::vec3::forward) * before;  // clockwise about its forward
  EXPECT_NEAR(std::abs(glm::dot(rotor.localRotation(), turned)), 1, 1e-5);
  // An equal frame in the other direction has to bring the rotor back to where it started.
  controller->rotateClockwise = false;
  Frame(0.5f);
  EXPECT_NEAR(std::abs(glm::dot(rotor.localRotation(), before)), 1, 1e-5);

  Leave(wheel);
  EXPECT_FLOAT_EQ(controller->rotationSpeed, 10);
  EXPECT_FLOAT_EQ(slider->value(), 25);
}

TEST_F(FerrisTest, CabinsHangLevelWhateverTheWheelsAngle) {
  Wheel();
  controller->rotationSpeed = 37;
  Seconds(1.0);
  FerrisWheelSeat* seat = eng::FindObjectOfType<FerrisWheelSeat>();
  ASSERT_NE(seat, nullptr);
  EXPECT_NEAR(std::abs(glm::dot(seat->transform().rotation(), eng::QuatIdentity())), 1, 1e-5);
  // Guards against a wheel that never moved. One second at 37 degrees per second gives a dot
  // product of cos(18.5°), about 0.948, well under the limit, so the level cabin above is the
  // result of real correction.
  EXPECT_LT(std::abs(glm::dot(controller->transform().rotation(), eng::QuatIdentity())), 0.999f);
}

TEST_F(FerrisTest, LeavingShowsTheInterstitialOnlyWhenTheSessionVariantAsksForIt) {
  struct Case {
    int session;
    const char* flag;  // the remote flag set true, or none
    bool placement;
    int ads;
    int missingLine;
  };
  // The session number selects which flag counts: session 1 reads S1, session 2 reads S2 and
  // session 5 reads S3. The second case sets a flag that belongs to another session and expects no
  // ad; the last has the right flag but no placement object, so the missing line is logged
  // instead.
  for (const Case& c : {Case{1, "police_showAdOnSwingExit_S1", true, 1, 0}, Case{1, "police_showAdOnSwingExit_S2", true, 0, 0},
                        Case{2, "police_showAdOnSwingExit_S2", true, 1, 0}, Case{5, "police_showAdOnSwingExit_S3", true, 1, 0},
                        Case{3, nullptr, true, 0, 0}, Case{2, "police_showAdOnSwingExit_S2", false, 0, 1}}) {
    SCOPED_TRACE(std::to_string(c.session) + (c.flag ? c.flag : " none"));
    TearDown();
    SetUp();
    // One less than wanted, because the tracker counts the new session itself. The value has to be
    // stored before the tracker is created.
    eng::SettingsStore::SetInt(SessionTracker::kCountKey, c.session - 1);
    eng::GameObject::Create("Session").AddComponent<SessionTracker>();
    auto& remote = eng::GameObject::Create("Remote").AddComponent<FirebaseData>();
    if (c.flag) remote.SetValue(c.flag, true);
    if (c.placement) {
      auto& ads = eng::GameObject::Create("AdsManager").AddComponent<AdsManager>();
      eng::GameObject::Create("AdsCalling").AddComponentWith<AdsCalling>([&](AdsCalling& p) { p.adsManager = &ads; });
    }
    FerrisWheel& wheel = Wheel();
    Ride(wheel);
    // Drops what building and riding have logged, so the counts below belong to Exit alone.
    eng::Log::ClearCapture();
    wheel.Exit();
    EXPECT_EQ(eng::Log::Count(kExitInterstitial), c.ads);  // right as the fade starts
    EXPECT_EQ(eng::Log::Count(kNoPlacement), c.missingLine);
    Seconds(1.1, 0.02f);
    EXPECT_FALSE(gm->isMissionStarted);
  }
  // The last case left a flag store and a tracker behind, so the scene is made anew to ask the
  // question without either.
  TearDown();
  SetUp();
  EXPECT_FALSE(Wheel().ShowAd());  // no remote store or session tracker
}

TEST_F(FerrisTest, NoRideWhileAMissionRunsOrAFadeIsUnderWay) {
  FerrisWheel& wheel = Wheel();
  // Set by hand to stand for some other mission. The refusal has to come before the fade, hence
  // the check that the image stays clear.
  gm->isMissionStarted = true;
  wheel.SwingOnRewarded();
  Seconds(1.1, 0.02f);
  EXPECT_TRUE(officer->activeSelf());
  EXPECT_FALSE(wheel._canvas->activeSelf());
  EXPECT_FLOAT_EQ(fade->color.a, 0);

  gm->isMissionStarted = false;
  wheel.SwingOnRewarded();
  wheel.SwingOnRewarded();  // a second press during the fade starts nothing more
  Seconds(1.1, 0.02f);
  // Counted from the start of the test, so the single line also proves that the refused press at
  // the top started nothing.
  EXPECT_EQ(eng::Log::Count("[FerrisWheel] riding"), 1);
  EXPECT_TRUE(gm->isMissionStarted);
  wheel.SwingOnRewarded();  // riding already
  Seconds(1.1, 0.02f);
  EXPECT_EQ(eng::Log::Count("[FerrisWheel] riding"), 1);
}

TEST_F(FerrisTest, TheApproachShowsTheButtonAndHoldsCallsForThePlayerOnly) {
  FerrisWheel& wheel = Wheel();
  auto& calls = eng::GameObject::Create("Calls").AddComponent<AutoCallManager>();
  eng::GameObject& zone = eng::GameObject::Create("Approach");
  // Parented before the component is added: nobody assigns ferrisWheel, so the trigger has to find
  // the wheel among its parents.
  zone.transform().SetParent(&wheel.transform(), false);
  auto& trigger = zone.AddComponent<FerrisWheelTrigger>();
  EXPECT_EQ(trigger.ferrisWheel.get(), &wheel);
  eng::GameObject& stranger = eng::GameObject::Create("Stranger");
  eng::Collider& strangerCol = stranger.AddComponent<eng::BoxCollider>();
  eng::Collider& playerCol = officer->AddComponent<eng::BoxCollider>();
  trigger.OnTriggerEnter(strangerCol);
  EXPECT_FALSE(wheel.enterBtn->activeSelf());
  EXPECT_EQ(calls.activePanelCount, 0);
  trigger.OnTriggerEnter(playerCol);
  EXPECT_TRUE(wheel.enterBtn->activeSelf());
  EXPECT_EQ(calls.activePanelCount, 1);
  trigger.OnTriggerExit(playerCol);
  // A second exit without an entry must not push the panel count below zero, or later panels would
  // no longer hold back calls.
  trigger.OnTriggerExit(playerCol);
  EXPECT_FALSE(wheel.enterBtn->activeSelf());
  EXPECT_EQ(calls.activePanelCount, 0);
}

// --- water ---
class WaterTest : public WorldFixture {
 protected:
  WaterCheck& Water() {
    eng::GameObject& go = eng::GameObject::Create("Pond");
    // The source does not play by itself, so a playing splash means the water started it. It is
    // added before the WaterCheck, which is handed no source here.
    splash = &go.AddComponentWith<eng::AudioSource>([](eng::AudioSource& a) {
      a.SetClip(&eng::AudioClip::Create("splash", 1.0f));
      a.playOnAwake = false;
    });
    WaterCheck& w = go.AddComponent<WaterCheck>();
    Frame();
    return w;
  }
  // Makes a new object that shares nothing but the tag with the officer. The freeze seen on the
  // officer's body therefore comes through the controller and not from the collider that entered.
  eng::Collider& Tagged(const char* tag) {
    eng::GameObject& go = eng::GameObject::Create(tag);
    go.SetTag(tag);
    return go.AddComponent<eng::BoxCollider>();
  }
  // Only the named view active.
  void OnlyView(eng::GameObject* view) {
    // The water picks its effect by which view is active, so exactly one is left on. A null view
    // turns off all four.
    for (auto* v : {gm->PlayerCamera.get(), gm->MotrelCamera.get(), gm->BikeCamera.get(), gm->HelicopterCamera.get()})
      v->SetActive(v == view);
  }
  eng::AudioSource* splash = nullptr;
};

TEST_F(WaterTest, OnFootThePlayerFreezesAndIsWastedTwoSecondsLaterThenTheSceneReloads) {
  WaterCheck& water = Water();
  OnlyView(gm->PlayerCamera.get());
  water.OnTriggerEnter(Tagged("Untagged"));
  EXPECT_FALSE(gm->inWater);
  water.OnTriggerEnter(Tagged("Player"));
  EXPECT_TRUE(gm->inWater);
  EXPECT_TRUE(splash->isPlaying());
  EXPECT_TRUE(officerBody->isKinematic());
  EXPECT_TRUE(FiltersOn(gm->playerWaterEffect));
  EXPECT_FALSE(gm->motrelWaterEffect.effect1->enabled());
  // Two delays follow each other. The panel is still hidden at 1.9 s and up at 2.1 s, and the
  // reload is requested about two seconds after that, within the 4.2 s stepped in total.
  Seconds(1.9, 0.02f);
  EXPECT_FALSE(gm->WastedAnimPanel->activeSelf());
  Seconds(0.2, 0.02f);
  EXPECT_TRUE(gm->WastedAnimPanel->activeSelf());
  EXPECT_EQ(eng::SettingsStore::GetString("Loading", ""), "");
  Seconds(2.1, 0.02f);
  EXPECT_EQ(eng::SettingsStore::GetString("Loading", ""), "Gameplay");  // the restart goes through "Loading"
}

TEST_F(WaterTest, DrivenVehiclesDragByTheActiveView) {
  // The view: 1 car, 2 bike, 3 helicopter, 0 none known.
  for (auto [tag, view] : {std::pair{"Player", 1}, std::pair{"Player", 2}, std::pair{"Helicopter", 3}, std::pair{"Player", 0}}) {
    SCOPED_TRACE(view);
    TearDown();
    SetUp();
    PlayerVehicle& v = Drive();
    // Both arrays are indexed by the view number, with slot 0 empty for the case without a view.
    // They are built after the restart because the controller they point into is new in each case.
    WaterEffects* effects[] = {nullptr, &gm->motrelWaterEffect, &gm->bikeWaterEffect, &gm->helicopterWaterEffect};
    eng::GameObject* views[] = {nullptr, gm->MotrelCamera.get(), gm->BikeCamera.get(), gm->HelicopterCamera.get()};
    // Comes after Drive, since entering a vehicle switches cameras itself and would undo the
    // choice.
    OnlyView(views[view]);
    WaterCheck& water = Water();
    water.OnTriggerEnter(Tagged(tag));
    // A known view puts the drag at 3; without one the body keeps its 0. The officer is not frozen
    // in either case, because the vehicle is what sinks.
    EXPECT_FLOAT_EQ(v.VehicleRigidBody()->drag(), view ? 3.0f : 0.0f);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(FiltersOn(*effects[i]), i == view) << i;
    EXPECT_FALSE(officerBody->isKinematic());
    Seconds(2.1, 0.02f);
    EXPECT_TRUE(gm->WastedAnimPanel->activeSelf());  // with no known view too
  }
}

TEST_F(WaterTest, TheWaterTakesOnlyTheFirstEntry) {
  WaterCheck& water = Water();
  OnlyView(gm->PlayerCamera.get());
  eng::Collider& player = Tagged("Player");
  water.OnTriggerEnter(player);
  Seconds(1.0, 0.02f);
  water.OnTriggerEnter(player);
  Seconds(1.1, 0.02f);
  EXPECT_EQ(eng::Log::Count("[WaterCheck] wasted"), 1);
  // A second timer, begun by the entry at 1.0 s, would run out at 3.0 s. The clock now stands at
  // 3.1 s, so a count of one proves that the later entry started none.
  Seconds(1.0, 0.02f);
  EXPECT_EQ(eng::Log::Count("[WaterCheck] wasted"), 1);
}

}  // namespace
