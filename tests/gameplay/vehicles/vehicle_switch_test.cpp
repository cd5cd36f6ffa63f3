// Entering and leaving vehicles, the driven vehicle's fuel and damage, the repair and refuel
// panels and the refuel station, on a small controller with plain bodies for vehicles.
#include <gtest/gtest.h>

#include "content/registry.h"
#include "engine/core/layers.h"
#include "engine/core/resources.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/device/application.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/missions/auto_call_manager.h"
#include "gameplay/vehicles/dummy_vehicle.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "gameplay/vehicles/refill_trigger.h"
#include "tests/support/engine_test.h"
#include "vehicle/body/motrel_police_lights.h"

namespace {

// The tests drive the manager through entering, leaving, fuel, damage and the service panels, with
// a bare rigidbody as the vehicle so that its speed is whatever a test sets. Two templates point
// at each other: entering swaps a parked instance for a driven one, leaving swaps it back, and
// health and fuel travel along both ways. Enter() is the usual start and Crash() feeds in a
// collision without a physics hit. Panels may stop game time while their bars run on real time, so
// the time scale is shared state that SetUp and TearDown both put back to 1.
class VehicleSwitch : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::SettingsStore::Open("");
    // Cash is kept in the settings store, so it is emptied to keep one test's balance out of the
    // next.
    eng::SettingsStore::DeleteAll();
    content::RegisterAll();
    eng::Time::SetTimeScale(1);
    // Being offline is a precondition of two tests: the rewarded entry that lets the player in
    // without a video, and the rewarded refuel that does nothing.
    eng::Application::SetInternetReachability(eng::NetworkReachability::NotReachable);
    eng::Transform& hud = eng::ui::CreateCanvas("Hud").transform();
    officer = &eng::GameObject::Create("Officer");
    officer->SetTag("Player");
    auto ui = [&](const char* n) -> eng::GameObject* { return &eng::ui::CreateRect(n, hud); };
    gm = &eng::GameObject::Create("GameManager").AddComponentWith<GameManager>([&](GameManager& g) {
      g.playerThings.push_back({&officer->transform(), {}, {}, {}});
      g.PlayerCamera = &eng::GameObject::Create("PlayerCamera");
      g.MotrelCamera = &eng::GameObject::Create("MotrelCamera");
      g.BikeCamera = &eng::GameObject::Create("BikeCamera");
      g.HelicopterCamera = &eng::GameObject::Create("HelicopterCamera");
      g.CarExitBtn = ui("CarExitBtn");
      g.BikeExitBtn = ui("BikeExitBtn");
      g.HeliExitBtn = ui("HeliExitBtn");
      g.VehicleExitBtn = g.CarExitBtn;
      g.VehicleEnterBtn = ui("Enter");
      g.VehicleEnterRewardVideo = ui("EnterRewarded");
      g.VehicleFuelUI = ui("FuelUI");
      g.VehicleRepairUI = ui("RepairUI");
      g.CarFuelBar = &ui("FuelBar")->AddComponent<eng::ui::Image>();
      g.CarHealthBar = &ui("HealthBar")->AddComponent<eng::ui::Image>();
      g.CarFuelPopUp = ui("FuelPopUp");
      g.CarHealthPopUp = ui("HealthPopUp");
      g.CarFuelPopUpBar = &ui("FuelPopUpBar")->AddComponent<eng::ui::Image>();
      g.CarHealthPopUpBar = &ui("HealthPopUpBar")->AddComponent<eng::ui::Image>();
      g.RefillByCashBtn = &ui("RefillCash")->AddComponent<eng::ui::Button>();
      g.CarResetBtn = &ui("Reset")->AddComponent<eng::ui::Button>();
      g.PopUpBox = ui("PopUpBox");
      g.PopUpText = &ui("PopUpText")->AddComponent<eng::ui::Text>();
      g.BringVehicleText = ui("BringVehicle");
    });
    // These start hidden so that finding one active later proves that the tested call opened it.
    for (auto* go : {gm->CarFuelPopUp.get(), gm->CarHealthPopUp.get(), gm->PopUpBox.get(), gm->BringVehicleText.get()})
      go->SetActive(false);
    // A drivable vehicle without a driving model: a free body, no gravity, and its parked form.
    driven = &eng::GameObject::CreateTemplate("Driven");
    // Without gravity the body keeps the velocity a test gives it, which the speed limits for fuel
    // and for leaving depend on.
    driven->AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& rb) { rb.SetUseGravity(false); });
    eng::GameObject& exit = eng::GameObject::Create("Exit");
    // As a child of the template, the exit point comes along with the vehicle, two metres to its
    // side.
    exit.transform().SetParent(&driven->transform(), false);
    exit.transform().SetLocalPosition({-2, 0, 0});
    parked = &eng::GameObject::CreateTemplate("Parked");
    parked->AddComponentWith<DummyVehicle>([&](DummyVehicle& d) { d.Controller_Prefab = driven; });
    // PlayerVehicle comes last because the templates refer to each other: the parked form needs
    // the driven object, and this component needs the parked one.
    driven->AddComponentWith<PlayerVehicle>([&](PlayerVehicle& v) {
      v.PlayerExitPos = &exit.transform();
      v.DummyVehcilesPrefab = parked;
    });
    Frame();
  }
  void TearDown() override {
    // A test may end with a panel still open and game time at 0, as the empty tank test does, and
    // that must not reach the next test.
    eng::Time::SetTimeScale(1);
    EngineTest::TearDown();
  }

  // Puts a parked vehicle in the scene and names it as the triggered one directly, so no collider
  // or walk is needed. Health and fuel must be set before EnterVehicleFunction(), which hands them
  // to the driven body. The returned reference is good only until the player leaves the vehicle.
  PlayerVehicle& Enter(float health = 100, float fuel = 100, eng::Quat rotation = eng::QuatIdentity()) {
    DummyVehicle& d = *eng::Instantiate(*parked, {5, 0, 5}, rotation).GetComponent<DummyVehicle>();
    d.Health = health;
    d.Fuel = fuel;
    gm->triggeredVehicle = &d;
    gm->EnterVehicleFunction();
    EXPECT_TRUE(gm->CurrentPlayerVehicle);
    return *gm->CurrentPlayerVehicle;
  }

  // Calls the collision handler directly with a made-up hit, so speed, number of contact points
  // and the other object's layer are exact and no physics step can alter them.
  static void Crash(PlayerVehicle& v, float speed, int points, int layer = 0) {
    eng::GameObject& other = eng::GameObject::Create("Other");
    other.SetLayer(layer);
    eng::Collision c;
    c.gameObject = &other;
    c.relativeVelocity = {0, 0, speed};
    c.contacts.resize(static_cast<size_t>(points));
    v.OnCollisionEnter(c);
  }

  GameManager* gm = nullptr;
  eng::GameObject* officer = nullptr;
  eng::GameObject* driven = nullptr;
  eng::GameObject* parked = nullptr;
};

TEST_F(VehicleSwitch, EnteringHandsHealthAndFuelOverBothWaysAndStartsUpright) {
  // The parked form is pitched by 20 degrees and turned by 30; the driven body must lose the pitch
  // and keep the heading.
  PlayerVehicle& v = Enter(40, 10, eng::FromEuler(20, 30, 0));
  EXPECT_FLOAT_EQ(v.currentHealth, 40);
  EXPECT_FLOAT_EQ(v.currentFuel, 10);
  EXPECT_FALSE(officer->activeSelf());
  EXPECT_TRUE(gm->MotrelCamera->activeSelf());
  EXPECT_TRUE(gm->VehicleRepairUI->activeSelf());
  const eng::Vec3 e = eng::ToEuler(v.transform().rotation());
  EXPECT_NEAR(e.x, 0, 1e-3f);
  EXPECT_NEAR(e.y, 30, 1e-3f);
  Frame();
  // The bar shows the tank as a fraction of 100, so 10 units give 0.1.
  EXPECT_NEAR(gm->CarFuelBar->fillAmount(), 0.1f, 1e-5f);
  // Health changes during the drive so that the parked form must take the current 33 and not the
  // 40 it was entered with.
  v.currentHealth = 33;
  gm->ExitVehicleFunction();
  Frame();
  EXPECT_TRUE(officer->activeSelf());
  EXPECT_FALSE(gm->CurrentPlayerVehicle);
  std::vector<DummyVehicle*> left = eng::FindObjectsOfType<DummyVehicle>();
  // Exactly one parked form may exist: the entered one is gone and leaving has made its successor.
  ASSERT_EQ(left.size(), 1u);
  EXPECT_FLOAT_EQ(left[0]->Health, 33);
  EXPECT_FLOAT_EQ(left[0]->Fuel, 10);
}

TEST_F(VehicleSwitch, ViewsPerKindAndAnUnknownKindGetsNone) {
  struct Case {
    int kind;
    eng::GameObject* view;
    eng::GameObject* exit;
    bool repair;
  };
  // The cases run on without a reset, so each must also switch off the view before it. The unknown
  // kind 7 comes last and has to hide the helicopter's camera and fuel gauge while showing nothing
  // of its own.
  for (Case c : {Case{DummyVehicle::kCar, gm->MotrelCamera.get(), gm->CarExitBtn.get(), true},
                 Case{DummyVehicle::kBike, gm->BikeCamera.get(), gm->BikeExitBtn.get(), true},
                 Case{DummyVehicle::kHelicopter, gm->HelicopterCamera.get(), gm->HeliExitBtn.get(), false},
                 Case{7, nullptr, nullptr, false}}) {
    SCOPED_TRACE(c.kind);
    DummyVehicle& d = eng::GameObject::Create("P").AddComponent<DummyVehicle>();
    d.vehicleType = c.kind;
    gm->triggeredVehicle = &d;
    // Only the switch of views is called here, with the kind read from the triggered vehicle; no
    // driven body is made.
    gm->TogglePlayerAndVehicle(false, true);
    for (eng::GameObject* view : {gm->MotrelCamera.get(), gm->BikeCamera.get(), gm->HelicopterCamera.get()})
      EXPECT_EQ(view->activeSelf(), view == c.view);
    if (c.exit) EXPECT_EQ(gm->VehicleExitBtn.get(), c.exit);
    EXPECT_EQ(gm->VehicleFuelUI->activeSelf(), c.view != nullptr);
    EXPECT_EQ(gm->VehicleRepairUI->activeSelf(), c.repair);
  }
}

TEST_F(VehicleSwitch, ExitAtFivePointOneMetresASecondWaitsTwoTenthsWithTheButtonHidden) {
  // The two speeds lie on either side of the limit of 5: at 4.9 the officer is out within the
  // call, at 5.1 the exit is put off.
  for (float speed : {4.9f, 5.1f}) {
    SCOPED_TRACE(speed);
    PlayerVehicle& v = Enter();
    v.VehicleRigidBody()->SetVelocity({0, 0, speed});
    Frame();
    gm->ExitVehicleFunction();
    if (speed < 5) {
      EXPECT_TRUE(officer->activeSelf());
      Frame();
      continue;
    }
    EXPECT_FALSE(officer->activeSelf());
    EXPECT_TRUE(gm->playerExitInProgress);
    // The first check falls halfway through the wait; the further 0.12 s make 0.22 s, just past
    // its end.
    Seconds(0.1);
    EXPECT_FALSE(gm->VehicleExitBtn->activeSelf());
    Seconds(0.12);
    EXPECT_TRUE(officer->activeSelf());
    Frame();
  }
}

TEST_F(VehicleSwitch, ExitButtonOnlyOnTheGroundOutOfWaterAndADelayedExitAfterAForcedOneDoesNothing) {
  PlayerVehicle& v = Enter();
  Frame();
  EXPECT_FALSE(gm->VehicleExitBtn->activeSelf());  // no driving model reports ground
  // A speed of 8 is over the limit for an immediate exit, which leaves a pending exit for the
  // forced one to overtake.
  v.VehicleRigidBody()->SetVelocity({0, 0, 8});
  Frame();
  gm->ExitVehicleFunction();
  gm->ForcedExitCar();
  EXPECT_TRUE(officer->activeSelf());
  Seconds(0.3);  // the delayed exit finds no vehicle
  // A second parked form here would mean that the delayed exit had run again for a vehicle already
  // left.
  EXPECT_EQ(eng::FindObjectsOfType<DummyVehicle>().size(), 1u);
  gm->ExitVehicleFunction();  // on foot: nothing
  EXPECT_TRUE(officer->activeSelf());
}

TEST_F(VehicleSwitch, OfflineRewardedEntryLetsThePlayerInAndATriggerAnswersOnlyTheOfficerOnFoot) {
  DummyVehicle& d = *eng::Instantiate(*parked, {0, 0, 0}, eng::QuatIdentity()).GetComponent<DummyVehicle>();
  // With this flag set, the trigger offers the rewarded video button.
  d.ShowRewardedFirstTime = true;
  auto& col = officer->AddComponent<eng::SphereCollider>();
  d.OnTriggerEnter(col);
  EXPECT_TRUE(gm->VehicleEnterRewardVideo->activeSelf());
  EXPECT_EQ(gm->triggeredVehicle.get(), &d);
  gm->EnterVehicleRewardVideo();
  ASSERT_TRUE(gm->CurrentPlayerVehicle);
  Frame();
  ASSERT_FALSE(gm->triggeredVehicle);  // the parked form is gone
  // The driven vehicle's colliders are tagged "Player" too: another parked vehicle ignores them.
  eng::GameObject& car = gm->CurrentPlayerVehicle->gameObject();
  // The tag now matches the officer's, so the tag alone cannot decide who may enter. The triggered
  // vehicle was empty just before, so if the second one reacted it would show.
  car.SetTag("Player");
  auto& carCol = car.AddComponent<eng::BoxCollider>();
  DummyVehicle& other = *eng::Instantiate(*parked, {20, 0, 0}, eng::QuatIdentity()).GetComponent<DummyVehicle>();
  other.OnTriggerEnter(carCol);
  EXPECT_FALSE(gm->triggeredVehicle);
}

TEST_F(VehicleSwitch, FuelIsUsedOnlyAboveTenMetresASecondAndAnEmptyTankWaitsForSpeed) {
  PlayerVehicle& v = Enter(100, 100);
  eng::Rigidbody& body = *v.VehicleRigidBody();
  // Exactly 10 is still free. At 10.1 ten seconds cost about ten units, one per second, whatever
  // the small excess over the limit.
  body.SetVelocity({0, 0, 10});
  Seconds(1);
  EXPECT_FLOAT_EQ(v.currentFuel, 100);
  body.SetVelocity({0, 0, 10.1f});
  Seconds(10);
  EXPECT_NEAR(v.currentFuel, 90, 0.1f);

  // An empty tank alone opens nothing at 8, even after half a second; the panel waits until the
  // speed is above 10.
  v.currentFuel = 0;
  body.SetVelocity({0, 0, 8});
  Seconds(0.5);
  EXPECT_FALSE(gm->CarFuelPopUp->activeSelf());
  v.currentHealth = 10;
  body.SetVelocity({0, 0, 10.1f});
  Frames(3);
  EXPECT_TRUE(gm->CarFuelPopUp->activeSelf());
  EXPECT_TRUE(body.isKinematic());
  EXPECT_TRUE(v.fuelReflling);
  // Running dry also raises low health, here from 10 to 25, while the body is frozen and game time
  // stops.
  EXPECT_FLOAT_EQ(v.currentHealth, 25);
  EXPECT_EQ(eng::Time::timeScale(), 0);
}

TEST_F(VehicleSwitch, CrashDamageTable) {
  // The layer has to be defined before its number is looked up by name.
  eng::Layers::Define(16, "Cull");
  const int cull = eng::Layers::NameToLayer("Cull");
  const int character = eng::Layers::NameToLayer("Character");
  struct Case {
    float speed;
    int points;
    int layer;
    bool mission;
    float health;
  };
  // Only the second case costs health: 7.5 at a speed of exactly 5 with three contact points. The
  // first is just too slow. The others are fast enough at 9, so each is spared for one reason
  // alone: no contact points, the Cull layer, the Character layer or a running mission.
  for (Case c : {Case{4.9f, 3, 0, false, 100}, Case{5, 3, 0, false, 92.5f}, Case{9, 0, 0, false, 100},
                 Case{9, 2, cull, false, 100}, Case{9, 2, character, false, 100}, Case{9, 2, 0, true, 100}}) {
    SCOPED_TRACE(c.speed);
    // A new vehicle with full health for each case keeps damage from adding up.
    PlayerVehicle& v = Enter();
    gm->isMissionStarted = c.mission;
    Crash(v, c.speed, c.points, c.layer);
    EXPECT_FLOAT_EQ(v.currentHealth, c.health);
    gm->isMissionStarted = false;
    gm->ForcedExitCar();
    Frame();
  }
}

TEST_F(VehicleSwitch, AWreckTopsTheFuelUpToThirtyAndOpensTheRepairPanel) {
  // The gain depends on what is left: an empty tank gets 30, a tank at 20 gets 15 and ends at 35,
  // and one at 40 gets nothing.
  for (auto [fuel, after] : {std::pair{0.0f, 30.0f}, {20.0f, 35.0f}, {40.0f, 40.0f}}) {
    SCOPED_TRACE(fuel);
    PlayerVehicle& v = Enter(5, fuel);
    v.ApplyDamage(10);
    // Damage of 10 on a health of 5 stops at 0 and does not go negative.
    EXPECT_FLOAT_EQ(v.currentHealth, 0);
    EXPECT_FLOAT_EQ(v.currentFuel, after);
    EXPECT_TRUE(gm->CarHealthPopUp->activeSelf());
    EXPECT_TRUE(v.VehicleRigidBody()->isKinematic());
    // Closed by hand so that the next case has to open the panel itself.
    gm->CarHealthPopUp->SetActive(false);
    gm->ForcedExitCar();
    Frame();
  }
}

TEST_F(VehicleSwitch, CashRefuelNeedsFiftyOneAndFillsAtTimeScaleZero) {
  PlayerVehicle& v = Enter(100, 0);
  gm->ShowFuelPanel();
  // The price is 50, yet holding exactly 50 is refused and leaves the balance untouched. With 51
  // the purchase goes through and 1 coin remains.
  eng::SettingsStore::SetInt("coins", 50);
  gm->OnClickRefillByCash();
  EXPECT_EQ(eng::SettingsStore::GetInt("coins", 0), 50);
  EXPECT_TRUE(gm->PopUpBox->activeSelf());
  EXPECT_EQ(gm->PopUpText->text, "NOT ENOUNH CASH");

  eng::SettingsStore::SetInt("coins", 51);
  gm->OnClickRefillByCash();
  EXPECT_EQ(eng::SettingsStore::GetInt("coins", 0), 1);
  // The button is locked while the bar fills, so a second click cannot pay again.
  EXPECT_FALSE(gm->RefillByCashBtn->interactable);
  EXPECT_EQ(eng::Time::timeScale(), 0);
  Seconds(2.2);
  EXPECT_GT(gm->CarFuelPopUpBar->fillAmount(), 0.5f);  // real time runs the bar
  // The tank stays empty while the bar fills and gets its fuel in one go at the end.
  EXPECT_FLOAT_EQ(v.currentFuel, 0);
  // 4 s of filling, the half-way ad's 0.5 s, one frame and the last 0.25 s.
  Seconds(2.4);
  EXPECT_LT(v.currentFuel, 1);
  // The waits add up to 4.6 s before this line and 4.8 s after it, on either side of the 4.75 s
  // and one frame that the refuel takes.
  Seconds(0.2);
  EXPECT_FLOAT_EQ(v.currentFuel, 100);
  EXPECT_EQ(eng::Time::timeScale(), 1);
  EXPECT_TRUE(gm->RefillByCashBtn->interactable);
}

TEST_F(VehicleSwitch, CashRepairNeedsFiftyOneAndARewardedRepairTakesFourAndAQuarterSecondsOfRealTime) {
  PlayerVehicle& v = Enter(10, 100);
  // Health of 10 less 50 stops at 0, which is what opens the repair panel.
  v.ApplyDamage(50);
  ASSERT_TRUE(gm->CarHealthPopUp->activeSelf());
  EXPECT_EQ(eng::Time::timeScale(), 0);
  eng::SettingsStore::SetInt("coins", 50);
  gm->OnClickRepairByCash();
  EXPECT_EQ(eng::SettingsStore::GetInt("coins", 0), 50);
  EXPECT_EQ(gm->PopUpText->text, "NOT ENOUGH CASH");
  eng::SettingsStore::SetInt("coins", 51);
  gm->OnClickRepairByCash();
  EXPECT_EQ(eng::SettingsStore::GetInt("coins", 0), 1);
  // Five seconds outlast the whole paid repair, including its half-way ad.
  Seconds(5);
  EXPECT_FLOAT_EQ(v.currentHealth, 100);
  EXPECT_FALSE(v.VehicleRigidBody()->isKinematic());

  // The video's reward: no half-way ad, so 4 s of filling and the last 0.25 s, game paused.
  v.ApplyDamage(200);
  ASSERT_EQ(eng::Time::timeScale(), 0);
  // The reward callback is called directly, so no video has to play and the test can run offline.
  gm->OnRepairRewardedSuccess();
  // At 4.1 s the bar is full but the health is not yet given; at 4.3 s the last quarter second has
  // passed as well.
  Seconds(4.1);
  EXPECT_FLOAT_EQ(v.currentHealth, 0);
  EXPECT_FLOAT_EQ(gm->CarHealthPopUpBar->fillAmount(), 1);
  Seconds(0.2);
  EXPECT_FLOAT_EQ(v.currentHealth, 100);
  EXPECT_EQ(eng::Time::timeScale(), 1);
  // The balance is still 1 from the cash repair, so the rewarded one costs nothing.
  EXPECT_EQ(eng::SettingsStore::GetInt("coins", 0), 1);
}

TEST_F(VehicleSwitch, ClosedOrUnreachableVideosLeaveThePanelAsItIs) {
  Enter(100, 0);
  gm->ShowFuelPanel();
  gm->OnClickRefillByRewarded();  // offline
  // This is longer than a complete refuel, so a fill started by mistake would show in the bar.
  Seconds(5);
  EXPECT_EQ(gm->CarFuelPopUpBar->fillAmount(), 0);
  EXPECT_TRUE(gm->CarFuelPopUp->activeSelf());
}

TEST_F(VehicleSwitch, ResetIsLockedForThreeSecondsAndTheFirstEntryWithALightBarUsesTheSiren) {
  PlayerVehicle& v = Enter();
  // The car lies almost on its side; the reset lifts it to a height of 3 and takes out the roll.
  v.transform().SetRotation(eng::FromEuler(0, 45, 80));
  gm->Car_ResetBtn();
  EXPECT_NEAR(v.transform().position().y, 3, 1e-4f);
  EXPECT_NEAR(eng::ToEuler(v.transform().rotation()).z, 0, 1e-3f);
  EXPECT_FALSE(gm->CarResetBtn->interactable);
  // The lock is checked at 2.9 s and again at 3.1 s, around its three seconds.
  Seconds(2.9);
  EXPECT_FALSE(gm->CarResetBtn->interactable);
  Seconds(0.2);
  EXPECT_TRUE(gm->CarResetBtn->interactable);
  gm->ForcedExitCar();
  Frame();

  // The light bar goes onto the template, so only vehicles entered from here on have one. Siren is
  // set before the next Enter() so that the new instance starts with it.
  driven->AddComponent<Motrel_PoliceLights>();
  driven->GetComponent<PlayerVehicle>()->Siren = driven->GetComponent<Motrel_PoliceLights>();
  const int before = gm->sirenUseCount;
  PlayerVehicle& withBar = Enter();
  Frame();
  // Nobody has called SirenOn() yet: entering switched the siren on by itself, and that counts as
  // one use.
  EXPECT_TRUE(withBar.Siren->isSirenActive);
  EXPECT_EQ(gm->sirenUseCount, before + 1);
  gm->SirenOff();
  gm->ForcedExitCar();
  Frame();
  gm->SirenOn();  // on foot: nothing to switch
  EXPECT_EQ(gm->sirenUseCount, before + 1);
}

TEST_F(VehicleSwitch, AStationServesOnceAndGivesBackItsHoldWhenTheRefuelEnds) {
  AutoCallManager& calls = eng::GameObject::Create("Calls").AddComponent<AutoCallManager>();
  eng::GameObject& station = eng::GameObject::Create("Station");
  eng::GameObject& pump = eng::GameObject::Create("Pump");
  // The trigger sits on the child, while the parent is what disappears when the pump is used and
  // comes back later.
  pump.transform().SetParent(&station.transform(), false);
  RefillTrigger& trigger = pump.AddComponent<RefillTrigger>();
  Frame();
  PlayerVehicle& v = Enter(100, 20);
  eng::GameObject& car = v.gameObject();
  car.SetTag("Player");
  auto& col = car.AddComponent<eng::BoxCollider>();
  trigger.OnTriggerEnter(col);
  EXPECT_TRUE(trigger.collected());
  // The station's hold is counted as one active panel until the refuel ends.
  EXPECT_EQ(calls.activePanelCount, 1);
  EXPECT_TRUE(gm->CarFuelPopUp->activeSelf());
  EXPECT_FALSE(station.activeSelf());
  Seconds(0.3);
  EXPECT_EQ(eng::Time::timeScale(), 1);  // the station's panel runs with the game going
  // The refuel is ended directly instead of waiting for the bar. The hold must be given back
  // exactly once, so the exit that follows may not take the count below 0.
  gm->FuelComplete();
  EXPECT_EQ(calls.activePanelCount, 0);
  trigger.OnTriggerExit(col);  // an exit it no longer counts
  EXPECT_EQ(calls.activePanelCount, 0);
  // Together with the 0.3 s above this makes 7.5 s since the station was used, by which time it is
  // back.
  Seconds(7.2);
  EXPECT_TRUE(station.activeSelf());
  // The panel is hidden by hand so that a second serving would be seen to open it.
  gm->CarFuelPopUp->SetActive(false);
  trigger.OnTriggerEnter(col);  // served once per visit
  EXPECT_FALSE(gm->CarFuelPopUp->activeSelf());
  EXPECT_EQ(calls.activePanelCount, 0);
}

}  // namespace
