// The customisation controls acting on the player car's hub.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/ui/widgets.h"
#include "tests/vehicle/customisation/customisation_fixture.h"
#include "vehicle/core/parts/motrel_lights.h"
#include "vehicle/core/parts/motrel_ui_manager.h"
#include "vehicle/core/parts/motrel_wheel_collider.h"
#include "vehicle/ui/motrel_ui_customization.h"

namespace {

class ControlsTest : public cz::CustomisationTest {
 protected:
  // The controls act on the registered player vehicle, so the car is registered right after it is
  // spawned.
  Motrel_CarController& PlayerCar() {
    Motrel_CarController& car = Car();
    Motrel_SceneManager::Instance()->RegisterPlayer(&car);
    return car;
  }
  template <class W>
  W& Add(const char* name = "Widget") {
    return eng::GameObject::Create(name).AddComponent<W>();
  }
};

// Six clicks against a limit of five: the last one must change neither the label nor the level.
TEST_F(ControlsTest, UpgradeButtonShowsTheLevelAndStopsAtFive) {
  PlayerCar();
  eng::GameObject& go = eng::GameObject::Create("Upgrade");
  // Kept inactive while its fields are filled in, so that the widget first wakes with its class
  // and label already set. Activation alone then writes the "0".
  go.SetActive(false);
  eng::ui::Text& label = eng::GameObject::Create("Label").AddComponent<eng::ui::Text>();
  auto& button = go.AddComponentWith<Motrel_UI_Upgrade>([&](Motrel_UI_Upgrade& u) {
    u.upgradeClass = Motrel_UI_Upgrade::UpgradeClass::Brake;
    u.levelText = &label;
  });
  go.SetActive(true);
  EXPECT_EQ(label.text, "0");
  for (int i = 0; i < 6; ++i) button.OnClick();
  EXPECT_EQ(label.text, "5");
  EXPECT_EQ(Hub().UpgradeManager()->BrakeLevel(), 5);
}

TEST_F(ControlsTest, ChoiceButtonsReachTheirManagers) {
  Motrel_CarController& car = PlayerCar();
  auto& colour = Add<Motrel_UI_Color>();
  colour._pickedColor = Motrel_UI_Color::PickedColor::Orange;
  colour.OnClick();
  EXPECT_TRUE(Motrel_SameColor(Hub().GetLoadout().paint, {1, 0.5f, 0, 1.5f}));
  // A value outside the palette gives an all-zero colour instead of one of the listed ones.
  EXPECT_TRUE(Motrel_SameColor(Motrel_UI_Color::ColorOf(static_cast<Motrel_UI_Color::PickedColor>(9)), {0, 0, 0, 0}));
  // The wheel button here and the siren button below are used with their default index, which is
  // 0.
  Add<Motrel_UI_Wheel>().OnClick();  // wheel set 0
  EXPECT_EQ(Hub().GetLoadout().wheel, 0);
  auto& spoiler = Add<Motrel_UI_Spoiler>();
  spoiler.index = 1;
  spoiler.OnClick();
  EXPECT_EQ(Hub().GetLoadout().spoiler, 1);
  Add<Motrel_UI_Siren>().Upgrade();
  EXPECT_EQ(Hub().GetLoadout().siren, 0);

  // The side selector moves every decal button, inactive ones too.
  auto& decal = Add<Motrel_UI_Decal>();
  decal.material = Hub().DecalManager()->decals[2].get();
  auto& hidden = Add<Motrel_UI_Decal>("Hidden");
  // Switched off before the selector acts, so the selector has to look beyond the active buttons
  // to reach it.
  hidden.gameObject().SetActive(false);
  auto& side = Add<Motrel_UI_DecalSetLocation>();
  // SetLocation only picks the side on the selector; Upgrade passes it on to the decal buttons. It
  // has to run before decal.Upgrade, which then applies its material to side 3, the right.
  side.SetLocation(3);
  side.Upgrade();
  EXPECT_EQ(hidden.location, 3);
  decal.Upgrade();
  EXPECT_EQ(Hub().GetLoadout().decalIndexRight, 2);
  auto& neon = Add<Motrel_UI_Neon>();
  neon.material = Hub().NeonManager()->neons[0].get();
  neon.Upgrade();
  EXPECT_EQ(Hub().GetLoadout().neonIndex, 0);

  // Deleting does more than drop the stored key: the loadout in use is reset and the built wheels
  // return, which the radius going back to 0.36 shows.
  Add<Motrel_UI_DeleteCustomization>().OnClick();
  EXPECT_FALSE(eng::SettingsStore::HasKey("PoliceCar"));
  EXPECT_EQ(Hub().GetLoadout().spoiler, -1);
  EXPECT_FLOAT_EQ(car.FrontAxle()->leftWheelCollider->WheelCollider()->radius, 0.36f);
}

TEST_F(ControlsTest, SlidersShowAndSetTheirClassOnly) {
  Motrel_CarController& car = PlayerCar();
  // Set before the slider exists, so the slider has to read the value from the car when it is
  // activated.
  Hub().CustomizationManager()->SetFrontSuspensionsSpringForce(61234.4f);
  auto slider = [&](int cls, float value) -> std::pair<eng::ui::Slider*, Motrel_UI_CustomizationSlider*> {
    eng::GameObject& go = eng::GameObject::Create("Slider");
    go.SetActive(false);
    auto& s = go.AddComponent<eng::ui::Slider>();
    // Wide enough for a spring force of 61234.4 as well as a negative camber, so that the slider's
    // own limits do not alter either value.
    s.SetMinValue(-100000);
    s.SetMaxValue(100000);
    s.SetValueWithoutNotify(value);
    auto& w = go.AddComponentWith<Motrel_UI_CustomizationSlider>([&](Motrel_UI_CustomizationSlider& u) {
      u.customizationClass = static_cast<Motrel_UI_CustomizationSlider::CustomizationClass>(cls);
      u.sliderValue = &eng::GameObject::Create("Value").AddComponent<eng::ui::Text>();
    });
    go.SetActive(true);
    return {&s, &w};
  };
  // Class 2 is the front spring force. The slider starts at 0 and takes over the car's value on
  // activation, while the label shows it rounded to a whole number.
  auto [spring, springWidget] = slider(2, 0);
  EXPECT_FLOAT_EQ(spring->value(), 61234.4f);
  EXPECT_EQ(springWidget->sliderValue->text, "61234");
  // With an unknown class the slider keeps its 42 and the label stays empty.
  auto [other, otherWidget] = slider(10, 42);  // no such class: untouched
  EXPECT_FLOAT_EQ(other->value(), 42);
  EXPECT_EQ(otherWidget->sliderValue->text, "");

  auto [camber, camberWidget] = slider(1, 0);
  // The value is set silently and the handler called by hand, so the result comes from exactly
  // that one call. Class 1 is the rear camber: the wheel gets -2.6 unrounded and only the label
  // rounds it to -3.
  camber->SetValueWithoutNotify(-2.6f);
  camberWidget->OnSlider();
  EXPECT_FLOAT_EQ(car.RearAxle()->rightWheelCollider->camber, -2.6f);
  EXPECT_EQ(camberWidget->sliderValue->text, "-3");
}

TEST_F(ControlsTest, ColourPickerWritesOnlyOnChange) {
  Motrel_CarController& car = PlayerCar();
  Hub().CustomizationManager()->SetHeadlightsColor({0.5f, 0.6f, 0.7f, 1});
  eng::GameObject& go = eng::GameObject::Create("Picker");
  go.SetActive(false);
  // Hands back a pointer because a lambda with a deduced return type would return a copy of the
  // slider, not the one in the scene.
  auto s = [&] {
    auto& sl = eng::GameObject::Create("S").AddComponent<eng::ui::Slider>();
    return &sl;
  };
  auto& picker = go.AddComponentWith<Motrel_ColorPickerBySliders>([&](Motrel_ColorPickerBySliders& p) {
    p.colorType = Motrel_ColorPickerBySliders::ColorType::Headlights;
    p.redSlider = s();
    p.greenSlider = s();
    p.blueSlider = s();
  });
  go.SetActive(true);
  // Activation copies the current headlight colour into the sliders. Without that, the first frame
  // would see a difference and write a colour nobody chose.
  EXPECT_NEAR(picker.greenSlider->value(), 0.6f, 1e-6);
  // With the store emptied, a key that turns up later proves that the picker wrote something.
  eng::SettingsStore::DeleteAll();
  Frames(2);
  EXPECT_FALSE(eng::SettingsStore::HasKey("PoliceCar"));  // unchanged: nothing written
  // Only blue moves. Red and green must keep 0.5 and 0.6, both in the store and on the lights.
  picker.blueSlider->SetValue(0.1f);
  Frames(1);
  EXPECT_TRUE(Motrel_SameColor(StoredLoadout().customizationData->headlightColor, {0.5f, 0.6f, 0.1f, 1}));
  EXPECT_TRUE(Motrel_SameColor(car.Lights()->Headlights()[0]->GetLightColor(), {0.5f, 0.6f, 0.1f, 1}));
}

// The car exists with a full hub but is not the player's, so the controls must leave it alone.
TEST_F(ControlsTest, WithoutAPlayerVehicleNothingHappens) {
  Car();
  Motrel_SceneManager::Instance()->DeRegisterPlayer();  // not the player's
  auto& switcher = Add<Motrel_UI_Customizer>("Switcher");
  eng::ui::Button& b = eng::GameObject::Create("B").AddComponent<eng::ui::Button>();
  // Starts off so that a later true can only have been set by the switcher.
  b.interactable = false;
  switcher.paintsButton = &b;
  Frames(2);
  EXPECT_FALSE(b.interactable);  // keeps its last state
  Add<Motrel_UI_Upgrade>().OnClick();
  Add<Motrel_UI_Color>().OnClick();
  EXPECT_EQ(Hub().UpgradeManager()->EngineLevel(), 0);
  EXPECT_TRUE(Motrel_SameColor(Hub().GetLoadout().paint, Motrel_NotPainted));

  // Registering the same car is the only thing that changes before the button becomes usable, and
  // a single frame is enough for the switcher to notice.
  Motrel_SceneManager::Instance()->RegisterPlayer(car_);
  Frames(1);
  EXPECT_TRUE(b.interactable);  // the hub has a paint manager

  // Panels: one open at a time.
  eng::GameObject& p1 = eng::GameObject::Create("P1");
  eng::GameObject& p2 = eng::GameObject::Create("P2");
  switcher.paints = &p1;
  switcher.wheels = &p2;
  // p1 is open at this point, so opening p2 also shows that the other panels are closed first.
  switcher.OpenCustomizationPanel(&p2);
  EXPECT_FALSE(p1.activeSelf());
  EXPECT_TRUE(p2.activeSelf());
  switcher.CloseCustomizationPanels();
  EXPECT_FALSE(p2.activeSelf());
}

TEST_F(ControlsTest, StationNeedsTheHud) {
  Motrel_CarController& car = PlayerCar();
  auto& station = Add<Motrel_CustomizationStation>("Station");
  // The car's own collider is passed straight to the trigger handler, so no driving or physics
  // step is needed.
  eng::Collider* shell = car.GetComponent<eng::Collider>();
  ASSERT_NE(shell, nullptr);
  eng::Log::ClearCapture();
  station.OnTriggerEnter(*shell);
  EXPECT_TRUE(eng::Log::Contains("Motrel_UIManager couldn't be found in the scene."));
  eng::GameObject& panel = eng::GameObject::Create("CustomizationPanel");
  panel.SetActive(false);
  // The same entry is repeated, now with a HUD that has a panel to open. The difference in outcome
  // is due to the HUD alone.
  Add<Motrel_UIManager>("HUD").customization = &panel;
  eng::Log::ClearCapture();
  station.OnTriggerEnter(*shell);
  EXPECT_FALSE(eng::Log::Contains("couldn't be found"));
  EXPECT_TRUE(panel.activeSelf());
}

TEST_F(ControlsTest, LabelHelpers) {
  eng::GameObject& sliderGo = eng::GameObject::Create("Slider");
  auto& slider = sliderGo.AddComponent<eng::ui::Slider>();
  // Raised first so that 3.14 lies within the range.
  slider.SetMaxValue(10);
  slider.SetValue(3.14f);
  // The reader sits between the slider and the label and is given no references, so it has to find
  // one above it and the other below. The value appears with one decimal: 3.14 becomes "3.1".
  eng::GameObject& readerGo = eng::GameObject::Create("Reader");
  readerGo.transform().SetParent(&sliderGo.transform(), false);
  eng::GameObject& labelGo = eng::GameObject::Create("Label");
  labelGo.transform().SetParent(&readerGo.transform(), false);
  auto& label = labelGo.AddComponent<eng::ui::Text>();
  readerGo.AddComponent<Motrel_UISliderTextReader>();
  Frames(1);
  EXPECT_EQ(label.text, "3.1");

  eng::GameObject& buttonGo = eng::GameObject::Create("Button");
  auto& text = buttonGo.AddComponentWith<eng::ui::Text>([](eng::ui::Text& t) { t.color = {1, 1, 0, 1}; });
  auto& h = buttonGo.AddComponent<Motrel_UI_ButtonTextHighlighter>();
  EXPECT_TRUE(Motrel_SameColor(h.defaultTextColor, {1, 1, 0, 1}));
  eng::ui::PointerEventData e;
  h.OnPointerEnter(e);
  // Hovering fades the text from yellow towards a colour without red. After 0.05 seconds red has
  // gone from 1 to 0.5.
  Frames(1, 0.05f);  // half way
  EXPECT_NEAR(text.color.r, 0.5f, 1e-5);
  // Far longer than the fade needs, which shows that it stops at the target and does not run past
  // it.
  Frames(10, 0.1f);
  EXPECT_NEAR(text.color.r, 0, 1e-5);
  // Disabling ends the hover and restores the colour at once. No frame runs before the checks.
  h.SetEnabled(false);
  EXPECT_FALSE(h.hovering);
  EXPECT_TRUE(Motrel_SameColor(text.color, {1, 1, 0, 1}));
}

}  // namespace
