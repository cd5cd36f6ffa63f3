// On-screen driving controls: the hold buttons and the NOS charge cycle, the scheme-dependent
// combination of the mobile inputs, the touch steering wheel and the joystick.
#include <algorithm>
#include <string>

#include "content/ads_content.h"
#include "content/vehicle/vehicle_content.h"
#include "engine/core/component.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/device/application.h"
#include "engine/input/devices.h"
#include "engine/ui/event_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "sdk/ads/mediation_network.h"
#include "sdk/analytics/design_analytics.h"
#include "services/check_internet_connection.h"
#include "tests/support/engine_test.h"
#include "vehicle/core/motrel_settings.h"
#include "vehicle/core/parts/motrel_ui_manager.h"
#include "vehicle/input/motrel_mobile_inputs.h"
#include "vehicle/input/motrel_ui_controller.h"
#include "vehicle/input/motrel_ui_steering.h"

namespace {

using Scheme = Motrel_Settings::MobileController;
// Drives the on-screen controls with made-up pointer events and fixed frames, then checks the
// values they hand to the car. MobileControls builds the canvas, buttons, NOS bar and ad services
// that the tests share. MobileSchemes adds a full set of buttons feeding one Motrel_MobileInputs,
// and TouchWheel covers the steering wheel and the joystick. A pointer call on a button is
// followed by at least one frame before its effect is read, as the value moves with frame time.
constexpr float kDt = 1.0f / 60.0f;

class MobileControls : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::SettingsStore::Open("");
    // Clears stored values before the content is registered, so that nothing saved by an earlier
    // test reaches this one.
    eng::SettingsStore::DeleteAll();
    content::RegisterVehicleContent();
    eng::GameObject& canvas = eng::GameObject::Create("Canvas");
    canvas.AddComponent<eng::ui::Canvas>();
    canvasRoot = &canvas;
  }

  eng::GameObject& Widget(const char* name, eng::Vec2 at = {0, 0}, eng::Vec2 size = {100, 100}) {
    eng::GameObject& go = eng::GameObject::Create(name);
    go.transform().SetParent(&canvasRoot->transform(), false);
    auto& rt = go.AddComponent<eng::ui::RectTransform>();
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(at);
    return go;
  }

  // The Image and Button go on before the controller, whose button field the tests use later to
  // switch interaction off.
  Motrel_UIController& HoldButton(const char* name, bool isNos = false, int charges = 0) {
    eng::BuildBatch batch;
    eng::GameObject& go = Widget(name);
    go.AddComponent<eng::ui::Image>();
    go.AddComponent<eng::ui::Button>();
    return go.AddComponentWith<Motrel_UIController>([&](Motrel_UIController& c) {
      c.isNos = isNos;
      c.count = charges;
    });
  }

  // A NOS button with its counter and a HUD bar at fill.
  Motrel_UIController& NosButton(int charges, float fill) {
    // The manager, bar and counter are made before the button, because its set-up callback hands
    // them over.
    eng::GameObject& hud = eng::GameObject::Create("HUD");
    Motrel_UIManager& manager = hud.AddComponent<Motrel_UIManager>();
    bar = &Widget("NOSBar").AddComponent<eng::ui::Image>();
    bar->SetFillAmount(fill);
    manager.NOS = bar;
    counter = &Widget("Counter").AddComponent<eng::ui::Text>();
    Motrel_UIController* b = nullptr;
    {
      // The inner block ends the batch before the finished button is returned.
      eng::BuildBatch batch;
      eng::GameObject& go = Widget("NOS");
      go.AddComponent<eng::ui::Button>();
      b = &go.AddComponentWith<Motrel_UIController>([&](Motrel_UIController& c) {
        c.isNos = true;
        c.count = charges;
        c.nosFiller = &manager;
        c.Counter = counter;
      });
    }
    return *b;
  }

  void Services(bool online) {
    // Reachability is set before the connection checker and the ad services exist, so they start
    // out in the state the test wants.
    eng::Application::SetInternetReachability(online ? eng::NetworkReachability::ReachableViaLocalAreaNetwork
                                                     : eng::NetworkReachability::NotReachable);
    eng::GameObject::Create("CheckInternet").AddComponent<CheckInternetConnection>();
    content::BuildAdsServices(nullptr);
    Seconds(2.0, 0.02f);  // the networks fill their first loads
  }

  // Calls the handler directly with default event data, so neither hit testing nor the button's
  // place on the canvas matters.
  static void Down(Motrel_UIController& b) {
    eng::ui::PointerEventData e;
    b.OnPointerDown(e);
  }
  static void Up(Motrel_UIController& b) {
    eng::ui::PointerEventData e;
    b.OnPointerUp(e);
  }

  eng::GameObject* canvasRoot = nullptr;
  eng::ui::Image* bar = nullptr;
  eng::ui::Text* counter = nullptr;
};

TEST_F(MobileControls, HoldButtonRisesAndFallsInAFifthOfASecondAndStopsWhenNotInteractable) {
  Motrel_UIController& b = HoldButton("Throttle");
  Frame(kDt);
  Down(b);
  // A full rise takes 0.2 s, which is 12 frames at 60 a second: each frame adds 1/12, so 6 frames
  // give 0.5.
  Frames(6, kDt);
  EXPECT_NEAR(b.input, 0.5f, 1e-3f);
  Frames(6, kDt);
  EXPECT_FLOAT_EQ(b.input, 1);
  Up(b);
  Frames(12, kDt);
  EXPECT_FLOAT_EQ(b.input, 0);
  Down(b);
  // Three frames bring the value to about 0.25. Losing interaction must then clear it at once,
  // where a release would take off only 1/12 a frame.
  Frames(3, kDt);
  b.button->interactable = false;
  Frame(kDt);
  EXPECT_EQ(b.input, 0);
  EXPECT_FALSE(b.isPressing);
}

TEST_F(MobileControls, NosChargesCountDownToAdThenTheRewardRestoresThem) {
  Services(true);
  Motrel_UIController& nos = NosButton(2, 1);
  Frame(kDt);
  EXPECT_EQ(counter->text, "2");

  Down(nos);
  Up(nos);  // ignored: NOS runs until the bar is dry
  Frame(kDt);
  EXPECT_EQ(nos.count, 1);
  EXPECT_EQ(counter->text, "1");
  EXPECT_TRUE(nos.isPressing);
  Frames(5, kDt);
  EXPECT_EQ(nos.count, 1);  // one charge per press
  // The bar is set by hand, as no car drains it here. A fill of 0.04 already counts as dry and
  // ends the run.
  bar->SetFillAmount(0.04f);
  Frame(kDt);
  EXPECT_FALSE(nos.NosCheck);
  EXPECT_FALSE(nos.isPressing);
  // Set again when the run ends, so the next press can take a charge; while it is clear a press
  // costs nothing.
  EXPECT_TRUE(nos.countDecreased);

  bar->SetFillAmount(1);
  Down(nos);
  Frame(kDt);
  EXPECT_EQ(counter->text, "AD");
  EXPECT_EQ(nos.count, 0);
  bar->SetFillAmount(0);
  Frame(kDt);

  // The press after the last charge fires for one frame, then offers the video.
  const int shown = sdk::ads::MediationNetwork::stats(sdk::ads::AdKind::Rewarded).impressions;
  bar->SetFillAmount(1);
  Down(nos);
  Frame(kDt);
  // The count goes below zero here: 0 means the last charge is spent, and -1 that the video is
  // due.
  EXPECT_EQ(nos.count, -1);
  EXPECT_TRUE(nos.isPressing);
  Frame(kDt);
  EXPECT_FALSE(nos.isPressing);
  EXPECT_FALSE(nos.NosCheck);
  EXPECT_EQ(bar->fillAmount(), 0);
  // Leaves time for the video to play through and pay its reward, which brings the count back to
  // the 2 charges the button began with.
  Seconds(8.0, 0.02f);
  // Impressions are a running total, so the test compares with the figure taken before the press.
  EXPECT_GT(sdk::ads::MediationNetwork::stats(sdk::ads::AdKind::Rewarded).impressions, shown);
  EXPECT_EQ(nos.count, 2);
  EXPECT_EQ(counter->text, "2");
  EXPECT_TRUE(nos.countDecreased);
  const auto ids = sdk::analytics::DesignAnalytics::DesignEventIds();
  EXPECT_NE(std::find(ids.begin(), ids.end(), "RewardVideo_NOS"), ids.end());
}

TEST_F(MobileControls, NosPressOnAnEmptyBarIsFreeAndMissionStartAddsUpToThree) {
  Motrel_UIController& nos = NosButton(2, 0.04f);
  Frame(kDt);
  Down(nos);
  Frame(kDt);
  EXPECT_EQ(nos.count, 2);
  EXPECT_FALSE(nos.NosCheck);
  EXPECT_FALSE(nos.isPressing);

  // After the video path countDecreased stays clear, so a charge added at mission start buys
  // a full free run on the next press rather than one frame.
  nos.count = -1;
  nos.countDecreased = false;
  nos.AddNosAtMissionStart();
  EXPECT_EQ(nos.count, 0);
  // A charge added from -1 leaves 0, and the counter shows that number, whereas a press that
  // brings the count to 0 shows "AD".
  EXPECT_EQ(counter->text, "0");
  bar->SetFillAmount(1);
  Down(nos);
  // Three frames tell a full run from the single frame that a press gets once the count falls to
  // -1.
  Frames(3, kDt);
  EXPECT_EQ(nos.count, 0);
  EXPECT_TRUE(nos.isPressing);
  bar->SetFillAmount(0);
  Frame(kDt);
  EXPECT_FALSE(nos.isPressing);
  // At the limit of 3 the call must add nothing.
  nos.count = 3;
  nos.AddNosAtMissionStart();
  EXPECT_EQ(nos.count, 3);
}

TEST_F(MobileControls, WithoutAConnectionNoVideoIsOfferedAndTheCountStaysUsedUp) {
  Services(false);
  Motrel_UIController& nos = NosButton(2, 1);
  // Starts from the used-up state directly instead of spending the two charges first.
  nos.count = -1;
  Frame(kDt);
  const int shown = sdk::ads::MediationNetwork::stats(sdk::ads::AdKind::Rewarded).impressions;
  Down(nos);
  Frame(kDt);
  // Gives a video ample time to appear, so an unchanged total means that none was offered.
  Seconds(3.0, 0.02f);
  EXPECT_EQ(sdk::ads::MediationNetwork::stats(sdk::ads::AdKind::Rewarded).impressions, shown);
  EXPECT_EQ(nos.count, -1);
  EXPECT_FALSE(nos.isPressing);
}

TEST_F(MobileControls, TriggerBoostHoldsNosForTwoAndAHalfSecondsRestartedAndFree) {
  Motrel_UIController& nos = NosButton(2, 1);
  Frame(kDt);
  nos.ActivateNOSFromTrigger();
  Seconds(0.25, kDt);
  EXPECT_FLOAT_EQ(nos.input, 1);
  EXPECT_TRUE(nos.triggerNosActive);
  Seconds(1.75, kDt);  // 2 s in: a second trigger restarts the 2.5 s
  nos.ActivateNOSFromTrigger();
  // Now 4.3 s after the first trigger, whose 2.5 s are long over, but 2.3 s after the second. The
  // last 0.3 s bring that to 2.6 s and the boost ends.
  Seconds(2.3, kDt);
  EXPECT_TRUE(nos.triggerNosActive);
  Seconds(0.3, kDt);
  EXPECT_FALSE(nos.triggerNosActive);
  EXPECT_FALSE(nos.isPressing);
  EXPECT_EQ(nos.count, 2);
}

// Wires six hold buttons into one Motrel_MobileInputs, so that tests can press buttons and read
// the combined steering, throttle and NOS values. The buttons are made first because the component
// receives pointers to them.
class MobileSchemes : public MobileControls {
 protected:
  void SetUp() override {
    MobileControls::SetUp();
    throttle = &HoldButton("Throttle");
    brake = &HoldButton("Brake");
    left = &HoldButton("Left");
    right = &HoldButton("Right");
    ebrake = &HoldButton("Handbrake");
    nos = &HoldButton("NOS");
    mobile = &eng::GameObject::Create("MobileInputs").AddComponentWith<Motrel_MobileInputs>([&](Motrel_MobileInputs& m) {
      m.mobileCanvas = canvasRoot;
      m.throttle = throttle;
      m.brake = brake;
      m.left = left;
      m.right = right;
      m.ebrake = ebrake;
      m.nos = nos;
    });
    // The tests change the settings through this pointer, and the component picks up a new scheme
    // on the following frames.
    settings = mobile->MotrelSettings();
    ASSERT_NE(settings, nullptr);
    settings->mobileControllerEnabled = true;
  }
  Motrel_UIController *throttle, *brake, *left, *right, *ebrake, *nos;
  Motrel_MobileInputs* mobile = nullptr;
  Motrel_Settings* settings = nullptr;
};

TEST_F(MobileSchemes, TouchButtonsCombineAndHiddenButtonsGiveZero) {
  settings->mobileController = Scheme::TouchScreen;
  Down(*left);
  Down(*right);
  // Both buttons reach 1 within 12 of these 15 frames, and right minus left gives 0. Once left is
  // released and has fallen to 0, the same sum gives 1.
  Frames(15, kDt);
  EXPECT_FLOAT_EQ(mobile->steerInput, 0);
  Up(*left);
  Frames(15, kDt);
  EXPECT_FLOAT_EQ(mobile->steerInput, 1);

  // The wheel scheme hides the buttons: their values drop to 0 and stay there.
  settings->mobileController = Scheme::SteeringWheel;
  // The right button is still held at this point, so its value falls because it is hidden, not
  // because it was let go.
  Frames(3, kDt);
  EXPECT_FALSE(right->gameObject().activeSelf());
  EXPECT_EQ(right->input, 0);
  EXPECT_FLOAT_EQ(mobile->steerInput, 0);

  // NOS opens the throttle too, clamped with the throttle button.
  Down(*nos);
  Frames(12, kDt);
  EXPECT_FLOAT_EQ(mobile->throttleInput, 1);
  EXPECT_FLOAT_EQ(mobile->nosInput, 1);
  Down(*throttle);
  Frames(12, kDt);
  // Both buttons now stand at 1, and their sum of 2 is cut back to 1.
  EXPECT_FLOAT_EQ(mobile->throttleInput, 1);

  settings->mobileControllerEnabled = false;
  Frame(kDt);
  EXPECT_FALSE(canvasRoot->activeSelf());
}

TEST_F(MobileSchemes, TiltSteersByTheAccelerometer) {
  settings->mobileController = Scheme::Gyro;
  eng::input::InputDevices::SetAcceleration({0.2f, 0, 0});
  Frames(2, kDt);
  EXPECT_FALSE(left->gameObject().activeSelf());
  // The expected value is worked out from the current sensitivity, so tuning that setting does not
  // break the test.
  EXPECT_NEAR(mobile->steerInput, 0.2f * settings->gyroSensitivity, 1e-4f);
}

class TouchWheel : public MobileControls {
 protected:
  Motrel_UI_SteeringWheelController& MakeWheel() {
    eng::BuildBatch batch;
    eng::GameObject& go = Widget("Wheel", {0, 0}, {300, 300});
    go.AddComponent<eng::ui::Image>();
    go.AddComponent<eng::ui::CanvasGroup>();
    return go.AddComponent<Motrel_UI_SteeringWheelController>();
  }
  // Places the pointer relative to the wheel's centre and runs the update by hand, so each call is
  // one turning step with no frame in between.
  static void Touch(Motrel_UI_SteeringWheelController& w, eng::Vec2 offset) {
    w.steeringWheelTouchPos = w.steeringWheelCenter + offset;
    w.LateUpdate();
  }
};

TEST_F(TouchWheel, TurningGivesAngleOverMaximumAndReleaseSpringsBack) {
  Motrel_UI_SteeringWheelController& w = MakeWheel();
  Frame(kDt);
  ASSERT_TRUE(w.eventTrigger);
  // Down at the top, around the right to the lower right: 135 degrees.
  eng::ui::PointerEventData e;
  e.position = w.steeringWheelCenter + eng::Vec2(0, 100);
  w.eventTrigger->OnPointerDown(e);
  EXPECT_TRUE(w.IsPressed());
  Touch(w, {100, 0});
  Touch(w, {100, -100});
  // Right of centre is 90 degrees from the top and lower right 45 more. 135 of the maximum 270
  // gives an input of 0.5.
  EXPECT_NEAR(w.steeringWheelAngle, 135, 1e-3f);
  EXPECT_FLOAT_EQ(w.input, 0.5f);
  // On past the bottom and up the left side: the full 270.
  Touch(w, {1, -100});
  Touch(w, {-100, 0});
  EXPECT_NEAR(w.steeringWheelAngle, 270, 1.5f);  // the bottom is passed just right of centre
  EXPECT_FLOAT_EQ(w.input, 1);
  Touch(w, {0, 100});  // further is clamped
  EXPECT_FLOAT_EQ(w.steeringWheelAngle, 270);

  // Inside the dead zone nothing turns, but the reference angle follows.
  const float before = w.steeringWheelAngle;
  // This point is about 4 units from the centre, and its direction is again 135 degrees from the
  // top. Because the reference follows it, leaving the dead zone does not add a jump from the old
  // direction.
  Touch(w, {3, -3});
  EXPECT_FLOAT_EQ(w.steeringWheelAngle, before);
  EXPECT_NEAR(w.steeringWheelTempAngle, 135, 1e-3f);

  // A tap's pointer up lets go too; at 90 degrees it returns at 2000 degrees a second.
  w.eventTrigger->OnPointerUp(e);
  EXPECT_FALSE(w.IsPressed());
  w.steeringWheelAngle = 90;
  Frame(kDt);
  // One frame takes off 2000 / 60 = 33.3 degrees: 90 goes to 56.7, then to 23.3. The third step is
  // larger than what is left and must stop at 0 rather than swing past it.
  EXPECT_NEAR(w.steeringWheelAngle, 90 - 2000 * kDt, 0.01f);
  Frame(kDt);
  EXPECT_NEAR(w.steeringWheelAngle, 90 - 4000 * kDt, 0.01f);
  Frame(kDt);  // 23.3 left: one more step
  EXPECT_FLOAT_EQ(w.steeringWheelAngle, 0);
  w.steeringWheelAngle = 15;  // under 20: snaps
  Frame(kDt);
  EXPECT_EQ(w.steeringWheelAngle, 0);
}

// A widget with no Image or CanvasGroup must leave the wheel without its rect and event trigger,
// and the next frame must still run and give an input of 0.
TEST_F(TouchWheel, WithoutItsImageTheWheelStaysUnset) {
  eng::GameObject& go = Widget("Bare");
  Motrel_UI_SteeringWheelController& w = go.AddComponent<Motrel_UI_SteeringWheelController>();
  EXPECT_FALSE(w.steeringWheelRect);
  EXPECT_FALSE(w.eventTrigger);
  Frame(kDt);
  EXPECT_EQ(w.input, 0);
}

TEST_F(TouchWheel, JoystickBeyondTheRimGivesAUnitVector) {
  eng::GameObject& pad = Widget("Pad", {200, 0}, {200, 200});
  eng::GameObject& knob = Widget("Knob", {0, 0}, {60, 60});
  // The knob moves under the pad, so its anchored position is measured from the pad and can be
  // compared with the radius.
  knob.transform().SetParent(&pad.transform(), false);
  Motrel_UI_Joystick& j = pad.AddComponentWith<Motrel_UI_Joystick>([&](Motrel_UI_Joystick& s) {
    s.backgroundSprite = pad.GetComponent<eng::ui::RectTransform>();
    s.handleSprite = knob.GetComponent<eng::ui::RectTransform>();
  });
  Frame(kDt);
  eng::ui::PointerEventData e;
  e.position = j.joystickPosition + eng::Vec2(0, 200);  // twice the 100 radius
  j.OnDrag(e);
  // The drag is 200 / 100 = 2 radii long, so the vector is shortened to length 1 and the knob
  // stops at the rim, 100 units up.
  EXPECT_NEAR(j.inputVertical(), 1, 1e-5f);
  EXPECT_NEAR(j.inputHorizontal(), 0, 1e-5f);
  EXPECT_NEAR(knob.GetComponent<eng::ui::RectTransform>()->anchoredPosition().y, 100, 1e-3f);
  e.position = j.joystickPosition + eng::Vec2(50, 0);
  j.OnDrag(e);
  // Inside the rim the offset is kept in proportion: 50 / 100 = 0.5.
  EXPECT_NEAR(j.inputHorizontal(), 0.5f, 1e-5f);
  j.OnPointerUp(e);
  // Letting go clears the input and puts the knob back in the centre at once, with no frame
  // needed.
  EXPECT_EQ(j.inputHorizontal(), 0);
  EXPECT_EQ(knob.GetComponent<eng::ui::RectTransform>()->anchoredPosition().x, 0);
}

}  // namespace
