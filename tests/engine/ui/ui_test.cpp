/*
 * Builds small widget trees on a canvas, sends them input and checks which handlers ran and with
 * what data. Input comes in two ways: helpers such as Click, Press and Drag that find a widget by
 * name, and simulated mouse state that the event system reads on the next frame. Two probe
 * components record what reaches them, one through operations bound by name and the other through
 * drag interfaces. Layout and number formatting are checked by direct calls, the latter without
 * the engine fixture.
 */
#include <gtest/gtest.h>

#include "engine/core/ops.h"
#include "engine/input/devices.h"
#include "engine/ui/event_system.h"
#include "engine/ui/format.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "tests/support/engine_test.h"

namespace {

using namespace eng;
using namespace eng::ui;

// Target for persistent calls, which name a method by string instead of holding a lambda.
class Counter final : public Component {
  ENG_COMPONENT(Counter)
  int clicks = 0;
  // Starts at a value that the slider test never sends, so a missing call shows.
  float last = -1;
  void Hit() { ++clicks; }
  void Take(float v) { last = v; }
};
// Registers the method under the name that PersistentCall(&target, "Hit") looks up; renaming one
// means renaming the other.
ENG_OP(Counter, Hit);
ENG_OP(Counter, Take);

// Records the drag events it receives.
class DragProbe final : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
  ENG_COMPONENT(DragProbe)
  int begins = 0, ends = 0;
  // Filled in step with the frames list: entry i of both describes the same drag event.
  std::vector<Vec2> deltas;
  std::vector<uint64_t> frames;
  void OnBeginDrag(PointerEventData&) override { ++begins; }
  void OnDrag(PointerEventData& e) override {
    deltas.push_back(e.delta);
    frames.push_back(Time::frameCount());
  }
  void OnEndDrag(PointerEventData&) override { ++ends; }
};

class UiTest : public patrol::test::EngineTest {
 protected:
  // The base set-up runs first because the canvas is created inside the engine it prepares.
  void SetUp() override {
    EngineTest::SetUp();
    canvasPtr = &CreateCanvas("Canvas");
  }
  // Null until SetUp has run, and canvas() dereferences it unchecked.
  GameObject* canvasPtr = nullptr;
  GameObject& canvas() { return *canvasPtr; }
  // Binds the click as a persistent call, so it survives RemoveAllListeners, unlike the lambdas
  // that tests add themselves.
  Button& MakeButton(const std::string& name, Transform& parent, Vec2 pos, Counter& target) {
    GameObject& go = CreateRect(name, parent, pos, {200, 80});
    go.AddComponent<Image>();
    auto& b = go.AddComponent<Button>();
    b.onClick.AddPersistentCall(PersistentCall(&target, "Hit"));
    return b;
  }
};

TEST_F(UiTest, ClickReachesBoundOperationOnlyWhenTheButtonCanBeUsed) {
  auto& target = GameObject::Create("Target").AddComponent<Counter>();
  Button& ok = MakeButton("OK", canvas().transform(), {0, 0}, target);
  int codeClicks = 0;
  ok.onClick.AddListener([&] { ++codeClicks; });

  EXPECT_TRUE(Click("OK"));
  // A widget can be found by its bare name or by its path from the canvas.
  EXPECT_TRUE(Click("Canvas/OK"));
  EXPECT_EQ(target.clicks, 2);
  EXPECT_EQ(codeClicks, 2);

  EXPECT_TRUE(Clickable("Canvas/OK"));  // asking does not click
  EXPECT_EQ(target.clicks, 2);

  // From here each obstacle is tried alone and then undone, so a refusal has just one possible
  // cause: the button's flag, its parent group, the inactive object, or a name that does not
  // exist.
  ok.interactable = false;
  EXPECT_FALSE(Click("OK"));
  EXPECT_FALSE(Clickable("OK"));
  ok.interactable = true;
  auto& group = canvas().AddComponent<CanvasGroup>();
  group.interactable = false;  // a locked panel locks its buttons
  EXPECT_FALSE(Click("OK"));
  EXPECT_FALSE(Clickable("OK"));
  group.interactable = true;
  ok.gameObject().SetActive(false);
  EXPECT_FALSE(Click("OK"));
  EXPECT_FALSE(Clickable("OK"));
  EXPECT_FALSE(Click("Nope"));
  EXPECT_FALSE(Clickable("Nope"));
  EXPECT_EQ(target.clicks, 2);

  // Code listeners go, bound calls stay.
  ok.gameObject().SetActive(true);
  ok.onClick.RemoveAllListeners();
  EXPECT_TRUE(Click("OK"));
  EXPECT_EQ(target.clicks, 3);
  EXPECT_EQ(codeClicks, 2);
}

TEST_F(UiTest, MouseClickHitsTopMostTargetAndPassesThroughNonBlockingGroups) {
  auto& back = GameObject::Create("Back").AddComponent<Counter>();
  auto& front = GameObject::Create("Front").AddComponent<Counter>();
  // Sorting order 5 places this canvas over the fixture's, and both buttons sit at the centre, so
  // they overlap fully.
  GameObject& top = CreateCanvas("Top", RenderMode::ScreenSpaceOverlay, 5);
  MakeButton("Low", canvas().transform(), {0, 0}, back);
  Button& high = MakeButton("High", top.transform(), {0, 0}, front);
  EventSystem::FindOrCreate();

  // Press and release get a frame each, since the event system sees only the state a frame finds;
  // both within one frame could go unseen.
  auto click = [&](Vec2 at) {
    input::InputDevices::SetMousePosition(at);
    input::InputDevices::PressMouseButton(0);
    Frame();
    input::InputDevices::ReleaseMouseButton(0);
    Frame();
  };
  Vec2 centre(960, 540);
  click(centre);
  EXPECT_EQ(front.clicks, 1);
  EXPECT_EQ(back.clicks, 0);

  // The front button stays visible but lets the pointer through, so the same click now lands on
  // the one behind it.
  high.gameObject().AddComponent<CanvasGroup>().blocksRaycasts = false;
  click(centre);
  EXPECT_EQ(front.clicks, 1);
  EXPECT_EQ(back.clicks, 1);

  // The buttons are 200 wide and reach 100 either side of the centre, so 300 is clear of both.
  click(centre + Vec2(300, 0));  // beside both buttons
  EXPECT_EQ(back.clicks, 1);
}

TEST_F(UiTest, SliderNotifiesOnlyThroughTheNotifyingSetter) {
  GameObject& go = CreateRect("Volume", canvas().transform());
  auto& target = go.AddComponent<Counter>();
  auto& s = go.AddComponent<Slider>();
  s.onValueChanged.AddPersistentCall(PersistentCall(&target, "Take"));
  std::vector<float> seen;
  s.onValueChanged.AddListener([&](float v) { seen.push_back(v); });

  s.SetValue(0.3f);
  EXPECT_FLOAT_EQ(target.last, 0.3f);  // the event's value reaches the bound operation
  s.SetValueWithoutNotify(0.6f);
  EXPECT_FLOAT_EQ(s.value(), 0.6f);
  s.SetValue(0.6f);  // unchanged: no event
  s.SetValue(7);     // clamped to the range
  EXPECT_FLOAT_EQ(s.value(), 1);
  // Raising the maximum and turning on whole numbers leave the value at 1, so neither adds an
  // event to the list.
  s.SetMaxValue(10);
  s.SetWholeNumbers(true);
  s.SetValue(2.5f);  // rounds half to even
  EXPECT_FLOAT_EQ(s.value(), 2);
  // Three entries for five SetValue and SetValueWithoutNotify calls: the silent 0.6 and its repeat
  // are missing, 7 arrives as the clamped 1, and 2.5 as the rounded 2.
  EXPECT_EQ(seen, (std::vector<float>{0.3f, 1, 2}));
}

TEST_F(UiTest, DragReportsItsDeltaEachFrame) {
  GameObject& pad = CreateRect("Pad", canvas().transform(), {0, 0}, {400, 400});
  pad.AddComponent<Image>();
  auto& probe = pad.AddComponent<DragProbe>();

  // The total is split evenly over three frames: 90 / 3 = 30 and -30 / 3 = -10. Five frames are
  // then run so that the end event has time to arrive.
  ASSERT_TRUE(Drag("Pad", {90, -30}, 3));
  Frames(5);
  EXPECT_EQ(probe.begins, 1);
  EXPECT_EQ(probe.ends, 1);
  ASSERT_EQ(probe.deltas.size(), 3u);
  for (const Vec2& d : probe.deltas) {
    EXPECT_FLOAT_EQ(d.x, 30);
    EXPECT_FLOAT_EQ(d.y, -10);
  }
  // Consecutive frame numbers prove one drag event per frame rather than three in a single frame.
  EXPECT_EQ(probe.frames, (std::vector<uint64_t>{1, 2, 3}));

  // A hidden pad cannot be dragged.
  pad.SetActive(false);
  EXPECT_FALSE(Drag("Pad", {90, 0}, 3));
}

TEST_F(UiTest, TriggerAndHoldSeePressAndRelease) {
  GameObject& hold = CreateRect("Hold", canvas().transform());
  auto& trig = hold.AddComponent<EventTrigger>();
  std::vector<std::string> log;
  trig.AddListener(EventTriggerType::PointerDown, [&](PointerEventData&) { log.push_back("down"); });
  trig.AddListener(EventTriggerType::PointerUp, [&](PointerEventData&) { log.push_back("up"); });
  trig.AddListener(EventTriggerType::PointerClick, [&](PointerEventData&) { log.push_back("click"); });
  EXPECT_TRUE(Press("Hold"));
  EXPECT_FALSE(Press("Hold"));  // already held
  EXPECT_TRUE(Release("Hold"));
  EXPECT_FALSE(Release("Hold"));
  // Release sends the up event before the click, and the refused second press and release add
  // nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"down", "up", "click"}));

  // A widget hidden under the finger (a scan that completes) can still be let go, once.
  EXPECT_TRUE(Press("Hold"));
  hold.SetActive(false);
  // The press is remembered apart from the widget's active state, and letting go clears it, so a
  // second release fails.
  EXPECT_TRUE(Release("Hold"));
  EXPECT_FALSE(Release("Hold"));
  EXPECT_FALSE(Release("Nothing"));
}

TEST_F(UiTest, RectsFollowAnchorsAndKeepAnchoredPositionsWhenTheParentChanges) {
  GameObject& panel = CreateRect("Panel", canvas().transform(), {0, 0}, {400, 200});
  GameObject& corner = CreateRect("Corner", panel.transform(), {0, 0}, {50, 50});
  auto& c = *RectOf(corner);
  // With both anchors and the pivot at the top-right, the position is an offset between the two
  // corners: 1160 - 10 = 1150 and 640 - 10 = 630.
  c.SetAnchors({1, 1}, {1, 1});
  c.SetPivot({1, 1});
  c.SetAnchoredPosition({-10, -10});
  // Panel centred on a 1920x1080 screen: its top-right corner is (1160, 640).
  EXPECT_FLOAT_EQ(c.screenPosition().x, 1150);
  EXPECT_FLOAT_EQ(c.screenPosition().y, 630);
  // A width of 600 moves the panel's right edge to 960 + 300 = 1260. The stored offset stays at
  // -10, so the corner lands at 1250.
  RectOf(panel)->SetSizeDelta({600, 200});
  EXPECT_FLOAT_EQ(c.anchoredPosition().x, -10);
  EXPECT_FLOAT_EQ(c.screenPosition().x, 1250);
  // The 50 by 50 rect now covers x 1200 to 1250 and y 580 to 630.
  EXPECT_TRUE(c.RectangleContainsScreenPoint({1230, 610}));
  EXPECT_FALSE(c.RectangleContainsScreenPoint({1260, 610}));
  // Stretched to the parent's width.
  auto& bar = *RectOf(CreateRect("Bar", panel.transform(), {0, 0}, {0, 20}));
  // With the anchors spread over the full width, the size is added to the anchor span: 600 + 0.
  bar.SetAnchors({0, 0.5f}, {1, 0.5f});
  EXPECT_FLOAT_EQ(bar.rect().width, 600);
  // A rotated widget is hit in its own frame.
  corner.transform().SetLocalEulerAngles({0, 0, 90});
  EXPECT_NEAR(c.screenRotation(), 90, 1e-3);
}

TEST(UiFormat, NumbersPrintAsTheGameShowsThem) {
  struct Case {
    double v;
    const char* f;
    const char* want;
  } cases[] = {
      {2.5, "F0", "3"},      {-2.5, "F0", "-3"},   {0.125, "F2", "0.13"}, {1.005, "F2", "1.01"},
      {99.96, "F1", "100.0"}, {-0.4, "F0", "0"},   {62.137, "F0", "62"},  {3, "F", "3.00"},
      {7.0, "00", "07"},     {123, "00", "123"},   {4000, "0", "4000"},   {0.5, "0", "1"},
  };
  // Halves round away from zero on the decimal digits: 1.005 gives 1.01 although its binary value
  // lies just below. A result of zero loses its minus sign, "F" alone means two decimals, and "00"
  // pads short numbers without cutting long ones.
  for (auto& c : cases) EXPECT_EQ(Format(c.v, c.f), c.want) << c.v << " " << c.f;
  // As a double, 0.35f is about 0.34999999 and would round to 0.3.
  EXPECT_EQ(FormatFixed(0.35f, 1), "0.4");  // a float reads as its 7 digits
  // The half-even variant takes ties to the even neighbour: 2.5 goes down to 2 and 3.5 up to 4.
  EXPECT_EQ(FormatFixedHalfEven(2.5, 0), "2");
  EXPECT_EQ(FormatFixedHalfEven(3.5, 0), "4");
  EXPECT_EQ(FormatFixedHalfEven(-0.5, 0), "0");
  EXPECT_EQ(FormatMinutesSeconds(3, 7), "03:07");
}

}  // namespace
