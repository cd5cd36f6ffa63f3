// The rebinding screen's rows, reset button and gamepad icons, and the informer label.
#include <string>

#include "content/vehicle/vehicle_input_actions.h"
#include "engine/core/component.h"
#include "engine/core/resources.h"
#include "engine/core/settings_store.h"
#include "engine/input/devices.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "tests/support/engine_test.h"
#include "vehicle/core/motrel_events.h"
#include "vehicle/core/parts/motrel_input_actions.h"
#include "vehicle/input/motrel_rebind_save_load.h"
#include "vehicle/ui/motrel_ui_rebind.h"

namespace {

using eng::input::InputAction;

// Gives each test an empty settings store, the registered vehicle actions and a canvas object.
// Row() then builds one rebinding row in code, so tests can press keys or raise events and read
// the result from the row's widgets and from the asset's bindings.
class RebindScreen : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    eng::SettingsStore::Open("");
    // The wipe has to follow Open(), and it comes before the actions are registered, so no
    // override stored earlier can alter the default keys that the tests compare with.
    eng::SettingsStore::DeleteAll();
    content::RegisterVehicleInputActions();
    Motrel_InputActions* holder = Motrel_InputActions::Instance();
    // A fatal failure here ends SetUp, and googletest then skips the test body, which is why the
    // tests use asset without checking it.
    ASSERT_NE(holder, nullptr);
    asset = holder->inputActions.get();
    // The cancel test counts on this: it expects Throttle to be off while a rebind waits and on
    // again afterwards.
    asset->Enable();
    eng::GameObject::Create("Canvas").AddComponent<eng::ui::Canvas>();
  }

  // A row with its label, binding text and (optionally) an icon beside the text.
  Motrel_UI_RebindInput& Row(const char* action, const char* bindingId, bool withIcon = true,
                             eng::GameObject* parent = nullptr) {
    // The action name serves twice, in the object's name and in the lookup below, where "Throttle"
    // becomes "Vehicle/Throttle".
    eng::GameObject& row = eng::GameObject::Create(std::string("Row ") + action);
    if (parent) row.transform().SetParent(&parent->transform(), false);
    eng::GameObject& label = eng::GameObject::Create("Label");
    label.transform().SetParent(&row.transform(), false);
    eng::GameObject& binding = eng::GameObject::Create("Binding");
    binding.transform().SetParent(&row.transform(), false);
    // The icon starts inactive, so a new row shows its text. The gamepad test finds the icon by
    // this exact object name, as a sibling of the binding text.
    if (withIcon) {
      eng::GameObject& icon = eng::GameObject::Create("ActionBindingIcon");
      icon.transform().SetParent(&row.transform(), false);
      icon.AddComponent<eng::ui::Image>();
      icon.SetActive(false);
    }
    eng::GameObject& overlay = eng::GameObject::Create("Overlay");
    overlay.transform().SetParent(&row.transform(), false);
    overlay.SetActive(false);
    Motrel_UI_RebindInput& r = row.AddComponentWith<Motrel_UI_RebindInput>([&](Motrel_UI_RebindInput& w) {
      w.m_ActionLabel = &label.AddComponent<eng::ui::Text>();
      w.m_BindingText = &binding.AddComponent<eng::ui::Text>();
      w.m_RebindOverlay = &overlay;
      w.m_RebindText = &overlay.AddComponent<eng::ui::Text>();
    });
    // FindAction's result is dereferenced unchecked, so the name passed in must exist in the
    // Vehicle map.
    r.SetActionReference(eng::input::InputActionReference::Create(*asset->FindAction(std::string("Vehicle/") + action)));
    r.SetBindingId(bindingId);
    return r;
  }

  // Borrowed from the Motrel_InputActions instance; the fixture never frees it.
  eng::input::InputActionAsset* asset = nullptr;
};

TEST_F(RebindScreen, RowShowsTheActionAndItsBinding) {
  Motrel_UI_RebindInput& r = Row("Throttle", "Vehicle/Throttle/0");
  EXPECT_EQ(r.actionLabel()->text, "Throttle");
  EXPECT_EQ(r.bindingText()->text, "W");
  // An id that matches no binding must empty the text, not leave the earlier "W" standing.
  r.SetBindingId("no such id");
  EXPECT_EQ(r.bindingText()->text, "");
}

TEST_F(RebindScreen, CompositeResetClearsItsPartsButNotTheCompositeEntry) {
  Motrel_UI_RebindInput& steer = Row("Steering", "Vehicle/Steering/0");
  InputAction* a = asset->FindAction("Vehicle/Steering");
  // Entry 0 is the composite itself and entries 1 and 2 are its parts. Overriding all three, and
  // one part beyond them, shows exactly how far the reset reaches.
  a->ApplyBindingOverride(0, "1DAxis");
  a->ApplyBindingOverride(1, "<Keyboard>/j");
  a->ApplyBindingOverride(2, "<Keyboard>/u");
  a->ApplyBindingOverride(4, "<Keyboard>/k");  // the next composite's part stays
  // Throttle's entry 0 is a plain binding, so here the reset must clear the very index that it
  // leaves alone on a composite.
  Motrel_UI_RebindInput& throttle = Row("Throttle", "Vehicle/Throttle/0");
  asset->FindAction("Vehicle/Throttle")->ApplyBindingOverride(0, "<Keyboard>/t");

  eng::GameObject& button = eng::GameObject::Create("Reset");
  button.AddComponentWith<Motrel_UI_RebindInputReset>([&](Motrel_UI_RebindInputReset& r) {
    // The null stands between two real rows on purpose: Throttle is only reset if the loop steps
    // over an empty slot and carries on.
    r.rebindInputs = {&steer, nullptr, &throttle};
  }).OnClick();
  EXPECT_EQ(a->bindings()[0].overridePath, "1DAxis");
  EXPECT_EQ(a->bindings()[1].overridePath, "");
  EXPECT_EQ(a->bindings()[2].overridePath, "");
  EXPECT_EQ(a->bindings()[4].overridePath, "<Keyboard>/k");
  EXPECT_EQ(asset->FindAction("Vehicle/Throttle")->bindings()[0].overridePath, "");
  // The row's text has to agree with the restored default as well, not just the binding data.
  EXPECT_EQ(throttle.bindingText()->text, "W");
}

TEST_F(RebindScreen, CancelKeepsTheBindingAndARebindDrivesOnTheNewKeyAfterAReload) {
  Motrel_UI_RebindInput& r = Row("Throttle", "Vehicle/Throttle/0");
  InputAction* throttle = asset->FindAction("Vehicle/Throttle");
  int starts = 0, stops = 0;
  r.startRebindEvent().AddListener([&](Motrel_UI_RebindInput*, eng::input::RebindingOperation*) { ++starts; });
  r.stopRebindEvent().AddListener([&](Motrel_UI_RebindInput*, eng::input::RebindingOperation*) { ++stops; });

  r.StartInteractiveRebind();
  ASSERT_NE(r.ongoingRebind(), nullptr);
  // The action is switched off while the rebind waits for a key.
  EXPECT_FALSE(throttle->enabled());
  EXPECT_TRUE(r.rebindOverlay()->activeSelf());
  EXPECT_EQ(r.rebindPrompt()->text, "Waiting for Axis input...");
  // Cancelling has to undo everything the start did: enable the action, hide the overlay and drop
  // the operation, with the path still on W.
  r.ongoingRebind()->Cancel();
  EXPECT_TRUE(throttle->enabled());
  EXPECT_FALSE(r.rebindOverlay()->activeSelf());
  EXPECT_EQ(r.ongoingRebind(), nullptr);
  EXPECT_EQ(throttle->bindings()[0].effectivePath(), "<Keyboard>/w");
  EXPECT_EQ(starts, 1);
  // A cancelled rebind raises the stop event too, so listeners can pair each start with one stop.
  EXPECT_EQ(stops, 1);

  r.StartInteractiveRebind();
  // The press and the release each get a frame of their own, so the operation can see the key go
  // down, and T is up again before the reload part below presses it afresh.
  eng::input::InputDevices::PressKey(eng::input::KeyCode::T);
  Frame();
  eng::input::InputDevices::ReleaseKey(eng::input::KeyCode::T);
  Frame();
  EXPECT_EQ(throttle->bindings()[0].effectivePath(), "<Keyboard>/t");
  EXPECT_EQ(r.bindingText()->text, "T");
  EXPECT_TRUE(throttle->enabled());
  EXPECT_EQ(stops, 2);

  Motrel_RebindSaveLoad::Save();
  // With the overrides removed between Save() and Load(), the T path can only come back from what
  // was saved.
  asset->RemoveAllBindingOverrides();
  ASSERT_TRUE(Motrel_RebindSaveLoad::Load());
  EXPECT_EQ(throttle->bindings()[0].effectivePath(), "<Keyboard>/t");
  // Checking the path alone would not prove that the action listens to the new key, so the key is
  // pressed and the action's value read.
  eng::input::InputDevices::PressKey(eng::input::KeyCode::T);
  Frame();
  EXPECT_FLOAT_EQ(throttle->ReadValue<float>(), 1);
}

TEST_F(RebindScreen, CompositeRebindRunsThroughEveryPart) {
  Motrel_UI_RebindInput& r = Row("Steering", "Vehicle/Steering/0");
  r.StartInteractiveRebind();
  // rfind with position 0 can only match at the start, which makes this a prefix test; on failure
  // the whole prompt is printed.
  EXPECT_EQ(r.rebindPrompt()->text.rfind("Binding 'negative'. ", 0), 0u) << r.rebindPrompt()->text;
  eng::input::InputDevices::PressKey(eng::input::KeyCode::J);
  Frame();
  eng::input::InputDevices::ReleaseKey(eng::input::KeyCode::J);
  Frame();
  // Nothing restarted the rebind here: finishing the first part moves it on to the next by itself.
  EXPECT_EQ(r.rebindPrompt()->text.rfind("Binding 'positive'. ", 0), 0u) << r.rebindPrompt()->text;
  eng::input::InputDevices::PressKey(eng::input::KeyCode::U);
  Frame();
  eng::input::InputDevices::ReleaseKey(eng::input::KeyCode::U);
  Frame();
  InputAction* a = asset->FindAction("Vehicle/Steering");
  EXPECT_EQ(a->bindings()[1].effectivePath(), "<Keyboard>/j");
  EXPECT_EQ(a->bindings()[2].effectivePath(), "<Keyboard>/u");
  // The rebind ends with the composite's second part and does not run on into the next composite's
  // entries.
  EXPECT_EQ(r.ongoingRebind(), nullptr);
}

TEST_F(RebindScreen, GamepadIconsByDeviceFamilyAndTextOtherwise) {
  eng::GameObject& panel = eng::GameObject::Create("Panel");
  Motrel_UI_RebindInput& withIcon = Row("Handbrake", "Vehicle/Handbrake/0", true, &panel);
  Motrel_UI_RebindInput& noIcon = Row("NOS", "Vehicle/NOS/0", false, &panel);
  // The same button gets a different sprite name in each set, so picking the wrong device family
  // fails the comparison.
  Motrel_GamepadIcons& icons = panel.AddComponentWith<Motrel_GamepadIcons>([](Motrel_GamepadIcons& g) {
    g.xbox.buttonSouth = "xbox_a";
    g.ps4.buttonSouth = "ps_cross";
    g.xbox.dpadUp = "xbox_dpad_up";
    g.xbox.rightTrigger = "xbox_rt";
  });
  eng::ui::Text* text = withIcon.bindingText();
  eng::ui::Image* icon = text->transform().parent()->Find("ActionBindingIcon")->gameObject().GetComponent<eng::ui::Image>();

  struct Case {
    const char* layout;
    const char* path;
    const char* sprite;  // "" = the text shows
  };
  // The plain "Gamepad" layout is expected to use the xbox set, and "rightTriggerButton" the right
  // trigger's sprite. The two cases without a sprite come last, after icons have been shown, so
  // they also check the change back to text.
  const Case cases[] = {
      {"DualSenseGamepadHID", "buttonSouth", "ps_cross"},
      {"XInputController", "buttonSouth", "xbox_a"},
      {"Gamepad", "dpad/up", "xbox_dpad_up"},
      {"XInputController", "rightTriggerButton", "xbox_rt"},
      {"XInputController", "leftStick/x", ""},
      {"Keyboard", "space", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + c.path);
    // Raising the event by hand stands in for a real device: the layout and path arrive as
    // arguments.
    withIcon.updateBindingUIEvent().Invoke(&withIcon, "x", c.layout, c.path);
    const bool shown = c.sprite[0] != 0;
    EXPECT_EQ(icon->gameObject().activeSelf(), shown);
    EXPECT_EQ(text->gameObject().activeSelf(), !shown);
    if (shown) EXPECT_EQ(icon->spriteName, c.sprite);
  }
  // A row without an icon image keeps its text.
  noIcon.updateBindingUIEvent().Invoke(&noIcon, "A", "XInputController", "buttonSouth");
  EXPECT_TRUE(noIcon.bindingText()->gameObject().activeSelf());

  // The last case above left the icon hidden, so a component that still listened would show it on
  // the next event and fail the check.
  icons.SetEnabled(false);
  withIcon.updateBindingUIEvent().Invoke(&withIcon, "x", "XInputController", "buttonSouth");
  EXPECT_FALSE(icon->gameObject().activeSelf());  // no longer listening
}

TEST_F(RebindScreen, InformerStaysThreeSecondsAfterTheLastText) {
  eng::GameObject& root = eng::GameObject::Create("Informer");
  eng::GameObject& group = eng::GameObject::Create("Group");
  group.transform().SetParent(&root.transform(), false);
  Motrel_UI_Informer& informer = root.AddComponentWith<Motrel_UI_Informer>([&](Motrel_UI_Informer& i) {
    i.cGroup = &group.AddComponent<eng::ui::CanvasGroup>();
    i.informerText = &group.AddComponent<eng::ui::Text>();
  });
  EXPECT_EQ(Motrel_UI_Informer::Instance(), &informer);
  // The label hides itself without any text having been sent, but only once a frame has run.
  Frame();
  EXPECT_FALSE(group.activeSelf());
  Motrel_Events::OnMotrelUIInformer.Invoke("Switched ABS To True");
  EXPECT_TRUE(group.activeSelf());
  Seconds(1.0);
  Motrel_Events::OnMotrelUIInformer.Invoke("Switched ESP To True");
  EXPECT_EQ(informer.informerText->text, "Switched ESP To True");
  Seconds(2.9);
  EXPECT_TRUE(group.activeSelf());
  Seconds(0.2);
  EXPECT_FALSE(group.activeSelf());
}

}  // namespace
