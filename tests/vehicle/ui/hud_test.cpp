// The vehicle HUD on the police car, the dashboard buttons, telemetry and option setters.
#include <gtest/gtest.h>

#include <map>

#include "content/vehicle/police_car_effects.h"
#include "engine/audio/audio.h"
#include "engine/render/quality.h"
#include "tests/vehicle/drivetrain/drivetrain_fixture.h"
#include "vehicle/body/motrel_recorder.h"
#include "vehicle/core/motrel.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/parts/motrel_fuel_tank.h"
#include "vehicle/core/parts/motrel_nos.h"
#include "vehicle/core/parts/motrel_other_addons.h"
#include "vehicle/core/parts/motrel_stability.h"
#include "vehicle/input/motrel_input_manager.h"
#include "vehicle/ui/motrel_telemetry.h"
#include "vehicle/ui/motrel_ui_dashboard.h"
#include "vehicle/ui/motrel_ui_manager.h"
#include "vehicle/ui/motrel_ui_options.h"

namespace {

using Transmission = Motrel_Gearbox::TransmissionType;

// Builds the HUD for the player's car and tests it in both directions. For the displays, a test
// writes vehicle state, runs a frame and reads the resulting text, colour, fill or active flag.
// For the controls, it clicks a button or changes a dropdown and watches which events are raised
// or which settings change. Car has to run first, because it creates the vehicle and the canvas
// that hud_ and the other helpers rely on.
class HudTest : public dt::DrivetrainTest {
 protected:
  // The police car as the player's vehicle with its controller off (the test writes the
  // summary), and the HUD canvas.
  Motrel_CarController& Car() {
    car_ = &SpawnCar();
    Steps(25);  // settled on the ground
    EXPECT_EQ(Motrel_SceneManager::Instance()->activePlayerVehicle.get(), car_);
    car_->SetEnabled(false);
    hud_ = content::BuildVehicleHud().GetComponent<Motrel_UIManager>();
    return *car_;
  }
  // The widgets are refreshed during a frame, so one is run before reading. That frame updates the
  // other texts too, which is why the unit can be read right after the speed.
  std::string Shown(const eng::Ref<eng::ui::Text>& t) {
    Frame();
    return t->text;
  }
  Motrel_CarController* car_ = nullptr;
  Motrel_UIManager* hud_ = nullptr;
};

TEST_F(HudTest, SpeedInKmhOrMphAndGearLetters) {
  Motrel_CarController& car = Car();
  EXPECT_EQ(Motrel_SceneManager::Instance()->activePlayerCanvas.get(), hud_);
  // Reversing gives a negative speed, and the display drops the sign.
  car.speed = -100;
  EXPECT_EQ(Shown(hud_->speedText), "100");
  EXPECT_EQ(hud_->speedUnitText->text, "KMH");
  Motrel_RuntimeSettings::MotrelSettingsInstance()->useMPH = true;
  // 100 km/h is about 62.1 mph, shown without decimals.
  EXPECT_EQ(Shown(hud_->speedText), "62");
  EXPECT_EQ(hud_->speedUnitText->text, "MPH");

  car.engineRPM = 3456.4f;
  EXPECT_EQ(Shown(hud_->RPMText), "3456");
  // Reverse wins over neutral, and neutral over the gear number. Gears count from 0 inside, so
  // gear 2 is shown as "3".
  struct Case {
    int direction, gear;
    bool neutral;
    const char* text;
  };
  for (const Case& c : {Case{-1, 3, false, "R"}, Case{-1, 0, true, "R"}, Case{1, 2, true, "N"}, Case{1, 2, false, "3"}}) {
    car.direction = c.direction;
    car.currentGear = c.gear;
    car.NGearNow = c.neutral;
    EXPECT_EQ(Shown(hud_->gearText), c.text);
  }
}

TEST_F(HudTest, GaugeFillsByRpmInThreeColours) {
  Motrel_CarController& car = Car();
  auto& gauge = hud_->speedometer;
  // The fill is rpm divided by 8500, so 4000 gives 0.4706. The order matters: 7650 rpm is a fill
  // of 0.9 and keeps the third colour only because 8500 came before it, and 7000 then falls below
  // 0.85 and changes it back.
  struct Case {
    float rpm, fill;
    int colour;
  };
  // Between 0.85 and 0.95 the bar keeps its colour (here the third, from 8500 rpm).
  for (const Case& c : {Case{2000, 0.2353f, 0}, Case{4000, 0.4706f, 1}, Case{8500, 1, 2}, Case{7650, 0.9f, 2},
                        Case{7000, 0.8235f, 1}}) {
    car.engineRPM = c.rpm;
    Frame();
    EXPECT_NEAR(gauge.fillBar->fillAmount(), c.fill, 1e-3) << c.rpm;
    EXPECT_EQ(gauge.fillBar->color, gauge._colors[static_cast<size_t>(c.colour)]) << c.rpm;
  }
  EXPECT_FLOAT_EQ(gauge.defRotation, 0);
  // The needle turns by -0.0245 degrees per rpm from its rest position: 7000 rpm gives -171.5.
  EXPECT_NEAR(gauge.currentRotation, 7000 * -0.0245f, 1e-3);
}

TEST_F(HudTest, IndicatorsBarsRecorderStateAndGearButtons) {
  Motrel_CarController& car = Car();
  Motrel_Recorder* rec = car.OtherAddonsManager()->Recorder();
  rec->mode = Motrel_Recorder::RecorderMode::Record;
  // Written straight to the part to light one lamp, while ESP stays dim for comparison.
  car.Stability()->ABSEngaged = true;
  car.Gearbox()->transmissionType = Transmission::Manual;
  Frame();
  EXPECT_TRUE(hud_->recording->activeSelf());
  EXPECT_FALSE(hud_->replaying->activeSelf());
  EXPECT_EQ(hud_->ABS->color, eng::Color(1, 1, 1, 1));
  EXPECT_EQ(hud_->ESP->color, eng::Color(0, 0, 0, 0.2f));
  EXPECT_TRUE(hud_->gearUp->activeSelf());
  EXPECT_FALSE(hud_->dnrp->activeSelf());
  Motrel_Nos* nos = car.OtherAddonsManager()->Nos();
  ASSERT_NE(nos, nullptr);
  nos->SetEnabled(false);  // kept as set
  nos->amount = 0.25f;
  // Switched off for the same reason as the NOS above: a running part could work out its fill
  // level again.
  car.OtherAddonsManager()->FuelTank()->SetEnabled(false);
  car.OtherAddonsManager()->FuelTank()->fuelTankFillAmount = 0.5f;
  Frame();
  EXPECT_FLOAT_EQ(hud_->NOS->fillAmount(), 0.25f);
  EXPECT_FLOAT_EQ(hud_->gas->fillAmount(), 0.5f);
  rec->mode = Motrel_Recorder::RecorderMode::Play;
  // Goes from one gearbox mode to another, so the shift buttons must hide as well as the DNRP
  // control appear.
  car.Gearbox()->transmissionType = Transmission::Automatic_DNRP;
  Frame();
  EXPECT_FALSE(hud_->recording->activeSelf());
  EXPECT_TRUE(hud_->replaying->activeSelf());
  EXPECT_FALSE(hud_->gearUp->activeSelf());
  EXPECT_TRUE(hud_->dnrp->activeSelf());
  // The options event toggles the settings panel.
  eng::GameObject& panel = eng::GameObject::Create("Settings");
  hud_->settings = &panel;
  Motrel_InputManager::Instance()->Options();
  // The panel starts active, so the first event hides it and the second brings it back.
  EXPECT_FALSE(panel.activeSelf());
  Motrel_InputManager::Instance()->Options();
  EXPECT_TRUE(panel.activeSelf());
}

TEST_F(HudTest, DashboardButtonsRaiseTheirInputManagerEvents) {
  Motrel_CarController& car = Car();
  std::map<std::string, int> raised;
  // Takes any arguments and ignores them, so one counter fits events with different signatures.
  // The map is held by reference and must outlive the listeners' use of it.
  auto count = [&](const char* name) { return [&raised, name](auto&&...) { ++raised[name]; }; };
  using IM = Motrel_InputManager;
  IM::OnStartEngine.Add(count("start"));
  IM::OnABS.Add(count("abs"));
  IM::OnPressedLowBeamLights.Add(count("lowbeam"));
  IM::OnPressedIndicatorLights.Add(count("hazard"));
  IM::OnGearShiftedUp.Add(count("up"));
  IM::OnChangedCamera.Add(count("camera"));
  // The gear's number becomes part of the key, so a wrong gear shows up as a wrong name and not as
  // a correct count.
  IM::OnAutomaticGear.Add([&](Motrel_Gearbox::SemiAutomaticDNRPGear g) { ++raised["dnrp" + std::to_string(static_cast<int>(g))]; });
  IM::OnGearToggle.Add([&](Transmission t) { ++raised["toggle" + std::to_string(static_cast<int>(t))]; });
  IM::OnOptions.Add(count("options"));
  using T = Motrel_UI_DashboardButton::ButtonType;
  const std::pair<T, const char*> table[] = {
      {T::StartEngine, "start"}, {T::ABS, "abs"},         {T::Headlights, "lowbeam"}, {T::HazardLights, "hazard"},
      {T::GearUp, "up"},         {T::ChangeCamera, "camera"}, {T::AutomaticGear_R, "dnrp2"},
      {T::GearToggleManual, "toggle0"}, {T::GearToggleDNRP, "toggle2"}, {T::GearToggle, "toggle1"},
      {T::Options, "options"}};
  eng::GameObject& go = eng::ui::CreateRect("Button", hud_->transform());
  Motrel_UI_DashboardButton& button = go.AddComponent<Motrel_UI_DashboardButton>();
  for (const auto& [type, name] : table) {
    raised.clear();
    button.buttonType = type;
    button.OnClicked();
    // Checked before the lookup below, because operator[] would insert a missing name and raise
    // the size. A size of 1 also shows that no other counted event was raised.
    EXPECT_EQ(raised.size(), 1u) << name;
    EXPECT_EQ(raised[name], 1) << name;
  }
  raised.clear();
  // These types belong to no counted event, so clicking them must leave the map empty.
  for (T quiet : {T::Low, T::Med, T::High, T::SH, T::TurnHelper}) {
    button.buttonType = quiet;
    button.OnClicked();
  }
  EXPECT_TRUE(raised.empty());

  // The "on" image shows while the assist is on.
  eng::GameObject& on = eng::ui::CreateRect("On", go.transform());
  button.imageOn = &on.AddComponent<eng::ui::Image>();
  button.buttonType = T::ABS;
  car.Stability()->ABS = false;
  // Reads the assist's state at once, without a frame or a click.
  button.Check();
  EXPECT_FALSE(on.activeSelf());
  car.Stability()->ABS = true;
  // The event makes the button check again, so the image follows a change that did not come from
  // the button.
  Motrel_Events::OnVehicleChanged();
  EXPECT_TRUE(on.activeSelf());

  // The gear slider picks D, N, R, P by its whole value.
  raised.clear();
  eng::GameObject& s = eng::ui::CreateRect("Slider", hud_->transform());
  // The range is set while the slider is being added, before the component that listens to it; the
  // value 3 used below needs it.
  eng::ui::Slider& slider = s.AddComponentWith<eng::ui::Slider>([](eng::ui::Slider& x) { x.SetMaxValue(3); });
  s.AddComponent<Motrel_UI_DashboardSlider>();
  Frame();
  // Showing the slider for the first time must not shift gears.
  EXPECT_TRUE(raised.empty());
  slider.SetValue(3);
  Frame();
  EXPECT_EQ(raised["dnrp3"], 1);
}

TEST_F(HudTest, TelemetryFillsOneRowPerWheel) {
  Motrel_CarController& car = Car();
  // Removed at once and not at the end of the frame, so the telemetry meets three wheels while it
  // has four rows.
  eng::DestroyImmediate(car.AllWheelColliders()[3]);
  ASSERT_EQ(car.AllWheelColliders().size(), 3u);
  eng::GameObject* tpl = Motrel_Settings::Instance()->MotrelTelemetry.get();
  ASSERT_NE(tpl, nullptr);
  Motrel_Telemetry& t = *eng::Instantiate(*tpl).GetComponent<Motrel_Telemetry>();
  car.engineRPM = 1234;
  car.throttleInput_P = 0.456f;
  Frame();
  // rfind with position 0 tests for a prefix, because the rest of the name differs from wheel to
  // wheel.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(t.wheelInfos[static_cast<size_t>(i)].wheelName->text.rfind("Name: WheelCollider_", 0), 0u) << i;
  // A row without a wheel is left blank and does not show stale or sample text.
  EXPECT_EQ(t.wheelInfos[3].wheelName->text, "");
  EXPECT_EQ(t.wheelInfos[0].RPM_Wheel->text.rfind("RPM: ", 0), 0u);
  EXPECT_EQ(t.wheelInfos[0].GroundHit_Wheel->text, "Hit: Ground");
  EXPECT_EQ(t.engineRPM->text, "Engine RPM: 1234");
  // Rounded to two decimals: 0.456 becomes 0.46.
  EXPECT_EQ(t.throttle_P->text, "Player Throttle: 0.46");
  EXPECT_EQ(t.ABS->text, "ABS: Not Engaged");
  EXPECT_EQ(t.controllable->text, "Controllable: True");
  EXPECT_EQ(t.gear->text, "Gear: 1");
}

TEST_F(HudTest, GearboxDropdownFollowsTheVehicleWithoutChangingIt) {
  Motrel_CarController& a = Car();
  Motrel_CarController& b = SpawnCar({10, 0.6f, 0}, false);
  a.Gearbox()->transmissionType = Transmission::Manual;
  b.Gearbox()->transmissionType = Transmission::Automatic_DNRP;
  // The dropdown takes its first value from the player's vehicle, so a has to be that vehicle
  // before the component is added.
  Motrel::RegisterPlayerVehicle(&a);
  Frame();
  eng::GameObject& go = eng::ui::CreateRect("Gearbox", hud_->transform());
  eng::ui::Dropdown& dropdown = go.AddComponent<eng::ui::Dropdown>();
  // The positions do not follow the numbers sent by the gear toggle buttons: Manual is entry 2
  // here and 0 there. An index therefore has to be translated, not cast.
  dropdown.AddOptions({"Automatic", "DNRP", "Manual"});
  int fired = 0;
  dropdown.onValueChanged.AddListener([&](int) { ++fired; });
  go.AddComponent<Motrel_UI_SetGearbox>();
  EXPECT_EQ(dropdown.value(), 2);
  Motrel::RegisterPlayerVehicle(&b);
  Frame();
  EXPECT_EQ(dropdown.value(), 1);
  // The value was changed without notifying. A notification here would write the shown choice into
  // a vehicle just because it was selected.
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(b.Gearbox()->transmissionType, Transmission::Automatic_DNRP);
  EXPECT_EQ(a.Gearbox()->transmissionType, Transmission::Manual);
  // A change made on the dropdown does notify, and reaches only the current vehicle: b changes and
  // a keeps its mode.
  dropdown.SetValue(0);
  EXPECT_EQ(b.Gearbox()->transmissionType, Transmission::Automatic);
  EXPECT_EQ(a.Gearbox()->transmissionType, Transmission::Manual);
}

TEST_F(HudTest, OptionSettersShowAndApplyTheirChoice) {
  Car();
  // The tag carries the component type into the lambda, which reads it back as S. The dropdown
  // gets its options before S is added, because S selects the current choice on being added, and
  // six entries are enough for the indices used below.
  auto setter = [&](auto tag) -> eng::ui::Dropdown& {
    using S = typename decltype(tag)::type;
    eng::GameObject& go = eng::ui::CreateRect(S::kTypeName, hud_->transform());
    eng::ui::Dropdown& d = go.AddComponent<eng::ui::Dropdown>();
    d.AddOptions({"0", "1", "2", "3", "4", "5"});
    go.AddComponent<S>();
    return d;
  };
  // Paused before the setter exists, so the dropdown has to pick its value up from the audio
  // state.
  eng::AudioListener::SetPause(true);
  eng::ui::Dropdown& audio = setter(std::type_identity<Motrel_UI_SetAudio>{});
  EXPECT_EQ(audio.value(), 1);
  EXPECT_TRUE(eng::AudioListener::pause());  // shown without firing
  audio.SetValue(0);
  EXPECT_FALSE(eng::AudioListener::pause());

  eng::ui::Dropdown& quality = setter(std::type_identity<Motrel_UI_SetQuality>{});
  EXPECT_EQ(quality.value(), eng::QualitySettings::GetQualityLevel());
  quality.SetValue(1);
  EXPECT_EQ(eng::QualitySettings::GetQualityLevel(), 1);
  EXPECT_TRUE(eng::QualitySettings::lastChangeWasExpensive());

  eng::ui::Dropdown& mobile = setter(std::type_identity<Motrel_UI_SetMobileController>{});
  EXPECT_EQ(mobile.value(), 0);
  mobile.SetValue(3);
  // Entry 3 has to arrive as the enumerator itself, which ties the order of the options to the
  // enum.
  EXPECT_EQ(Motrel_RuntimeSettings::MotrelSettingsInstance()->mobileController,
            Motrel_Settings::MobileController::Joystick);

  eng::ui::Dropdown& behavior = setter(std::type_identity<Motrel_UI_SetBehaviorType>{});
  EXPECT_EQ(behavior.value(), content::kBehaviorNormal);
  behavior.SetValue(content::kBehaviorDrift);
  EXPECT_EQ(Motrel_RuntimeSettings::MotrelSettingsInstance()->behaviorSelectedIndex, content::kBehaviorDrift);

  eng::GameObject& credits = eng::ui::CreateRect("Credits", hud_->transform());
  // The text has to be there first: the credits component fills it on being added, with no frame
  // in between.
  credits.AddComponent<eng::ui::Text>();
  credits.AddComponent<Motrel_UI_CreditsText>();
  EXPECT_EQ(credits.GetComponent<eng::ui::Text>()->text, Motrel_UI_CreditsText::kCredits);
}

}  // namespace
