// The parked vehicles of the scene "Gameplay": the helicopter entered and left through its
// parked form (its view and controls, the fuel gauge without the repair gauge, the exit button
// on the ground and out of water only, the parked form left where the body stood with the
// values it flew with), a refuel station's hints, and the rider chosen in the garage on the bike.
#include <gtest/gtest.h>

#include <algorithm>

#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "content/gameplay/gameplay_scene.h"
#include "content/gameplay/vehicles_content.h"
#include "content/registry.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/camera_filter.h"
#include "engine/ui/widgets.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"
#include "engine/anim/animator.h"
#include "gameplay/activities/ramp_platform_manager.h"
#include "gameplay/controller/game_constants.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/controls/follow_target_camera.h"
#include "gameplay/vehicles/dummy_vehicle.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "gameplay/vehicles/bike/bike_camera.h"
#include "gameplay/vehicles/refill_trigger.h"
#include "gameplay/vehicles/vehicle_customs.h"
#include "gameplay/vehicles/view_links.h"
#include "tests/gameplay/checks/checks_test_support.h"
#include "tests/support/engine_test.h"
#include "tests/support/script_play.h"

namespace {

// A fresh engine with the game's content and an empty settings store.
using VehiclesScript = checks_test::ChecksScene;

// The same with the scene "Gameplay" built.
class GameplayVehicles : public checks_test::ChecksScene {
 protected:
  void SetUp() override {
    ChecksScene::SetUp();
    gm = &Scene();
  }

  static DummyVehicle* Parked(int kind) {
    for (DummyVehicle* d : eng::FindObjectsOfType<DummyVehicle>())
      if (d->vehicleType == kind) return d;
    return nullptr;
  }
  static DummyVehicle* ParkedHelicopter() { return Parked(DummyVehicle::kHelicopter); }

  GameManager* gm = nullptr;
};

TEST_F(GameplayVehicles, TheParkedHelicopterIsEnteredAndLeftThroughTheHelicopterView) {
  DummyVehicle* parked = ParkedHelicopter();
  ASSERT_NE(parked, nullptr);
  parked->Health = 70;
  parked->Fuel = 45;
  const eng::Vec3 at = parked->transform().root().position();

  // The officer walks up beside it: the trigger offers the enter button.
  Officer().transform().SetPosition({at.x + 2.5f, 0.05f, at.z});
  Frames(3);
  ASSERT_EQ(gm->triggeredVehicle.get(), parked);
  EXPECT_TRUE(Shown(gm->VehicleEnterBtn));
  gm->EnterVehicleFunction();
  Frame();

  PlayerVehicle* v = gm->CurrentPlayerVehicle.get();
  ASSERT_NE(v, nullptr);
  ASSERT_NE(v->helicopter(), nullptr);
  EXPECT_FLOAT_EQ(v->currentHealth, 70);
  EXPECT_FLOAT_EQ(v->currentFuel, 45);
  // Upright where the parked form stood: not dropped onto its skids nor pushed out of the old shell.
  EXPECT_NEAR(glm::length(v->transform().position() - at), 0, 0.05f);
  EXPECT_FALSE(Officer().activeSelf());
  EXPECT_TRUE(Shown(gm->HelicopterCamera));
  EXPECT_TRUE(Shown(gm->HelicopterControls));
  EXPECT_FALSE(Shown(gm->MotrelCamera));
  EXPECT_FALSE(Shown(gm->BikeCamera));
  EXPECT_TRUE(Shown(gm->VehicleFuelUI));
  EXPECT_FALSE(Shown(gm->VehicleRepairUI));
  if (RampPlatformManager* ramps = RampPlatformManager::instance(); ramps && ramps->jumpButton) {
    EXPECT_FALSE(ramps->jumpButton->gameObject().activeSelf());
  }
  EXPECT_EQ(gm->VehicleExitBtn.get(), gm->HeliExitBtn.get());
  EXPECT_EQ(gm->NavigationMarkers->camera.get(), gm->helicopterWaterEffect.camera());
  EXPECT_EQ(gm->NavigationMarkers->tracked.get(), &gm->HelicopterCamera->transform());
  auto* follow = gm->HelicopterCamera->GetComponent<FollowTargetCamera>();
  ASSERT_NE(follow, nullptr);
  EXPECT_NE(follow->Target.get(), nullptr);  // the helicopter handed over its camera target

  // Standing on its skids it may be left; in water it may not.
  Seconds(0.5);
  EXPECT_TRUE(v->isGrounded());
  EXPECT_TRUE(Shown(gm->HeliExitBtn));
  gm->inWater = true;
  Frame();
  EXPECT_FALSE(Shown(gm->HeliExitBtn));
  gm->inWater = false;
  Frame();
  ASSERT_TRUE(Shown(gm->HeliExitBtn));

  // Crashes never cost the helicopter health.
  eng::Collision hit;
  hit.gameObject = &eng::GameObject::Create("Wall");
  hit.relativeVelocity = {0, 0, 20};
  hit.contacts.resize(4);
  v->OnCollisionEnter(hit);
  EXPECT_FLOAT_EQ(v->currentHealth, 70);
  v->currentFuel = 30;

  const eng::Vec3 bodyAt = v->transform().position();
  const eng::Vec3 exitAt = v->PlayerExitPos->position();
  gm->ExitVehicleFunction();
  Frame();
  EXPECT_FALSE(gm->CurrentPlayerVehicle);
  EXPECT_TRUE(Officer().activeSelf());
  EXPECT_NEAR(glm::length(Officer().transform().position() - exitAt), 0, 0.1f);
  EXPECT_FALSE(Shown(gm->HelicopterCamera));
  EXPECT_FALSE(Shown(gm->HelicopterControls));
  EXPECT_TRUE(eng::FindObjectsOfType<Rotavel::HelicopterController>().empty());
  DummyVehicle* left = ParkedHelicopter();
  ASSERT_NE(left, nullptr);
  EXPECT_NEAR(glm::length(left->transform().root().position() - bodyAt), 0, 1e-3f);
  EXPECT_FLOAT_EQ(left->Health, 70);
  EXPECT_FLOAT_EQ(left->Fuel, 30);
}

TEST_F(GameplayVehicles, EachKindGetsItsOwnViewWithItsWaterFiltersOnItsCamera) {
  struct Case {
    int kind;
    eng::GameObject* camera;
    const WaterEffects* water;
    eng::GameObject* exit;
  };
  for (Case c : {Case{DummyVehicle::kCar, gm->MotrelCamera.get(), &gm->motrelWaterEffect, gm->CarExitBtn.get()},
                 Case{DummyVehicle::kBike, gm->BikeCamera.get(), &gm->bikeWaterEffect, gm->BikeExitBtn.get()},
                 Case{DummyVehicle::kHelicopter, gm->HelicopterCamera.get(), &gm->helicopterWaterEffect,
                      gm->HeliExitBtn.get()}}) {
    SCOPED_TRACE(c.kind);
    ASSERT_NE(c.camera, nullptr);
    DummyVehicle* parked = Parked(c.kind);
    ASSERT_NE(parked, nullptr);
    gm->triggeredVehicle = parked;
    gm->EnterVehicleFunction();
    Frame();
    EXPECT_TRUE(c.camera->activeInHierarchy());
    EXPECT_EQ(gm->VehicleExitBtn.get(), c.exit);
    // The markers project with the view's camera, the one carrying its water filters.
    ASSERT_TRUE(c.water->effect1 && c.water->effect2);
    EXPECT_EQ(gm->NavigationMarkers->camera.get(), c.water->camera());
    EXPECT_TRUE(c.water->effect1->transform().IsChildOf(c.camera->transform()));
    EXPECT_EQ(&c.water->effect2->gameObject(), &c.water->effect1->gameObject());
    EXPECT_FALSE(c.water->effect1->enabled());  // switched on only by the water
    EXPECT_NE(gm->minimap->camera.get(), nullptr);
    EXPECT_TRUE(gm->minimap->camera->transform().IsChildOf(c.camera->transform()));
    gm->ForcedExitCar();
    Frame();
    EXPECT_FALSE(c.camera->activeInHierarchy());
  }
}

TEST_F(GameplayVehicles, AStationAsksTheHelicopterToChangeVehicleAndTheOfficerOnFootToBringOne) {
  RefillTrigger* station = nullptr;
  for (RefillTrigger* r : eng::FindObjectsOfType<RefillTrigger>()) station = r;
  ASSERT_NE(station, nullptr);
  gm->ChangeVehicleText->SetActive(false);
  gm->BringVehicleText->SetActive(false);

  station->OnTriggerEnter(*Officer().GetComponent<eng::Collider>());
  EXPECT_TRUE(Shown(gm->BringVehicleText));
  EXPECT_FALSE(Shown(gm->ChangeVehicleText));

  DummyVehicle* parked = ParkedHelicopter();
  ASSERT_NE(parked, nullptr);
  gm->triggeredVehicle = parked;
  gm->EnterVehicleFunction();
  Frame();
  ASSERT_TRUE(gm->CurrentPlayerVehicle);
  station->OnTriggerEnter(*gm->CurrentPlayerVehicle->GetComponent<eng::Collider>());
  EXPECT_TRUE(Shown(gm->ChangeVehicleText));
  EXPECT_FALSE(station->collected());  // the helicopter is not served
  EXPECT_FALSE(Shown(gm->CarFuelPopUp));
}

TEST_F(GameplayVehicles, TheBikeCarriesTheRiderOfTheCharacterChosenInTheGarage) {
  *GameConstants::SelectedPlayer = 1;
  DummyVehicle* parked = Parked(DummyVehicle::kBike);
  ASSERT_NE(parked, nullptr);
  gm->triggeredVehicle = parked;
  gm->EnterVehicleFunction();
  Seconds(0.05);
  ASSERT_TRUE(gm->CurrentPlayerVehicle);
  auto* rider = gm->CurrentPlayerVehicle->GetComponent<ActivePlayer>();
  ASSERT_NE(rider, nullptr);
  ASSERT_EQ(rider->Bikers.size(), 2u);
  EXPECT_FALSE(rider->Bikers[0].BikerMan->activeSelf());
  EXPECT_TRUE(rider->Bikers[1].BikerMan->activeSelf());
  EXPECT_EQ(rider->animator->avatar(), rider->Bikers[1].BikerAvatar.get());
  EXPECT_EQ(gm->BikeCamera->GetComponent<BikeCamera>()->target.get(), &rider->transform());
  *GameConstants::SelectedPlayer = 0;
}

// The vehicles script as the runner plays it: the low-fuel car driven dry and refuelled for
// cash while the game stands still, crashed into the barrier and left; then the bike and the
// helicopter, each entered, left standing on the ground and parked with the values it had.
TEST_F(VehiclesScript, TheCarTheBikeAndTheHelicopterAreEachEnteredAndLeft) {
  bool filledWhilePaused = false;
  bool bikeLeavable = false;
  float bikeTopSpeed = 0;
  const std::string failure = patrol::test::PlayScript("gameplay_vehicles.json", "Gameplay", 70.0, [&] {
    GameManager* gm = GameManager::instance();
    if (!gm) return;
    if (eng::Time::timeScale() == 0 && gm->CarFuelPopUpBar && gm->CarFuelPopUpBar->fillAmount() > 0.5f)
      filledWhilePaused = true;
    PlayerVehicle* v = gm->CurrentPlayerVehicle.get();
    if (v && v->bike() && Shown(gm->BikeExitBtn)) bikeLeavable = true;
    if (v && v->bike()) bikeTopSpeed = std::max(bikeTopSpeed, glm::length(v->VehicleRigidBody()->velocity()));
  });
  ASSERT_TRUE(failure.empty()) << failure;
  EXPECT_TRUE(filledWhilePaused);
  EXPECT_TRUE(bikeLeavable);
  EXPECT_GT(bikeTopSpeed, 5);  // the bike answers its throttle
  EXPECT_EQ(eng::SettingsStore::GetInt("coins", 0), 150);
  EXPECT_EQ(eng::Log::Count("[GameManager] left the vehicle"), 3);
  GameManager* gm = GameManager::instance();
  ASSERT_NE(gm, nullptr);
  EXPECT_FALSE(gm->CurrentPlayerVehicle);
  int parked = 0;
  for (DummyVehicle* d : eng::FindObjectsOfType<DummyVehicle>()) {
    const eng::Vec3 p = d->transform().position();
    // The car left at the barrier keeps the crash's loss and the refilled tank.
    if (d->vehicleType == DummyVehicle::kCar && p.z > 250) {
      EXPECT_LT(d->Health, 100);
      EXPECT_GT(d->Fuel, 80);
      ++parked;
    }
  }
  EXPECT_EQ(parked, 1);
}

}  // namespace
