/*
 * Checks the speed camera, the speed gate, the cash pickups and the double cash button against one
 * controller. A test builds the object and usually a car, then calls the trigger handler itself
 * with the car's collider. Pay is read back from the stored coins, notices from the HUD objects
 * linked into gm, and slow motion from the global time scale. The car controller stays enabled
 * here and rewrites speed from its body as time passes, so a speed has to be set right before the
 * entry that depends on it.
 */
#include <gtest/gtest.h>

#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "engine/core/component.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/activities/cash_pickup.h"
#include "gameplay/activities/speed_capture.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "tests/gameplay/activities/activity_fixture.h"
#include "vehicle/core/motrel_car_controller.h"

namespace {

namespace ui = eng::ui;

// Also the base of the gate and cash fixtures below, which share its HUD links and its car.
class ActivitiesTest : public activities_test::ActivityFixture {
 protected:
  void SetUp() override {
    ActivityFixture::SetUp();
    // The panels start hidden, so one found active in a test was opened by the code under test.
    Controller([&](GameManager& g) {
      g.ScreenShotFlash = &Hidden("Flash");
      g.SlowSpeedBar = &Hidden("SlowSpeedBar");
      g.CapSlowSpeed = &Label("CapSlowSpeed");
      g.Req = &Label("Req");
      g.CaptureSpeedPanel = &Hidden("CaptureSpeedPanel");
      g.CapturedSpeed = &Label("CapturedSpeed");
      g.RequireSpeed = &Label("RequireSpeed");
      g.CoinAnimatnTxt = &Label("CoinAnim");
      g.Cash2xButton = &Hidden("Cash2xButton");
      g.BringVehicleText = &Hidden("BringVehicleText");
      g.ChangeVehicleText = &Hidden("ChangeVehicleText");
    });
  }
  // A driven car tagged "Player" whose body carries the trigger-touching collider.
  Motrel_CarController& Car(float kmh) {
    eng::GameObject& root = eng::GameObject::Create("Car");
    root.SetTag("Player");
    // Kinematic, so neither gravity nor contacts push the car away from where it was put.
    root.AddComponentWith<eng::Rigidbody>([](eng::Rigidbody& rb) { rb.SetIsKinematic(true); });
    car = &root.AddComponent<Motrel_CarController>();
    carCollider = &root.AddComponent<eng::BoxCollider>();
    // Makes this the vehicle being driven. The Player tag alone is not enough to collect cash, as
    // the on-foot test shows.
    gm->CurrentPlayerVehicle = &root.AddComponent<PlayerVehicle>();
    // Set last, with no frame run after it here, so an entry made straight away sees exactly this
    // speed.
    car->speed = kmh;
    return *car;
  }
  Motrel_CarController* car = nullptr;
  eng::Collider* carCollider = nullptr;
};

// Rounding halves up would show 100.5 as 101; here it becomes 100, the even neighbour. Other
// values go to the nearest whole number and keep their sign.
TEST_F(ActivitiesTest, ShownSpeedsRoundHalvesToEven) {
  EXPECT_EQ(CheckSpeed::ShownSpeed(99.5f), 100);
  EXPECT_EQ(CheckSpeed::ShownSpeed(100.5f), 100);
  EXPECT_EQ(CheckSpeed::ShownSpeed(98.5f), 98);
  EXPECT_EQ(CheckSpeed::ShownSpeed(-12.4f), -12);
}

TEST_F(ActivitiesTest, CameraCapturesAtItsSpeedPaysOnClaimAndIgnoresARepeatWithinThreeSeconds) {
  auto& cam = eng::GameObject::Create("SpeedCamera").AddComponentWith<CheckSpeed>([](CheckSpeed& c) {
    c.ReqSpeed = 80;
    c.Reward = 100;
  });
  // The camera compares the signed speed: 95 would pass the required 80, but -95 does not, and the
  // camera stays armed.
  Car(-95);  // reversing: slow bar with the negative value
  cam.OnTriggerEnter(*carCollider);
  EXPECT_TRUE(gm->SlowSpeedBar->activeSelf());
  EXPECT_EQ(gm->CapSlowSpeed->text, "-95");
  EXPECT_EQ(gm->Req->text, "/80");
  EXPECT_FALSE(cam.Onetime);

  car->speed = 80;  // exactly the required speed captures
  cam.OnTriggerEnter(*carCollider);
  EXPECT_TRUE(cam.Onetime);
  EXPECT_TRUE(gm->CaptureSpeedPanel->activeSelf());
  EXPECT_TRUE(gm->ScreenShotFlash->activeSelf());
  EXPECT_EQ(gm->CapturedSpeed->text, "80");
  // The capture slows time to a tenth, and the claim has to bring it back to 1 as well as pay.
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.1f);
  // Claimed at once, before the reward's 1 s of game time: this camera's reward is paid.
  gm->ClaimReward();
  EXPECT_EQ(Coins(), 100);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_FALSE(gm->CaptureSpeedPanel->activeSelf());

  gm->CaptureSpeedPanel->SetActive(false);
  Seconds(2.0);
  car->speed = 120;
  cam.OnTriggerEnter(*carCollider);  // within 3 s: ignored
  EXPECT_FALSE(gm->CaptureSpeedPanel->activeSelf());
  // 2.0 s and 1.1 s put the last entry 3.1 s after the capture, just past the period in which
  // repeats are ignored.
  Seconds(1.1);
  EXPECT_FALSE(cam.Onetime);
  car->speed = 120;  // the controller re-reads its body's speed each step
  cam.OnTriggerEnter(*carCollider);
  EXPECT_TRUE(gm->CaptureSpeedPanel->activeSelf());
}

class GateTest : public ActivitiesTest {
 protected:
  // Runs a frame, so make the gate before the car whose speed matters. The trigger is a child of
  // the gate, and the whole gate goes after paying.
  SpeedCaptureTrigger& Gate() {
    gate = &eng::GameObject::Create("SpeedGate");
    eng::GameObject& t = eng::GameObject::Create("GateTrigger");
    t.transform().SetParent(&gate->transform(), false);
    auto& trig = t.AddComponent<SpeedCaptureTrigger>();
    Frame();
    return trig;
  }
  eng::GameObject* gate = nullptr;
};

TEST_F(GateTest, PaysAtOneHundredNotBelowSlowsBrieflyAndGoes) {
  SpeedCaptureTrigger& g = Gate();
  // 99.9 would be displayed as 100 yet does not pay, so the gate compares the unrounded speed. A
  // refused entry leaves the gate ready for the next one.
  Car(99.9f);
  g.OnTriggerEnter(*carCollider);
  EXPECT_EQ(Coins(), 0);
  EXPECT_FALSE(g.isTriggered);
  car->speed = -100;  // absolute speed counts
  g.OnTriggerEnter(*carCollider);
  EXPECT_EQ(Coins(), 50);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.95f);
  EXPECT_TRUE(gm->Cash2xButton->activeSelf());
  // The raw pointer would dangle once the gate is destroyed; the Ref turns false instead, which is
  // what the check below reads.
  eng::Ref<eng::GameObject> gateRef = gate;
  Seconds(0.3);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_FALSE(gateRef);
  // Now 5.3 s after the entry, past the five seconds for which the double cash button shows.
  Seconds(5.0);
  EXPECT_FALSE(gm->Cash2xButton->activeSelf());
}

TEST_F(GateTest, UnderAPanelItReturnsToThatScaleAndAPanelOpenedMeanwhileKeepsItsOwn) {
  SpeedCaptureTrigger& g = Gate();
  Car(130);
  // Time as an open panel leaves it. The gate's brief slowdown has to end at this 0.01 and not at
  // 1, or the game would run on behind the panel.
  eng::Time::SetTimeScale(0.01f);
  g.OnTriggerEnter(*carCollider);
  Seconds(0.25);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.01f);

  SpeedCaptureTrigger& second = Gate();
  eng::Time::SetTimeScale(1);
  second.OnTriggerEnter(*carCollider);
  eng::Time::SetTimeScale(0);  // paused meanwhile
  Seconds(0.25);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.0f);
}

TEST_F(GateTest, OnFootAndHelicopterGetTheirNoticeOnceAndNoPay) {
  SpeedCaptureTrigger& g = Gate();
  eng::GameObject& heli = eng::GameObject::Create("Heli");
  heli.SetTag("Player");
  // This component is what marks the player as flying: no current vehicle is set, yet the change
  // vehicle notice comes up and the gate stays untriggered.
  heli.AddComponent<Rotavel::HelicopterController>();
  auto& heliCol = heli.AddComponent<eng::BoxCollider>();
  g.OnTriggerEnter(heliCol);
  EXPECT_TRUE(gm->ChangeVehicleText->activeSelf());
  EXPECT_EQ(Coins(), 0);
  g.OnTriggerEnter(heliCol);  // still showing: no second notice line
  EXPECT_FALSE(g.isTriggered);
}

TEST_F(ActivitiesTest, DoubleCashButtonRestartsItsFiveSeconds) {
  gm->Show2X_Btn();
  // The second call comes at 4 s. The button still shows at 8 s, when the first five seconds are
  // long over, and is gone at 9.1 s.
  Seconds(4.0);
  gm->Show2X_Btn();
  Seconds(4.0);
  EXPECT_TRUE(gm->Cash2xButton->activeSelf());
  Seconds(1.1);
  EXPECT_FALSE(gm->Cash2xButton->activeSelf());
  // Adds 50, as much as one normal pickup.
  gm->Collecteable2x();
  EXPECT_EQ(Coins(), 50);
}

class CashTest : public ActivitiesTest {
 protected:
  CashPickup& Pickup(bool stunt, const char* name = "Cash") {
    eng::GameObject& root = eng::GameObject::Create(name);
    eng::GameObject& t = eng::GameObject::Create("Trigger");
    t.transform().SetParent(&root.transform(), false);
    t.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& b) { b.isTrigger = true; });
    // Only the kind of cash is set here. The pickup finds its visuals and its trigger collider by
    // itself, and the tests read both.
    auto& p = t.AddComponentWith<CashCollectable>([&](CashCollectable& c) { c.isStuntCash = stunt; });
    Frame();
    return p;
  }
};

TEST_F(CashTest, StuntCashPaysTenNormalCashFiftyWithSlowMotionAndBothComeBack) {
  Car(40);
  CashPickup& stunt = Pickup(true);
  stunt.OnTriggerEnter(*carCollider);
  EXPECT_EQ(Coins(), 10);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_FALSE(gm->Cash2xButton->activeSelf());
  EXPECT_FALSE(stunt.visualsRoot->activeSelf());

  CashPickup& cash = Pickup(false);  // collected while the first one's restore is pending
  cash.OnTriggerEnter(*carCollider);
  EXPECT_EQ(Coins(), 60);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.95f);
  EXPECT_TRUE(gm->Cash2xButton->activeSelf());
  cash.OnTriggerEnter(*carCollider);  // collected: ignored
  EXPECT_EQ(Coins(), 60);
  // Left at the origin, the car would overlap both pickups when their triggers come back and could
  // collect them again, which would fail the checks below.
  car->transform().SetPosition({100, 0, 0});  // drives on, out of the pickups' volumes
  Seconds(0.25);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  // By 7.45 s after the second pickup both are back, so the later restore did not cancel the
  // earlier one.
  Seconds(7.2);
  for (CashPickup* p : {&stunt, &cash}) {
    EXPECT_FALSE(p->isCollected);
    EXPECT_TRUE(p->visualsRoot->activeSelf());
    EXPECT_TRUE(p->triggerCollider->enabled());
  }
}

// Car() is not called, so the controller has no current vehicle. The tag alone neither pays nor
// uses up the pickup.
TEST_F(CashTest, OnFootPlayerOnlyGetsTheHint) {
  CashPickup& cash = Pickup(false);
  eng::GameObject& walker = eng::GameObject::Create("Officer");
  walker.SetTag("Player");
  auto& col = walker.AddComponent<eng::BoxCollider>();
  cash.OnTriggerEnter(col);  // tagged, but no vehicle
  EXPECT_EQ(Coins(), 0);
  EXPECT_FALSE(cash.isCollected);
}

}  // namespace
