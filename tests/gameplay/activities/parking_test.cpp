/*
 * Checks how a car standing in a parking spot is timed, scored and paid, and how the spot comes
 * back afterwards. The tests call the trigger handlers directly with the car's collider, advance
 * frames or seconds, then read the results from the spot, the controller gm, the call manager and
 * the stored coins. A scored parking leaves the panel open with time nearly stopped, so a test
 * that goes on closes it through the controller first. The last test covers the simpler
 * ParkingComplete trigger, which neither scores nor slows time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/component.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/activities/parking_complete.h"
#include "gameplay/activities/parking_trigger.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/missions/auto_call_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "tests/gameplay/activities/activity_fixture.h"
#include "vehicle/core/motrel_car_controller.h"

namespace {

namespace ui = eng::ui;

class ParkingTest : public activities_test::ActivityFixture {
 protected:
  // The base runs first because Hidden and Label build under its hud. The panel and its text are
  // linked before the controller wakes.
  void SetUp() override {
    ActivityFixture::SetUp();
    Controller([&](GameManager& g) {
      g.parkingCompletePanel = &Hidden("ParkingCompletePanel");
      g.parkingCompleteText = &Label("ParkingCompleteText");
    });
    calls = &eng::GameObject::Create("Calls").AddComponent<AutoCallManager>();
    Frame();
  }
  // Starts hidden, so a test that finds the bar showing knows the trigger turned it on.
  ui::Image& Bar(const char* name) {
    eng::GameObject& go = ui::CreateRect(name, *hud);
    go.SetActive(false);
    return go.AddComponent<ui::Image>();
  }
  // A spot at the origin facing +z, its trigger on the spot's root. The volume lies out of
  // reach, so only the test's own calls enter and leave it.
  ParkingTrigger& Spot(const char* name = "Spot") {
    eng::GameObject& root = eng::GameObject::Create(name);
    eng::GameObject& t = eng::GameObject::Create("Trigger");
    t.transform().SetParent(&root.transform(), false);
    t.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) {
      b.isTrigger = true;
      b.center = {0, 100, 0};
    });
    eng::GameObject& fx = eng::GameObject::Create("WinFx");
    fx.SetActive(false);
    // The links are set before the trigger wakes. The root is linked besides the trigger's own
    // object because completion hides the whole spot, trigger included.
    auto& p = t.AddComponentWith<ParkingTrigger>([&](ParkingTrigger& s) {
      s.parkingPointRoot = &root;
      s.winFx = &fx;
      s.fillParking = &Bar("Fill");
      for (int i = 0; i < 3; ++i) s.starImages.push_back(&Bar("Star"));
      s.totalRewardText = &Label("Total");
      s.parkingScoreText = &Label("Score");
    });
    Frame();
    return p;
  }
  // A driven car standing at pos with the given yaw. Its controller is switched off so that
  // the speed the test sets stays put.
  Motrel_CarController& Car(float kmh, eng::Vec3 pos = {0, 0, 0}, float yaw = 0) {
    eng::GameObject& root = eng::GameObject::Create("Car");
    root.SetTag("Player");
    root.transform().SetPositionAndRotation(pos, eng::FromEuler(0, yaw, 0));
    // Without gravity the car stays at pos, as the test puts no ground under it.
    rb = &root.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& r) { r.SetUseGravity(false); });
    car = &root.AddComponent<Motrel_CarController>();
    car->SetEnabled(false);
    collider = &root.AddComponent<eng::BoxCollider>();
    root.AddComponent<PlayerVehicle>();
    car->speed = kmh;
    return *car;
  }
  // Enters, holds for the required time and waits for the panel.
  void Park(ParkingTrigger& spot) {
    // Both waits run slightly past their deadlines so that frame rounding cannot leave them short.
    // The car must already be slow enough; on return the panel is open and the spot's root hidden.
    spot.OnTriggerEnter(*collider);
    Seconds(spot.requiredTime + 0.1);
    Seconds(ParkingTrigger::kFinishDelay + 0.05);
  }

  // The scene owns all of these. Each call of Car() overwrites the three below, so they point at
  // the car made last.
  AutoCallManager* calls = nullptr;
  Motrel_CarController* car = nullptr;
  eng::Rigidbody* rb = nullptr;
  eng::Collider* collider = nullptr;
};

// The limit is 2.5 km/h inclusive: 2.6 is dropped, 2.5 parks.
TEST_F(ParkingTest, AFastEntryIsDroppedUntilANewEntryWhileTheLimitItselfStillCounts) {
  ParkingTrigger& spot = Spot();
  Car(2.6f);
  spot.OnTriggerEnter(*collider);
  EXPECT_TRUE(spot.isInside);
  // The entry itself is accepted; the speed is judged in the frame that follows, and that drops
  // the car.
  Frame();
  EXPECT_FALSE(spot.isInside);
  EXPECT_FALSE(spot.fillParking->gameObject().activeSelf());
  car->speed = 0;  // standing now, but the spot waits for a new entry
  // Longer than the two seconds a parking takes, so a spot that had resumed counting would have
  // completed by now.
  Seconds(3);
  EXPECT_FALSE(spot.isCompleted);

  spot.OnTriggerExit(*collider);
  car->speed = 2.5f;
  spot.OnTriggerEnter(*collider);
  Seconds(1);
  EXPECT_TRUE(spot.isInside);
  // One second of the required two fills half the bar.
  EXPECT_NEAR(spot.fillParking->fillAmount(), 0.5f, 0.02f);
  Seconds(1.05);
  EXPECT_TRUE(spot.isCompleted);
  EXPECT_TRUE(rb->isKinematic());  // frozen while the win effect shows
  EXPECT_TRUE(spot.winFx->activeSelf());
  EXPECT_FALSE(gm->parkingCompletePanel->activeSelf());

  // Past the finish delay the panel opens and time drops to 0.01, while the car is released and
  // the spot is hidden with its completed flag cleared for the next visit.
  Seconds(1.55);
  EXPECT_TRUE(gm->parkingCompletePanel->activeSelf());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.01f);
  EXPECT_FALSE(rb->isKinematic());
  EXPECT_FALSE(spot.winFx->activeSelf());
  EXPECT_FALSE(spot.parkingPointRoot->activeSelf());
  EXPECT_FALSE(spot.isCompleted);
  // The controller is left holding the hidden root, the one to show again after the panel closes.
  EXPECT_EQ(gm->currentParkingPoint.get(), spot.parkingPointRoot.get());
}

// The final score adds up to 40 for distance, 40 for angle and 20 for speed. Facing backwards
// loses the angle part, so 40 + 0 + 20 = 60, which is one star. The total is 25 plus 25 for each
// star, and the score label leaves out the fixed 25: one star gives a total of 50 and a label of
// 25.
TEST_F(ParkingTest, StarsAndTotalsFollowHowTheCarStands) {
  struct Case {
    const char* what;
    eng::Vec3 pos;
    float yaw, kmh;
    int stars, total;
  } cases[] = {
      {"centred, aligned, still", {0, 0, 0}, 0, 0, 3, 100},
      {"within the perfect distance and angle", {0.3f, 0, 0.3f}, 4, 0, 3, 100},
      {"facing backwards", {0, 0, 0}, 180, 0, 1, 50},
      {"far off, backwards, at the limit", {0, 0, 3}, 180, 2.5f, 0, 25},
      {"half way on distance and angle", {0, 0, 1.5f}, 17.5f, 0, 1, 50},  // 20 + 20 + 20
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParkingTrigger& spot = Spot();
    Car(c.kmh, c.pos, c.yaw);
    // No entry happens here, so the controller that scoring reads from is handed over by hand.
    spot.carController = car;
    EXPECT_EQ(spot.CalculateStars(), c.stars);
    // Besides filling the labels, this stores the total in the controller, which is the amount
    // paid when the panel closes.
    spot.ShowStars(c.stars);
    EXPECT_EQ(gm->parkingReward, c.total);
    EXPECT_EQ(spot.totalRewardText->text, std::to_string(c.total));
    EXPECT_EQ(spot.parkingScoreText->text, std::to_string(c.total - 25));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(spot.starImages[i]->gameObject().activeSelf(), i < c.stars);
  }
}

TEST_F(ParkingTest, StarThresholdsAndEqualSettings) {
  // Each cut-off belongs to the higher band: 90 earns three stars and 89.9 only two.
  for (auto [final, stars] : std::vector<std::pair<float, int>>{{90, 3}, {89.9f, 2}, {70, 2}, {50, 1}, {49.9f, 0}})
    EXPECT_EQ(ParkingTrigger::StarsFor(final), stars) << final;

  // Equal perfect and worst settings score 0 however well the car stands.
  ParkingTrigger& spot = Spot();
  Car(0);
  spot.carController = car;
  // The span between perfect and worst is now zero, so a plain ratio would divide by zero. The car
  // stands exactly on the spot and still has to get 0.
  spot.perfectDistance = spot.maxDistance = 1;
  spot.perfectAngle = spot.maxAngle = 10;
  spot.maxParkingSpeed = 0;
  EXPECT_EQ(spot.CalculateDistanceScore(), 0);
  EXPECT_EQ(spot.CalculateAngleScore(), 0);
  EXPECT_EQ(spot.CalculateSpeedScore(), 0);
}

TEST_F(ParkingTest, PanelPaysOnceOrThriceAndTheSpotReturnsTenSecondsAfterClosing) {
  ParkingTrigger& spot = Spot();
  Car(0);
  Park(spot);
  ASSERT_TRUE(gm->parkingCompletePanel->activeSelf());
  EXPECT_EQ(gm->parkingReward, 100);

  gm->OnClickParking3x();  // no ad manager: nothing happens
  EXPECT_TRUE(gm->parkingCompletePanel->activeSelf());
  EXPECT_EQ(Coins(), 0);

  // Pays three times the total, 3 x 100, whatever the 2x in its name suggests, then closes the
  // panel and sets time running again.
  gm->Parking2x();  // the video's reward
  EXPECT_EQ(Coins(), 300);
  EXPECT_FALSE(gm->parkingCompletePanel->activeSelf());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  // Looks at 9.9 s and again at 10.1 s, on either side of the ten second return.
  Seconds(9.9);
  EXPECT_FALSE(spot.parkingPointRoot->activeSelf());
  Seconds(0.2);
  EXPECT_TRUE(spot.parkingPointRoot->activeSelf());

  // Parked again: declining pays the total once.
  spot.OnTriggerExit(*collider);
  Park(spot);
  gm->OnClickParkingNoThanks();
  EXPECT_EQ(Coins(), 400);
}

// The second panel closes less than five seconds after the first, while the first spot's return is
// still pending. Each return has to be kept on its own, or the later one would replace the earlier
// and leave the first spot hidden.
TEST_F(ParkingTest, TwoSpotsClosedWithinTenSecondsBothComeBack) {
  ParkingTrigger& first = Spot("First");
  ParkingTrigger& second = Spot("Second");
  Car(0);
  Park(first);
  gm->OnClickParkingNoThanks();
  Seconds(1);
  Park(second);
  gm->OnClickParkingNoThanks();
  Seconds(10);
  EXPECT_TRUE(first.parkingPointRoot->activeSelf());
  EXPECT_TRUE(second.parkingPointRoot->activeSelf());
}

TEST_F(ParkingTest, TheSpotHoldsTheCallCountdownOnceAndLetsGoOnExitOrCompletion) {
  ParkingTrigger& spot = Spot();
  Car(0);
  auto& second = car->gameObject().AddComponent<eng::SphereCollider>();
  second.gameObject().SetTag("Player");
  spot.OnTriggerEnter(*collider);
  spot.OnTriggerEnter(second);  // a second collider of the same car
  // Two entries count as one hold, so a single exit brings the count back to 0 although the other
  // collider never left.
  EXPECT_EQ(calls->activePanelCount, 1);
  spot.OnTriggerExit(*collider);
  EXPECT_EQ(calls->activePanelCount, 0);
  EXPECT_FALSE(spot.isInside);

  // On foot any leaving collider resets the spot, but never releases a hold it did not take.
  calls->activePanelCount = 1;  // another panel's hold
  // With no current vehicle the player counts as on foot.
  gm->CurrentPlayerVehicle = nullptr;
  eng::GameObject& civilian = eng::GameObject::Create("Civilian");
  spot.OnTriggerExit(civilian.AddComponent<eng::BoxCollider>());
  EXPECT_EQ(calls->activePanelCount, 1);

  // The spot hides at completion, so no exit follows: the hold goes with it.
  calls->activePanelCount = 0;
  gm->CurrentPlayerVehicle = car->GetComponent<PlayerVehicle>();
  Park(spot);
  EXPECT_FALSE(spot.parkingPointRoot->activeSelf());
  EXPECT_EQ(calls->activePanelCount, 0);
}

// Parking needs both a car controller and a rigid body. The bike has no car controller and the
// shell has one without a body, so both entries are refused and no call hold is taken.
TEST_F(ParkingTest, BikesAndCarsWithoutABodyNeverPark) {
  ParkingTrigger& spot = Spot();
  eng::GameObject& bike = eng::GameObject::Create("Bike");
  bike.SetTag("Player");
  auto& bikeCol = bike.AddComponent<eng::BoxCollider>();
  gm->CurrentPlayerVehicle = &bike.AddComponent<PlayerVehicle>();
  spot.OnTriggerEnter(bikeCol);
  EXPECT_FALSE(spot.isInside);
  eng::GameObject& shell = eng::GameObject::Create("Shell");
  shell.SetTag("Player");
  shell.AddComponent<Motrel_CarController>().SetEnabled(false);
  spot.OnTriggerEnter(shell.AddComponent<eng::BoxCollider>());
  EXPECT_FALSE(spot.isInside);
  EXPECT_EQ(calls->activePanelCount, 0);
}

// Adds nothing of its own; it gives the ParkingComplete test a separate suite name over the same
// fixture.
class OldSpotTest : public ParkingTest {};

// Filling counts frames, a twentieth of the bar each: 10 frames give 0.5 and 20 give 1.0.
TEST_F(OldSpotTest, FillsTwentyFramesThenOpensThePanelWithoutTouchingTimeOrReward) {
  eng::GameObject& root = eng::GameObject::Create("OldSpot");
  eng::GameObject& t = eng::GameObject::Create("Trigger");
  t.transform().SetParent(&root.transform(), false);
  eng::GameObject& fx = eng::GameObject::Create("Fx");
  fx.SetActive(false);
  Car(0);
  auto& old = t.AddComponentWith<ParkingComplete>([&](ParkingComplete& p) {
    p.ParkingPoint = &root;
    p.winFx = &fx;
    p.Car = rb;
    p.Fill_parking = &Bar("OldFill");
  });
  Frame();
  gm->parkingReward = 75;  // left by an earlier scored parking
  old.OnTriggerEnter(*collider);
  EXPECT_TRUE(old.Fill_parking->gameObject().activeSelf());
  // One stay is enough to start a fill that carries on over the following frames.
  old.OnTriggerStay(*collider);
  Frames(10);
  EXPECT_NEAR(old.Fill_parking->fillAmount(), 0.5f, 0.01f);
  old.OnTriggerExit(*collider);  // leaving empties the bar
  EXPECT_EQ(old.Fill_parking->fillAmount(), 0);

  old.OnTriggerEnter(*collider);
  old.OnTriggerStay(*collider);
  Frames(20);
  EXPECT_FLOAT_EQ(old.Fill_parking->fillAmount(), 1.0f);
  old.OnTriggerStay(*collider);
  EXPECT_TRUE(old.OneTime);
  EXPECT_TRUE(rb->isKinematic());
  EXPECT_TRUE(fx.activeSelf());
  // The bar is gone about one second after completion, but the panel needs longer and is open by
  // 2.55 s.
  Seconds(1.05);
  EXPECT_FALSE(old.Fill_parking->gameObject().activeSelf());
  EXPECT_FALSE(gm->parkingCompletePanel->activeSelf());
  Seconds(1.5);
  EXPECT_TRUE(gm->parkingCompletePanel->activeSelf());
  EXPECT_FALSE(root.activeSelf());
  EXPECT_FALSE(rb->isKinematic());
  // Unlike the scored spot, this one leaves time at 1, keeps the earlier reward of 75 and gives
  // the controller no spot to bring back.
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_EQ(gm->parkingReward, 75);
  EXPECT_FALSE(gm->currentParkingPoint);
}

}  // namespace
